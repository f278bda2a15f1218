// orderdetail_screens [folder]: the detail window's tabs in view and pay
// mode over a stored order, into build/screens.
#include <cstdio>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <vector>

#include "../../../common/ui/tests/gif_maker.h"
#include "addmain_dlg.h"
#include "clientdb/client_db.h"
#include "delivered_db.h"
#include "detail_module.h"
#include "platform/ui/app.h"
#include "platform/ui/image.h"
#include "platform/ui/msgbox.h"
#include "platform/module.h"
#include "platform/ui/resources.h"
#include "sim/stub_txncore.h"
#include "testkit/offscreen.h"
#include "testkit/screen_shots.h"

namespace fs = std::filesystem;
namespace ui = platform::ui;

namespace {
void Skin(const fs::path& out, int id, int w, int h, std::uint32_t top, std::uint32_t bottom) {
    const std::string name = "detail_skin_" + std::to_string(id) + ".png";
    testkit::GradientPicture(w, h, top, bottom).SavePng(out / "assets" / name);
    ui::RegisterResource(ui::ResourceKind::Bitmap, id, "assets/" + name);
}
// The label and value table 11011: two columns of seven rows, 38 pixels
// each, label cells shaded, under the pages' fields.
void TableSkin(const fs::path& out) {
    const int w = 720, h = 272;
    std::vector<std::uint32_t> px(std::size_t(w) * h, 0xFFFFFFFF);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int cx = x % 360;
            const bool line = y % 38 == 0 || y == h - 1 || cx == 0 || cx == 92 || x == w - 1;
            px[std::size_t(y) * w + x] = line ? 0xFFB8C8D8 : cx < 92 ? 0xFFEAF2FA : 0xFFFFFFFF;
        }
    ui::Image::FromArgb(w, h, px.data()).SavePng(out / "assets" / "detail_table_11011.png");
    ui::RegisterResource(ui::ResourceKind::Bitmap, 11011, "assets/detail_table_11011.png");
}
// A small two-frame busy picture for the wait window.
void LoadingGif(const fs::path& file) {
    std::vector<giftest::FrameLayout> frames(2);
    for (int i = 0; i < 2; ++i) {
        frames[i].width = 274;
        frames[i].height = 56;
        frames[i].pixels.resize(274 * 56);
        for (int y = 0; y < 56; ++y)
            for (int x = 0; x < 274; ++x)
                frames[i].pixels[std::size_t(y) * 274 + x] = std::uint8_t((y > 22 && y < 34 && (x / 20 + i) % 2) ? 1 : 0);
        frames[i].control = true;
        frames[i].delay = 10;
    }
    const auto bytes = giftest::makeGif(274, 56, {{255, 255, 255}, {44, 134, 200}}, frames);
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}
}  // namespace

