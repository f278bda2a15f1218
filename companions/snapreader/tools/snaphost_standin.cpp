// The main window as snapreader meets it, for trying the program out and for
// the tests on a display: a window that shows an amount, a second amount and
// a serial number where a cashier program would, and appends each 1224 it
// gets to a file.
//   snaphost_standin <record file> [<modifiers> <vk>]
// It writes "hwnd <decimal handle>" as the record's first line once it is up;
// then "1224 <wParam> <lParam>" a line per message. With a key it holds that
// global hot key (the registration's modifiers) as another program would.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/ui/app.h"
#include "platform/ui/dc.h"
#include "platform/ui/input_hooks.h"
#include "platform/ui/window.h"

namespace ui = platform::ui;

namespace {

constexpr std::uint32_t kHotKeyChanged = 1224;

// Where the texts stand in the window's client area (the tests read them there).
struct Line {
    int top;
    const char* text;
};
constexpr Line kLines[] = {{20, "￥1,234.50"}, {90, "88.00"}, {160, "20261227000001"}};

class StandIn : public ui::Window {
public:
    explicit StandIn(std::string record) : record_(std::move(record)) {}

protected:
    void OnPaint() override {
        ui::PaintDc dc(this);
        dc.FillSolidRect(GetClientRect(), ui::Rgb(255, 255, 255));
        ui::LogFont lf;
        lf.lfHeight = -32;  // 24 points at 96 dots an inch
        lf.SetFaceName("宋体");
        const ui::Font old = dc.SelectObject(ui::Font(lf));
        dc.SetBkMode(ui::TRANSPARENT);
        dc.SetTextColor(ui::Rgb(0, 0, 0));
        for (const Line& l : kLines) dc.TextOut(20, l.top, l.text);
        dc.SelectObject(old);
    }
    ui::LResult WindowProc(const ui::Message& msg) override {
        if (msg.id == kHotKeyChanged) {
            std::ofstream(record_, std::ios::app) << "1224 " << msg.wParam << " " << msg.lParam << "\n";
            return 0;
        }
        if (msg.id == ui::WM_CLOSE) {
            ui::QuitMessageLoop(0);
            return 0;
        }
        return ui::Window::WindowProc(msg);
    }

private:
    std::string record_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 4) {
        std::fprintf(stderr, "usage: snaphost_standin <record file> [<modifiers> <vk>]\n");
        return 2;
    }
    ui::InitUi();
    StandIn w(argv[1]);
    if (!w.Create("snaphost", ui::WS_POPUP, ui::Rect{40, 420, 480, 640}, nullptr)) return 1;
    w.ShowWindow(ui::SW_SHOW);
    if (argc == 4 && !ui::RegisterHotKey(w.GetSafeHwnd(), 1, unsigned(std::atoi(argv[2])), unsigned(std::atoi(argv[3]))))
        return 1;
    ui::PumpMessagesFor(std::chrono::milliseconds(200));
    std::ofstream(argv[1], std::ios::trunc) << "hwnd " << w.GetSafeHwnd() << "\n";
    return ui::RunMessageLoop();
}
