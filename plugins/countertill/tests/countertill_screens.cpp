// countertill_screens [folder]: the counter cashier window normal and
// maximised with a cart, the search box with its entries, the column chooser
// and the amount-only entry, into build/screens.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "countertill/counter_dlg.h"
#include "countertill/no_goods_dlg.h"
#include "countertill/till_state.h"
#include "counter_goods.h"
#include "platform/ui/app.h"
#include "platform/ui/messages.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/top_level.h"
#include "testkit/offscreen.h"
#include "testkit/screen_shots.h"

namespace fs = std::filesystem;
namespace ui = platform::ui;

namespace {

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
    folder.ctx.m_bT0Enabled = 1;
    folder.ctx.m_strT0Info[0] = "50000.00";
    folder.ctx.m_strT0Info[1] = "12000.00";
    folder.ctx.m_strT0Info[2] = "00";
    g_pubdata = &folder.ctx;
    Counter().hostContext = &folder.ctx;
    {
        CCounterTillUIDlg dlg(nullptr);
        dlg.m_nOpenCount = 2;
        ui::RunOnUiThread([&] {
            for (const char* goods : {"Green", "A003", "B/7", "A003"}) Add(dlg, goods);
            NoGoodsLine line{"N0", "无商品", "12.5"};
            dlg.SendMessage(WM_CASHIER_ADDLINE, 0, ui::LParam(reinterpret_cast<std::intptr_t>(&line)));
            ui::PumpMessages();
            shots.Shot(dlg, "countertill_window");
            dlg.searchBox().SetWindowText("a00");
            dlg.searchBox().OnSearchTextChanged();
            shots.Shot(dlg, "countertill_search_entries");
            dlg.searchBox().ShowDropDown(false);
            dlg.searchBox().ResetList();
            dlg.searchBox().SetWindowText("");
            const ui::Rect button = dlg.GetDlgItem(kChooserButtonId)->GetWindowRect();
            ui::Rect at = button;
            dlg.ScreenToClient(at);
            const ui::Rect size = dlg.chooser().GetClientRect();
            dlg.chooser().MoveWindow(at.right - size.Width(), at.bottom + 4, size.Width(), size.Height());
            dlg.chooser().ShowWindow(ui::SW_SHOW);
            shots.Shot(dlg, "countertill_chooser");
            dlg.chooser().OnCancel();
            dlg.ShowWindow(ui::SW_MAXIMIZE);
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
    return shots.written() == 5 ? 0 : 1;
}
