// countertill_screens [folder]: the counter cashier window normal and
// maximised with a cart, the search box with its entries, the column chooser
// the amount-only entry, both discount dialogs and the goods download half-way,
// into build/screens.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "countertill/counter_dlg.h"
#include "countertill/discount_dlg.h"
#include "countertill/download_dlg.h"
#include "countertill/no_goods_dlg.h"
#include "countertill/till_state.h"
#include "counter_goods.h"
#include "sim/frontend_server.h"
#include "sim/goods_catalogue.h"
#include "platform/ui/app.h"
#include "platform/ui/messages.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/top_level.h"
#include "testkit/offscreen.h"
#include "testkit/screen_shots.h"

namespace fs = std::filesystem;
namespace ui = platform::ui;

namespace {

// Fills the cart by way of the search box: the text is set, the search is run explicitly, the list
// of hits is closed so that it does not cover later shots, and AddGoods takes what was found.
void Add(CCounterTillUIDlg& d, const char* text) {
    d.searchBox().SetWindowText(text);
    d.searchBox().OnSearchTextChanged();
    d.searchBox().ShowDropDown(false);
    d.AddGoods();
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path out = argc > 1 ? fs::path(argv[1]) : fs::path(SCREENS_DIR);
    testkit::ScreenShots shots(out, "countertill_screens");
    const fs::path screen = out / "assets" / "countertill_screen.json";
    fs::create_directories(screen.parent_path());
    std::ofstream(screen) << R"({"screens":[{"name":"s","x":0,"y":0,"width":1366,"height":768,"logicalDpi":96}]})";
    setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + screen.string()).c_str(), 1);
    testkit::RenderOffscreen();
    ui::InitUi();
    ui::SetMessageBoxHook([](const ui::MessageBoxCall&) { return ui::IDOK; });
    CounterFolder folder;
    testkit::ShipPictures(folder.dir.path(), {"countertill"});
    folder.ctx.m_bT0Enabled = 1;
    folder.ctx.m_strT0Info[0] = "50000.00";
    // Entry 1 is the available T+0 quota, the one that a paid T+0 collection lowers.
    folder.ctx.m_strT0Info[1] = "12000.00";
    folder.ctx.m_strT0Info[2] = "00";
    g_pubdata = &folder.ctx;
    Counter().hostContext = &folder.ctx;
    {
        CCounterTillUIDlg dlg(nullptr);
        dlg.m_nOpenCount = 2;
        ui::RunOnUiThread([&] {
            // "Green" is just the beginning of a goods name, the others are goods numbers. A003
            // comes twice with other goods in between, so the cart also meets a repeat.
            for (const char* goods : {"Green", "A003", "B/7", "A003"}) Add(dlg, goods);
            NoGoodsLine line{"N0", "无商品", "12.5"};
            // The message carries the address of a local variable. SendMessage returns after the
            // window has handled it, so line is still alive; a posted message could arrive too
            // late.
            dlg.SendMessage(WM_CASHIER_ADDLINE, 0, ui::LParam(reinterpret_cast<std::intptr_t>(&line)));
            ui::PumpMessages();
            shots.Shot(dlg, "countertill_window");
            dlg.searchBox().SetWindowText("a00");
            // The list stays open for this shot, unlike in Add. It is then closed, reset and the
            // text emptied, so that nothing of the search shows in the chooser shot.
            dlg.searchBox().OnSearchTextChanged();
            shots.Shot(dlg, "countertill_search_entries");
            dlg.searchBox().ShowDropDown(false);
            dlg.searchBox().ResetList();
            dlg.searchBox().SetWindowText("");
            const ui::Rect button = dlg.GetDlgItem(kChooserButtonId)->GetWindowRect();
            ui::Rect at = button;
            // GetWindowRect gives screen coordinates while the chooser is placed in the window's
            // client area, so the copy is converted in place.
            dlg.ScreenToClient(at);
            const ui::Rect size = dlg.chooser().GetClientRect();
            // Right edges line up, with a gap of 4 below the button. A button ending at right 1000
            // and bottom 100 puts a chooser 200 wide at 800, 104.
            dlg.chooser().MoveWindow(at.right - size.Width(), at.bottom + 4, size.Width(), size.Height());
            dlg.chooser().ShowWindow(ui::SW_SHOW);
            shots.Shot(dlg, "countertill_chooser");
            dlg.chooser().OnCancel();
            dlg.ShowWindow(ui::SW_MAXIMIZE);
            // Maximising takes effect through later messages, so the loop is pumped until the grid
            // has grown to 19 rows. After five seconds the shot is taken whatever the grid shows.
            ui::PumpMessagesUntil([&] { return dlg.grid().GetRows() == 19; }, std::chrono::seconds(5));
            shots.Shot(dlg, "countertill_window_maximised");
            dlg.SendMessage(ui::WM_COMMAND, 25484, 0);
        });
        dlg.DoModal();
    }
    {
        CNoGoodsCashier entry(nullptr, folder.ctx.m_strAppDir);
        ui::RunOnUiThread([&] {
            entry.GetDlgItem(35159)->SetWindowText("12.5");
            shots.Shot(entry, "countertill_amount_only");
            entry.SendMessage(ui::WM_COMMAND, ui::IDCANCEL, 0);
        });
        entry.DoModal();
    }
    {
        // The dialog's constructor takes no prices. They are handed over in these two globals,
        // which therefore have to be filled before it is built.
        g_strItemMarketPrice = "10.00";
        g_strItemPrice = "8.00";
        CPerDiscountDlg item(nullptr);
        ui::RunOnUiThread([&] {
            shots.Shot(item, "countertill_item_discount");
            item.SendMessage(ui::WM_COMMAND, ui::IDCANCEL, 0);
        });
        item.DoModal();
    }
    {
        CartGrid cart;
        // The cart passed in is empty; the order's sum comes from this global instead.
        g_strGoodsSum = "200.00";
        CAlldiscountDlg whole(nullptr, cart);
        ui::RunOnUiThread([&] {
            shots.Shot(whole, "countertill_order_discount");
            whole.SendMessage(ui::WM_COMMAND, ui::IDCANCEL, 0);
        });
        whole.DoModal();
    }
    {
        // A slow catalogue, so that the dialog is caught half-way.
        sim::FrontEndServer fe;
        fe.script("0001", sim::ReplyWith{[](const sim::RecordedRequest&, const Json::Value& m) {
                      // The opening request reports "0" goods and is answered at once. Later ones
                      // wait 50 ms, which leaves time to catch the bar between its ends.
                      if (m["GoodsData"]["HasDownloadNum"].asString() != "0")
                          std::this_thread::sleep_for(std::chrono::milliseconds(50));
                      return sim::goodsCatalogueReply(m, 200);
                  }});
        GoodsDownloadSettings s;
        s.url = s.downUrl = fe.url();
        s.programDir = folder.ctx.m_strAppDir;
        CDownloadDataDlg dlg;
        dlg.SetSettings(s);
        // Modeless, because main itself has to keep pumping messages while it watches the bar.
        dlg.CreateModeless();
        dlg.ShowWindow(ui::SW_SHOW);
        auto* bar = dynamic_cast<ui::ProgressBar*>(dlg.GetDlgItem(1099));
        // Without a progress bar under that number the condition stays false, and the wait ends
        // after ten seconds instead of reading through null.
        ui::PumpMessagesUntil([&] { return bar && bar->GetPos() >= 40; }, std::chrono::seconds(10));
        shots.Shot(dlg, "countertill_goods_download");
        dlg.SendMessage(ui::WM_COMMAND, ui::IDOK, 0);
        // The button merely asks the download to stop. The wait lets the window go before dlg and
        // then the server, which was declared first, are destroyed.
        ui::PumpMessagesUntil([&] { return !dlg.IsWindow(); }, std::chrono::seconds(10));
    }
    // Four shots of the window, one each of the amount entry, the two discount dialogs and the
    // download make eight.
    return shots.written() == 8 && testkit::NoPictureMissing("countertill_screens") ? 0 : 1;
}