int main(int argc, char** argv) {
    const fs::path out = argc > 1 ? fs::path(argv[1]) : fs::path(SCREENS_DIR);
    testkit::ScreenShots shots(out, "orderdetail_screens");
    const fs::path progDir = out / "assets" / "orderdetail";
    fs::create_directories(progDir);
    fs::remove(progDir / "client.db");
    if (!clientdb::fixture::MakeDeliveredDb(progDir / "client.db").empty()) return 1;
    {
        CClientDb db;
        db.Open((progDir / "client.db").string());
        clientdb::FullOrder o;
        o.OrderNo = "A100001";
        o.OrderType = "N";
        o.amount = "100.00";
        o.TotalNum = "3";
        o.PayState = "4";
        o.PayWay = "2";
        o.BuyerName = "张三";
        o.order_date = "2026-12-27 10:00:00";
        o.trans_date = "2026-12-27 10:05:00";
        o.RecvMan = "李四";
        o.RecvManAddr = "测试地址";
        db.SaveFullOrder(false, o);
        for (int i = 1; i <= 2; ++i) {
            clientdb::OrderGoodsInsert g;
            g.OrderNo = o.OrderNo;
            g.ID = i;
            g.GoodsID = "G00" + std::to_string(i);
            g.GoodsName = "商品" + std::to_string(i);
            g.MarketPrice = "50.00";
            g.PrePrice = "45.00";
            g.num = "1";
            g.Subtotal = "45.00";
            db.InsertOrderGoods(g);
        }
    }
    testkit::RenderOffscreen();
    ui::InitUi();
    ui::SetMessageBoxHook([](const ui::MessageBoxCall&) { return ui::IDOK; });
    ui::SetResourceBase(out);
    Skin(out, 11009, 100, 30, 0xFF5AB4E8, 0xFF2C86C8);  // buttons: normal, hover, pressed, disabled
    Skin(out, 11008, 100, 30, 0xFF7CC8F0, 0xFF3C96D8);
    Skin(out, 11010, 100, 30, 0xFF2C86C8, 0xFF1A5E98);
    Skin(out, 11007, 100, 30, 0xFFC8C8C8, 0xFFA0A0A0);
    Skin(out, 11005, 95, 31, 0xFFFFFFFF, 0xFFE0E0E0);  // tabs: normal, selected
    Skin(out, 11006, 95, 31, 0xFFE8F6FF, 0xFF8CC8EE);
    TableSkin(out);
    Skin(out, 11017, 80, 20, 0xFFF4F4F4, 0xFFD8D8D8);  // 打印签购单: normal, the others
    Skin(out, 11018, 80, 20, 0xFFFFE9A8, 0xFFF2C14E);
    HostContext ctx;
    ctx.m_strAppDir = progDir.string() + "/";
    LoadingGif(progDir / "image" / "loading.gif");
    {
        CClientDb db;
        db.Open((progDir / "client.db").string());
        db.SetOrderPaid("", "A100001", "2", "4", "", "0");  // by card: 重打印 shows
    }
    sim::StubTxnCore core(progDir);
    core.Script("do_brisko_reprint", 1);
    platform::Module coreModule;
    if (coreModule.Load(progDir / "txncore.so") != platform::ModuleError::Ok) return 1;
    for (const char* mode : {"TRUE", "FALSE"}) {
        Module() = DetailModule{};
        Module().ctx = &ctx;
        Module().voucherKind = 1;
        Module().txnModule = coreModule.handle();
        Module().params.Set("ORDERNO", "A100001");
        Module().params.Set("VIEWCHECK", mode);
        CAddmaindlg dlg(nullptr);
        Module().window = &dlg;
        ui::RunOnUiThread([&] {
            const std::string prefix = std::string("orderdetail_") + (mode[0] == 'T' ? "view" : "pay") + "_tab";
            for (int tab = 0; tab < dlg.Tabs().GetTabCount(); ++tab) {
                dlg.Tabs().SelectTab(tab, 0, 0);
                ui::PumpMessages();
                shots.Shot(dlg, prefix + std::to_string(tab));
            }
            if (mode[0] == 'T') {  // a reprint while the core works
                CGoodinfodlg& goods = dlg.GoodsPage();
                dlg.Tabs().SelectTab(1, 0, 0);
                goods.SendMessage(ui::WM_COMMAND, ui::MakeWParam(11031, ui::BN_CLICKED), 0);
                ui::PumpMessagesFor(std::chrono::milliseconds(150));
                if (goods.WaitWindow()) shots.Shot(*goods.WaitWindow(), "orderdetail_reprint_waiting");
                ui::PumpMessagesUntil([&] { return !goods.Reprinting(); }, std::chrono::seconds(10));
            }
            dlg.EndDialog(ui::IDOK);
        });
        dlg.DoModal();
        Module().window = nullptr;
    }
    std::printf("orderdetail_screens: %d pictures in %s\n", shots.written(), out.string().c_str());
    return shots.written() == 11 ? 0 : 1;
}
