// Renders the tab strip, a paged list with every cell kind, the goods download
// dialog and the report dialogs into PNG files for people to look at:
//   build/bin/data_screens [folder]      (default: build/screens)
#include <json/value.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "base/host_context.h"
#include "delivered_db.h"
#include "platform/process.h"
#include "platform/terminal_text.h"
#include "platform/ui/app.h"
#include "platform/ui/dc.h"
#include "platform/ui/image.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/resources.h"
#include "platform/ui/testing.h"
#include "reports/forms_dlg.h"
#include "shopdesk/loaddowndata_dlg.h"
#include "sim/frontend_defaults.h"
#include "sim/goods_catalogue.h"
#include "testkit/offscreen.h"
#include "testkit/screen_shots.h"
#include "widgets/tab_page.h"
#include "widgets/ui_list_ctrl.h"
#include "widgets/ui_progress.h"

namespace ui = platform::ui;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

fs::path g_out;
testkit::ScreenShots* g_shots = nullptr;

void Shot(ui::Window& w, const std::string& name) {
    g_shots->Shot(w, name);
}

class Panel : public ui::Window {
protected:
    void OnPaint() override {
        ui::PaintDc dc(this);
        dc.FillSolidRect(GetClientRect(), ui::Rgb(255, 255, 255));
    }
};

class Page : public ui::Window {
public:
    explicit Page(std::string text) : text_(std::move(text)) {}

protected:
    void OnPaint() override {
        ui::PaintDc dc(this);
        dc.SetBkMode(ui::TRANSPARENT);
        dc.DrawText(text_, ui::Rect{10, 10, 400, 30}, ui::DT_LEFT | ui::DT_SINGLELINE);
    }

private:
    std::string text_;
};

void TabStrip() {
    Panel owner;
    owner.Create("tabs", ui::WS_POPUP | ui::WS_VISIBLE, {0, 0, 520, 240}, nullptr);
    CUITabpage strip;
    strip.Create(&owner, {4, 4, 516, 236}, ui::WS_CHILD | ui::WS_VISIBLE | ui::WS_TABSTOP);
    strip.SetAutoSelect(-1);
    strip.SetTabBitmaps(8002, 8001);
    Page a("付款查询页"), b("付款制单页"), c("收款人管理页"), d("付款人管理页");
    for (Page* p : {&a, &b, &c, &d}) p->Create("", ui::WS_CHILD, {0, 0, 10, 10}, &owner);
    strip.AddTab(0, &a, "付款查询");
    strip.AddTab(1, &b, "付款制单");
    strip.AddTab(2, &c, "收款人管理");
    strip.AddTab(3, &d, "付款人管理");
    strip.SelectTab(1, 0, 1);
    Shot(owner, "tab_strip");
}

void PagedList() {
    Panel owner;
    owner.Create("list", ui::WS_POPUP | ui::WS_VISIBLE, {0, 0, 700, 420}, nullptr);
    CUICListCtrl list;
    list.Create(&owner, {10, 10, 690, 280}, 8006);
    list.SetHeaderHeight(30);
    list.SetRowHeight(29);
    list.SetColors(8008, 8008, 8006);
    list.SetRowCondition("Status", "0", 0);
    list.AddColumn("Name", "收款人", 110, kListText, true, true);
    list.AddColumn("Account", "收款账号", 170, kListText, true, false);
    list.AddColumn("Status", "状态", 70, kListText, true, false);
    list.AddColumn("Ops", "操作", 190, kListButtons, true, false);
    list.AddValueText("Status", "0", "未付款");
    list.AddValueText("Status", "1", "已受理");
    list.ApplyColumns();
    list.EnableCheckColumn(true, kListCheck);
    const char* names[] = {"张三", "李四", "王五", "赵六"};
    for (int i = 0; i < 4; ++i) {
        list.SetPendingValue("ORDERXH", std::to_string(i + 1));
        list.SetPendingValue("Name", names[i]);
        list.SetPendingValue("Account", "622200000000000" + std::to_string(1000 + i));
        list.SetPendingValue("Status", i % 2 ? "1" : "0");
        list.SetPendingValue("Ops", i == 3 ? "编辑//删除" : "编辑/汇款/删除");
        list.AddRow(0, true);
    }
    list.SetCheck(1, true);
    list.SetCheck(2, true);
    // A second list in radio mode: one row chosen alone.
    CUICListCtrl radios;
    radios.Create(&owner, {10, 290, 300, 410}, 8007);
    radios.SetRowHeight(25);
    radios.AddColumn("Bank", "开户银行", 200, kListText, true, false);
    radios.ApplyColumns();
    radios.EnableCheckColumn(true, kListRadio);
    for (const char* b : {"工商银行", "建设银行", "农业银行"}) {
        radios.SetPendingValue("Bank", b);
        radios.AddRow(0, true);
    }
    radios.SetCheck(1, true);
    CUIProgress bar;
    bar.Create("", ui::WS_CHILD | ui::WS_VISIBLE, {320, 290, 690, 312}, &owner, 8107);
    bar.SetShowPercent(true);
    bar.SetRange(0, 4);
    bar.SetPos(3);
    Shot(owner, "paged_list");
    std::printf("%s\n", platform::GbkToTerminal(list.GetPageText()).c_str());
}

