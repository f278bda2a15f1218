// countertill_dialog_screens [folder]: the saved-order dialog with its merged
// title and head cells, the hot-key settings, and the cart with a quantity
// cell open, into build/screens.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "clientdb/client_db.h"
#include "countertill/counter_dlg.h"
#include "countertill/save_indent_dlg.h"
#include "countertill/shortcut_dlg.h"
#include "countertill/till_state.h"
#include "counter_goods.h"
#include "platform/ui/app.h"
#include "platform/ui/controls.h"
#include "platform/ui/messages.h"
#include "platform/ui/msgbox.h"
#include "testkit/offscreen.h"
#include "testkit/screen_shots.h"

namespace fs = std::filesystem;
namespace ui = platform::ui;

int main(int argc, char** argv) {
    const fs::path out = argc > 1 ? fs::path(argv[1]) : fs::path(SCREENS_DIR);
    testkit::ScreenShots shots(out, "countertill_dialog_screens");
    const fs::path screen = out / "assets" / "countertill_dialog_screen.json";
    // The folder has to exist first, as an ofstream does not create one and would fail silently
    // here.
    fs::create_directories(screen.parent_path());
    std::ofstream(screen) << R"({"screens":[{"name":"s","x":0,"y":0,"width":1366,"height":768,"logicalDpi":96}]})";
    // Set before InitUi, so that the offscreen platform starts with the 1366 x 768 screen at 96
    // dpi described in the file and the shots don't depend on the machine's own display.
    setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + screen.string()).c_str(), 1);
    testkit::RenderOffscreen();
    ui::InitUi();
    // A message box would wait for a click that nobody makes here, so the hook answers OK at once.
    ui::SetMessageBoxHook([](const ui::MessageBoxCall&) { return ui::IDOK; });
    CounterFolder folder;
    testkit::ShipPictures(folder.dir.path(), {"countertill"});
    folder.ctx.m_strMerchNo = "898100000000001";
    folder.ctx.m_strMerchName = "岚帆台示例商户";
    folder.ctx.m_strUserId = "op";
    g_pubdata = &folder.ctx;
    Counter().hostContext = &folder.ctx;
    std::ofstream(folder.dir.path() / "ShortcutRemark.dat", std::ios::binary) << "100";
    {
        CClientDb db;
        if (db.Open(folder.ctx.m_strAppDir + "client.db")) {
            const char* names[] = {"绿茶饮料", "Green Tea", "100%果汁"};
            // Quantity k times 9.50, which adds up to the 57.00 shown as the total below. Six
            // pieces at 0.50 under the market price give the 3.00 saved.
            const char* subtotals[] = {"9.50", "19.00", "28.50"};
            for (int k = 1; k <= 3; ++k) {
                clientdb::OrderGoodsInsert g;
                g.OrderNo = "20261227155000123";
                g.ID = k;
                g.GoodsID = "A00" + std::to_string(k);
                g.GoodsName = names[k - 1];
                g.MarketPrice = "10.00";
                g.MemberPrice = "9.00";
                g.PrePrice = "9.50";
                g.num = std::to_string(k);
                g.Subtotal = subtotals[k - 1];
                (void)db.InsertOrderGoods(g);
            }
        }
    }
    {
        CSaveIndentUIDlg dlg(nullptr);
        dlg.m_strOrderNo = "20261227155000123";
        dlg.m_strOrderTime = "2026-12-27 15:50:00";
        dlg.m_strTotal = dlg.m_strAmountDue = "57.00";
        dlg.m_strSaving = "3.00";
        dlg.m_strDiscountRate = "100%";
        // Queued before DoModal, which blocks. The callback runs inside the modal loop, takes the
        // shot of the open dialog and presses its return button, and that lets DoModal come back.
        ui::RunOnUiThread([&] {
            shots.Shot(dlg, "countertill_saved_order");
            dlg.SendMessage(ui::WM_COMMAND, CSaveIndentUIDlg::kReturnButton, 0);
        });
        dlg.DoModal();
    }
    {
        CShortcutDlg dlg(nullptr, folder.ctx.m_strAppDir);
        ui::RunOnUiThread([&] {
            shots.Shot(dlg, "countertill_hot_key_settings");
            dlg.SendMessage(ui::WM_COMMAND, CShortcutDlg::kCancel, 0);
        });
        dlg.DoModal();
    }
    {
        CCounterTillUIDlg dlg(nullptr);
        // A count past 1 is no first opening, the one that can bring the T+0 picture up in front
        // of the window.
        dlg.m_nOpenCount = 2;
        ui::RunOnUiThread([&] {
            const SearchGoodsRecord r = GreenTeaRecord();
            (void)dlg.cart().AddGoods(r);
            dlg.SendMessage(WM_COLUMNS_CHOSEN, 0, 0);  // shows the cart
            auto& grid = const_cast<CCartGridView&>(dlg.grid());
            // Row 1, column 4 is the quantity. StartEdit answers false for a cell that stays shut,
            // and then there is no editor to write into.
            if (grid.StartEdit(1, 4)) grid.Editor()->SetWindowText("2");
            ui::PumpMessages();
            shots.Shot(dlg, "countertill_cart_editing");
            // The edit is dropped before the return command, so the window does not close with a
            // cell editor still open.
            grid.CancelEdit();
            dlg.SendMessage(ui::WM_COMMAND, 25484, 0);
        });
        dlg.DoModal();
    }
    // The exit code is the result: 0 needs the three shots above written and no picture missing.
    return shots.written() == 3 && testkit::NoPictureMissing("countertill_dialog_screens") ? 0 : 1;
}
