// A stand-in order detail viewer for the save-order dialog's tests: it
// records its calls in viewer_calls.txt beside itself and, once its modal
// window is up, sends the window given by SetHwnd one WM_PAY_SAVED_ORDER per
// line of viewer_script.txt. Close(1) ends its window; a window nobody
// closed ends after the last line, as a cashier's 返回 would.

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "base/plugin_abi.h"
#include "platform/export.h"
#include "platform/paths.h"
#include "platform/ui/dialog.h"
#include "platform/ui/messages.h"

namespace ui = platform::ui;

namespace {

std::uint64_t g_payWindow = 0;
ui::Dialog* g_window = nullptr;
bool g_closed = false;

std::string Beside(const char* file) { return (platform::ModuleDir(reinterpret_cast<const void*>(&Beside)) / file).string(); }

void Record(const std::string& line) { std::ofstream(Beside("viewer_calls.txt"), std::ios::app) << line << "\n"; }

class Viewer : public ui::Dialog {
public:
    explicit Viewer(ui::Window* parent) : Dialog(parent) {
        SetTemplate("订单详情", ui::WS_POPUP | ui::WS_CAPTION, ui::Size{300, 200});
    }

protected:
    bool OnInitDialog() override {
        PostMessage(ui::WM_USER + 1);
        return true;
    }
    ui::LResult WindowProc(const ui::Message& msg) override {
        if (msg.id != ui::WM_USER + 1) return Dialog::WindowProc(msg);
        std::vector<std::string> texts;
        std::ifstream in(Beside("viewer_script.txt"));
        for (std::string line; std::getline(in, line);) texts.push_back(line);
        for (const std::string& text : texts) {
            if (g_closed) break;
            Record("Send " + text);
            std::string sent = text;  // gone as soon as the send returns
            ui::SendTextMessage(g_payWindow, 0x403, sent, ui::WParam(sent.c_str()), ui::LParam(GetSafeHwnd()));
            sent.assign(sent.size(), '#');
        }
        if (!g_closed) EndDialog(ui::IDCANCEL);
        return 0;
    }
};

}  // namespace

extern "C" {

PLATFORM_API void SetParamList(const char* name, const char* value) {
    Record(std::string("SetParamList ") + name + "=" + (value ? value : ""));
}

PLATFORM_API void SetHwnd(std::uint64_t hwnd) {
    g_payWindow = hwnd;
    Record("SetHwnd");
}

PLATFORM_API void ShowForm(std::uint64_t parent, HostContext*, const char* amount, int, int, int, int) {
    Record(std::string("ShowForm ") + (amount ? amount : ""));
    Viewer viewer(ui::FromHandle(parent));
    g_window = &viewer;
    g_closed = false;
    viewer.DoModal();
    g_window = nullptr;
    Record("ShowForm returned");
}

PLATFORM_API void Close(int flag) {
    Record("Close " + std::to_string(flag));
    if (flag && g_window && !g_closed) {
        g_closed = true;
        g_window->EndDialog(ui::IDOK);
    }
}
}
