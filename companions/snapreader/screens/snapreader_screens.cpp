// Renders the set-up dialog at start, step 1 with a result, step 2 and the
// dimmed screen with a rectangle, its size, the bar and the right-button menu
// into PNG files for people to look at:
//   build/bin/snapreader_screens [folder]      (default: build/screens)
// The screen it freezes is a drawn cashier program; the dialog's pictures are
// the suite's own.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/ui/app.h"
#include "platform/ui/dc.h"
#include "platform/ui/image.h"
#include "platform/ui/menu.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/resources.h"
#include "platform/ui/testing.h"
#include "snapreader/snapreader_dlg.h"
#include "testkit/offscreen.h"
#include "testkit/screen_shots.h"

namespace ui = platform::ui;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Another cashier program as the screen shows it.
ui::Dib24 CashierScreen(int cx, int cy) {
    ui::MemoryDc dc(cx, cy);
    dc.FillSolidRect({0, 0, cx, cy}, ui::Rgb(58, 110, 165));
    dc.FillSolidRect({40, 40, 520, 300}, ui::Rgb(245, 245, 245));
    dc.FillSolidRect({40, 40, 520, 68}, ui::Rgb(30, 60, 120));
    dc.SetBkMode(ui::TRANSPARENT);
    dc.SetTextColor(ui::Rgb(255, 255, 255));
    dc.TextOut(52, 46, "收银台 - 结账");
    ui::LogFont lf;
    lf.lfHeight = -32;
    lf.SetFaceName("宋体");
    const ui::Font old = dc.SelectObject(ui::Font(lf));
    dc.SetTextColor(ui::Rgb(0, 0, 0));
    dc.TextOut(60, 100, "应收");
    dc.TextOut(160, 100, "￥1,234.50");
    dc.TextOut(60, 200, "单号");
    dc.TextOut(160, 200, "20261227000001");
    dc.SelectObject(old);
    return ui::Dib24::FromImage(dc.GetImage());
}

}  // namespace

int main(int argc, char** argv) {
    testkit::RenderOffscreen();
    const fs::path out = argc > 1 ? fs::path(argv[1]) : fs::path(SCREENS_DIR);
    const fs::path program = out / "assets" / "snapreader";
    fs::create_directories(program);
    ui::InitUi();
    testkit::ShipPictures(program, {"snapreader"});
    ui::SetMessageBoxHook([](const ui::MessageBoxCall& c) { return c.flags & ui::MB_YESNO ? ui::IDYES : ui::IDOK; });
    fs::current_path(program);
    std::FILE* f = std::fopen("snapreader.xml", "wb");
    if (!f) return 1;
    std::fputs("<?xml version=\"1.0\" encoding=\"GB2312\"?>\n<Info>\n</Info>\n", f);
    std::fclose(f);

    testkit::ScreenShots shots(out, "snapreader_screens");
    CSnapreaderDlg dlg((program / "snapreader.xml").string(), "0");
    dlg.SetGrabber(CashierScreen);
    const fs::path menuFile = out / "assets" / "snapreader_menu.png";
    ui::SetPopupMenuHook([&](const std::vector<ui::MenuItem>& items, ui::Point) {
        ui::testing::RenderPopupMenu(items, menuFile.string());
        return 0u;
    });
    ui::RunOnUiThread([&] {
        ui::PumpMessagesUntil([&] { return dlg.IsWindowVisible(); }, 5s);
        shots.Shot(dlg, "snapreader_start");
        const ui::Hwnd h = dlg.GetSafeHwnd();
        ui::testing::Click(dlg.GetDlgItem(1)->GetSafeHwnd(), {5, 5});
        ui::testing::MouseDown(h, {150, 92});
        ui::testing::MouseDrag(h, {390, 142});
        ui::testing::MouseUp(h, {390, 142});
        // The menu opens at the right-click point over the covered screen.
        const ui::Point at{260, 120};
        dlg.SendMessage(ui::WM_RBUTTONDOWN, ui::MK_RBUTTON, ui::MakeLParam(at.x, at.y));
        ui::PumpMessagesFor(30ms);
        ui::Image screen = ui::testing::Render(h);
        ui::Image menu;
        if (menu.Load(menuFile)) {
            ui::MemoryDc dc(screen);
            dc.DrawImage(menu, at.x, at.y);
        }
        if (screen.SavePng(out / "snapreader_selection.png")) std::printf("snapreader_selection\n");
        ui::testing::DoubleClick(h, {260, 120});
        shots.Shot(dlg, "snapreader_step1_result");
        ui::testing::Click(dlg.GetDlgItem(3)->GetSafeHwnd(), {5, 5});
        shots.Shot(dlg, "snapreader_step2");
        dlg.EndDialog(ui::IDCANCEL);
    });
    dlg.DoModal();
    std::printf("snapreader_screens: %d pictures in %s\n", shots.written() + 1, out.string().c_str());
    return shots.written() == 3 && testkit::NoPictureMissing("snapreader_screens") ? 0 : 1;
}
