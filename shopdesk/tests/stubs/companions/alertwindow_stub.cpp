// A stand-in for the notice program: the handshake, heartbeat answers, the
// unread count and the way home on cue, and the end on (0, 0). It writes what
// it received to alertwindow.log beside itself, one line each.
//
// Cues (environment): ALERT_STUB_UNREAD=n answers the start (100, 0) with
// (100, n); ALERT_STUB_HOME=1 then also sends (200, 0).

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/plugin_abi.h"
#include "platform/ui/app.h"
#include "platform/ui/dialog.h"
#include "platform/ui/messages.h"

using namespace platform::ui;

namespace {

std::filesystem::path g_log;

// Each line starts with the process id: a restart leaves two programs writing.
void Record(const std::string& line) {
    std::ofstream(g_log, std::ios::app) << ::getpid() << ' ' << line << '\n' << std::flush;
}

class StubWindow : public Dialog {
public:
    explicit StubWindow(Hwnd main) : Dialog(nullptr), main_(main) { SetTemplate("alertwindow", WS_POPUP, Size{10, 10}); }

    LResult WindowProc(const Message& msg) override {
        if (msg.id == WM_NOTIFIER) {
            SetTimer(kIdle, 10000);  // every message counts as a heartbeat
            if (msg.wParam == 1000) {
                Record("heartbeat");
            } else {
                Record("notify " + std::to_string(msg.wParam) + " " + std::to_string(msg.lParam));
                if (msg.wParam == 100 && msg.lParam == 0) Answer();
                if (msg.wParam == 0 && msg.lParam == 0) SetTimer(kEnd, 200);
            }
            return 0;
        }
        return Dialog::WindowProc(msg);
    }

protected:
    bool OnInitDialog() override {
        SetTimer(kIdle, 10000);
        return true;
    }
    LResult OnCopyData(Hwnd, std::uintptr_t kind, const std::vector<std::uint8_t>& data) override {
        const auto zero = std::find(data.begin(), data.end(), 0);
        Record("copydata " + std::to_string(kind) + " " + std::string(data.begin(), zero) + " " +
               std::to_string(data.size()));
        return 1;
    }
    void OnTimer(std::uintptr_t id) override {
        Record(id == kEnd ? "exit" : "idle exit");
        QuitMessageLoop(0);
    }

private:
    void Answer() {
        if (const char* n = std::getenv("ALERT_STUB_UNREAD")) platform::ui::PostMessage(main_, WM_NOTIFIER, 100, std::atoi(n));
        if (const char* h = std::getenv("ALERT_STUB_HOME"); h && *h == '1') platform::ui::PostMessage(main_, WM_NOTIFIER, 200, 0);
    }
    static constexpr std::uintptr_t kIdle = 1, kEnd = 2;
    Hwnd main_;
};

}  // namespace

int main(int argc, char** argv) {
    g_log = std::filesystem::absolute(argv[0]).parent_path() / "alertwindow.log";
    const char* show = std::getenv("SUITE_SHOW_STATE");
    Record(std::string("start ") + (argc > 1 ? argv[1] : "") + " show=" + (show ? show : ""));
    if (argc < 2) return 1;
    InitUi();
    StubWindow window(Hwnd(std::strtoull(argv[1], nullptr, 10)));
    if (!window.CreateModeless()) return 1;
    SendMessage(Hwnd(std::strtoull(argv[1], nullptr, 10)), WM_NOTIFIER, 300, LParam(window.GetSafeHwnd()));
    return RunMessageLoop();
}