void Dialogs() {
    sim::FrontEndServer fe;
    // A slow catalogue, so that the dialog is caught half-way.
    fe.script("0001", sim::ReplyWith{[](const sim::RecordedRequest&, const Json::Value& m) {
                  if (m["GoodsData"]["HasDownloadNum"].asString() >= "2") std::this_thread::sleep_for(50ms);
                  return sim::goodsCatalogueReply(m, 200);
              }});
    // A program folder of its own for the client.db the download fills.
    const fs::path program =
        fs::temp_directory_path() / ("data_screens-" + std::to_string(platform::CurrentProcessId()));
    fs::create_directories(program);
    clientdb::fixture::MakeDeliveredDb(program / "client.db");
    CLoaddowndatadlg dlg;
    dlg.m_bDataTitle = true;
    dlg.m_nDownloadMode = 1;
    GoodsDownloadSettings s;
    s.url = s.downUrl = fe.url();
    s.programDir = program.string();
    dlg.SetSettings(s);
    dlg.CreateModeless();
    dlg.ShowWindow(ui::SW_SHOW);
    ui::PumpMessagesUntil([&] { return dlg.ProgressPos() >= 40; }, 10s);
    Shot(dlg, "goods_download");
    dlg.SendMessage(ui::WM_COMMAND, ui::MakeWParam(ui::IDOK, ui::BN_CLICKED), 0);
    ui::PumpMessagesUntil([&] { return !dlg.IsWindow(); }, 10s);
    std::error_code ignored;
    fs::remove_all(program, ignored);

    HostContext host;
    host.m_strGuideUrl = "http://portal.example/";
    host.m_strFormsLogin = "http://report.example/";
    host.m_strUserId = "demo";
    g_pubdata = &host;
    CClearFormsDlg clear;
    clear.SetToday({2014, 3, 1});
    clear.CreateModeless();
    clear.ShowWindow(ui::SW_SHOW);
    clear.PickStart();
    clear.ChooseDate({2014, 2, 1});
    clear.Calendar().ShowMonth(2014, 2);
    ui::PumpMessagesFor(30ms);
    Shot(clear, "report_clear");
    CPayFormsDlg pay;
    pay.CreateModeless();
    pay.ShowWindow(ui::SW_SHOW);
    Shot(pay, "report_pay");
    CCashierForms cashier;
    cashier.CreateModeless();
    cashier.ShowWindow(ui::SW_SHOW);
    Shot(cashier, "report_cashier");
    CNbhFormsDlg nbh;
    nbh.CreateModeless();
    nbh.ShowWindow(ui::SW_SHOW);
    Shot(nbh, "report_nbh");
    g_pubdata = nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    g_out = argc > 1 ? fs::path(argv[1]) : fs::path(SCREENS_DIR);
    testkit::ScreenShots shots(g_out, "data_screens");
    g_shots = &shots;
    fs::create_directories(g_out / "assets");
    testkit::RenderOffscreen();
    ui::InitUi();
    ui::SetMessageBoxHook([](const ui::MessageBoxCall&) { return ui::IDOK; });
    testkit::ShipPictures(g_out, {"shopdesk"});
    TabStrip();
    PagedList();
    Dialogs();
    std::printf("data_screens: %d pictures in %s\n", g_shots->written(), g_out.string().c_str());
    return g_shots->written() == 7 && testkit::NoPictureMissing("data_screens") ? 0 : 1;
}
