// homepanel_screens [folder]: the home panel with its credit line and the
// advertisement strip, the navigation panel with each of its seven groups
// with their pictures, a restricted button, the tip box over a hovered
// button, the bank-card query's open menu, the payout agreement and the five
// report downloads with their
// calendar, into build/screens.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "homepanel/group_layout.h"
#include "homepanel/panel_state.h"
#include "platform/ui/app.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/messages.h"
#include "platform/ui/testing.h"
#include "platform/ui/top_level.h"
#include "plughost/home_panel.h"
#include "plughost/plug_host.h"
#include "testkit/offscreen.h"
#include "testkit/screen_shots.h"

namespace fs = std::filesystem;
namespace ui = platform::ui;

namespace {

// The ids of each group in the host's kind order (cash, cashbk, netshop,
// fund, union, vip, fastloan) and their group codes.
struct Sample {
    int code;
    std::vector<const char*> ids;
};
const Sample kSamples[] = {
    {1, {"2", "3", "4", "5", "6", "7"}},
    {8, {"9", "10", "11", "12", "13", "50", "100"}},
    {37, {"38", "39", "40", "41", "42", "43"}},
    {14, {"15", "16", "17", "18", "19", "20", "21", "22", "51"}},
    {30, {"31", "32", "33", "34", "35", "36", "49"}},
    {23, {"24", "25", "26", "27", "28", "29", "52"}},
    {53, {"54", "55", "56", "57", "58", "59", "104"}},
};

}  // namespace

int main(int argc, char** argv) {
    const fs::path out = argc > 1 ? fs::path(argv[1]) : fs::path(SCREENS_DIR);
    testkit::ScreenShots shots(out, "homepanel_screens");
    testkit::RenderOffscreen();
    ui::InitUi();
    ui::SetMessageBoxHook([](const ui::MessageBoxCall&) { return ui::IDOK; });
    PlugHost host{SUITE_BIN_DIR "/homepanel.so", {SUITE_BIN_DIR "/Advertisements.so"}};
    host.context().m_strAppDir = host.programDir().string() + "/";
    host.context().m_strFinIsView = "1";
    host.context().m_strFinFacility = "5000.00";
    testkit::ShipPictures(host.programDir());
    std::ofstream(host.programDir() / "tooltip.xml")
        << std::string(u8"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tips>"
                       u8"<string id=\"3\">快速收银：输入金额后选择收款方式，一键完成收款。</string></tips>");
    if (!host.Load("homepanel.dll")) return 2;
    HomePanelHost panel{host};
    if (!panel.Bind().empty()) return 3;
    HomePanelHost::Lists lists;
    for (std::size_t i = 0; i < lists.size(); ++i)
        for (const char* id : kSamples[i].ids) lists[i].emplace_back().id = id;
    lists[0][2].permitted = 0;  // "4": the restricted picture
    ui::Window* nav = ui::FromHandle(panel.Open(lists, "", false));
    ui::Window* main = ui::FromHandle(host.hostWindow());
    if (!nav || !main) return 4;
    main->MoveWindow(0, 0, 625, 573, true);
    if (ui::Window* home = panel.VisiblePanel()) {
        ui::PumpMessages();
        shots.Shot(*home, "homepanel_home_credit_strip");
    }
    panel.ShowOrHide(2);
    const char* names[] = {"cash", "cashbk", "netshop", "fund", "union", "vip", "fastloan"};
    for (std::size_t i = 0; i < lists.size(); ++i) {
        panel.SetShowPos(kSamples[i].code);
        ui::PumpMessages();
        shots.Shot(*nav, std::string("homepanel_group_") + names[i]);
    }
    panel.SetShowPos(1);
    ui::Window* quick = nav->GetDlgItem(3);
    ui::testing::MouseMove(quick->GetSafeHwnd(), {30, 30});
    ui::PumpMessages();
    shots.Shot(*nav, "homepanel_tip");
    // The bank-card query's menu, open under its button.
    shots.ShotWithMenu(*nav, "homepanel_group_menu", [&] { ui::SendTextMessage(nav->GetSafeHwnd(), 0x7D6F, "5"); });
    // Shoots a modal window once it is up (inside its loop), then closes it.
    std::function<void(const char*, std::string, std::function<void(ui::Window&)>, unsigned, int)> whenShown =
        [&](const char* title, std::string name, std::function<void(ui::Window&)> prepare, unsigned closeId,
            int tries) {
            ui::RunOnUiThread([=, &shots, &whenShown] {
                if (ui::Window* dlg = ui::FromHandle(ui::FindWindow(title))) {
                    if (prepare) prepare(*dlg);
                    ui::PumpMessages();
                    shots.Shot(*dlg, name);
                    dlg->SendMessage(ui::WM_COMMAND, closeId, 0);
                } else if (tries > 0) {
                    whenShown(title, name, prepare, closeId, tries - 1);
                }
            });
        };
    // The payout agreement, offered while the sign state is unknown (no front end here).
    whenShown("对外付款服务协议", "homepanel_payout_agreement", nullptr, 5049, 2000);
    ui::SendTextMessage(nav->GetSafeHwnd(), 0x7D6F, "17");
    // The report downloads with the calendar open for the start date.
    const struct {
        const char* code;
        const char* title;
        const char* name;
        unsigned startIcon;
    } reports[] = {
        {"11", "收银报表下载", "homepanel_report_cashier", 1259},
        {"20", "收款报表下载", "homepanel_report_collection", 1259},
        {"21", "付款报表下载", "homepanel_report_payment", 1266},
        {"49", "邻里坊交易报表下载", "homepanel_report_nbh", 1259},
        {"50", "摊易收报表下载", "homepanel_report_tanyi", 1266},
    };
    for (const auto& r : reports) {
        const unsigned icon = r.startIcon;
        whenShown(r.title, r.name, [icon](ui::Window& dlg) { dlg.SendMessage(ui::WM_COMMAND, icon, 0); },
                  ui::IDCANCEL, 2000);
        ui::SendTextMessage(nav->GetSafeHwnd(), 0x7D6F, r.code);
    }
    return shots.written() == 16 && testkit::NoPictureMissing("homepanel_screens") ? 0 : 1;
}
