// A stand-in for one feature plug-in, built once per plug-in name (STUB_*):
// it records every setter and Show call in order, answers GetConnect and
// READY as a test scripts them, and draws its panels as named rectangles.
// Built again with STUB_NO_SHOW: the same plug-in without its Show export.

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/plugin_abi.h"
#include "platform/ui/app.h"
#include "platform/ui/dc.h"
#include "platform/ui/dialog.h"
#include "platform/ui/messages.h"
#include "platform/ui/quit.h"
#include "platform/ui/window.h"

#define STUB_API extern "C" __attribute__((visibility("default")))

using namespace platform::ui;

namespace {

std::mutex g_lock;
std::vector<std::string> g_log;
std::string g_script[8];
enum { kConnect1, kConnect2, kReady, kPostCode, kPostParam, kHoldMs, kPumpMs };
[[maybe_unused]] Hwnd g_main = 0;

void Record(const std::string& line) {
    std::lock_guard<std::mutex> lock(g_lock);
    g_log.push_back(line);
}

[[maybe_unused]] std::string Handle(const void* p) {
    return p ? "set" : "null";
}

// A line for the file HOST_STUB_EVENTS names: it outlives the library, so a
// test reads there what happened at the unload.
void Event(const std::string& line) {
    if (const char* path = std::getenv("HOST_STUB_EVENTS"); path && *path) std::ofstream(path, std::ios::app) << line << "\n";
}

// A panel that draws its name on its colour.
class StubPanel : public Window {
public:
    StubPanel(std::string name, ColorRef color) : name_(std::move(name)), color_(color) {}
    ~StubPanel() override { DestroyWindow(); }
    const std::string& name() const { return name_; }

protected:
    void OnDestroy() override { Event("destroy " + name_); }
    void OnPaint() override {
        PaintDc dc(this);
        const Rect r = GetClientRect();
        dc.FillSolidRect(r, color_);
        dc.SetBkMode(TRANSPARENT);
        dc.DrawText(name_ + " " + std::to_string(r.Width()) + " x " + std::to_string(r.Height()), r,
                    DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }

private:
    std::string name_;
    ColorRef color_;
};

std::unique_ptr<StubPanel> g_panel;

// Made after the panel, so gone before it at the unload, as a real library's
// later objects are.
struct UnloadMark {
    ~UnloadMark() {
        if (g_panel) Event("unload " + g_panel->name());
    }
} g_unloadMark;

struct DepthGuard {
    explicit DepthGuard(int& d) : depth(d) { ++depth; }
    ~DepthGuard() { --depth; }
    int& depth;
};

[[maybe_unused]] Hwnd MakePanel(const char* name, ColorRef color, std::uint64_t parent, int x, int y, int w, int h) {
    if (!g_panel) {
        g_panel = std::make_unique<StubPanel>(name, color);
        g_panel->Create(name, WS_CHILD | WS_VISIBLE, Rect{x, y, x + w, y + h}, FromHandle(parent));
    } else {
        g_panel->MoveWindow(x, y, w, h);
        g_panel->ShowWindow(SW_SHOW);
    }
    return g_panel->GetSafeHwnd();
}

[[maybe_unused]] std::string Visible(std::uint64_t hwnd) {
    Window* w = FromHandle(hwnd);
    return w && w->IsWindowVisible() ? "1" : "0";
}

// A modal window for the length of a cashier's Show: the scripted message goes
// to the host while it runs, as a cashier's network check sends it.
[[maybe_unused]] void RunModal(std::uint64_t parent) {
    // Benchmarks time the host's road to Show, not a window of the stand-in.
    if (std::getenv("HOST_STUB_NO_MODAL")) return;
    Dialog d(FromHandle(parent));
    d.SetTemplate("stub", WS_POPUP, Size{120, 60});
    std::string code, param;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        code = g_script[kPostCode];
        param = g_script[kPostParam];
    }
    RunOnUiThread([&d, code, param, parent] {
        if (!code.empty()) SendMessage(parent, WM_HOST_OPENMODULE, WParam(std::stoi(code)), LParam(std::stoi(param)));
        d.EndDialog(1);
    });
    d.DoModal();
}

// A modal window for the scripted time, as a ledger's order form stays open
// while the cashier works in it. Its end ("modal <result>" to HOST_STUB_EVENTS)
// comes by its own timer, which goes with the window: nothing of this library
// stays queued once it returns.
class HoldDialog : public Dialog {
public:
    HoldDialog(Window* parent, unsigned ms) : Dialog(parent), ms_(ms) {}

protected:
    bool OnInitDialog() override {
        SetTimer(1, ms_);
        return true;
    }
    void OnTimer(std::uintptr_t) override { EndDialog(1); }

private:
    unsigned ms_;
};

// Its own loop for the scripted time, as a page runs the events while its
// request is out: "pump ended" to HOST_STUB_EVENTS when an exit ended it,
// "pump done" when its time was up.
[[maybe_unused]] void HoldPump(const std::string& ms) {
    PumpRun run;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::stoi(ms));
    while (!run.ended() && std::chrono::steady_clock::now() < until)
        PumpMessagesFor(std::chrono::milliseconds(10));
    Event(run.ended() ? "pump ended" : "pump done");
}

[[maybe_unused]] void HoldModal(std::uint64_t parent) {
    static int depth = 0;
    std::string hold, pump;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        hold = g_script[kHoldMs];
        pump = g_script[kPumpMs];
    }
    if (!pump.empty()) return HoldPump(pump);
    if (hold.empty()) return;
    const DepthGuard guard(depth);
    Record("depth " + std::to_string(depth));
    HoldDialog d(FromHandle(parent), unsigned(std::stoi(hold)));
    d.SetTemplate("stub", WS_POPUP, Size{120, 60});
    const int result = d.DoModal();
    Event("modal " + std::to_string(result));
}

[[maybe_unused]] std::uint8_t Scripted(int which) {
    std::lock_guard<std::mutex> lock(g_lock);
    const std::string& v = g_script[which == 1 ? kConnect1 : kConnect2];
    return v.empty() ? 1 : std::uint8_t(std::stoi(v));
}

}  // namespace

// ---- the test's side ----

// The recorded calls, one per line; returns the full length.
STUB_API int StubLog(char* out, int capacity) {
    std::lock_guard<std::mutex> lock(g_lock);
    std::string all;
    for (const auto& l : g_log) all += l + "\n";
    if (out && capacity > 0) {
        const std::size_t n = std::min(all.size(), std::size_t(capacity - 1));
        std::memcpy(out, all.data(), n);
        out[n] = 0;
    }
    return int(all.size());
}

STUB_API void StubReset() {
    std::lock_guard<std::mutex> lock(g_lock);
    g_log.clear();
    for (auto& s : g_script) s.clear();
}

// "connect1"/"connect2" the GetConnect answers, "ready" the READY value
// (unset: GetParamlist does not know it), "post" a "code,lparam" the cashier
// sends the host during its Show, "hold" the milliseconds the order ledger's
// Show keeps a modal window open (each such Show records "depth <n>", n its nesting), "pump" the
// milliseconds it runs its own loop instead. With HOST_STUB_NO_MODAL set in the
// environment a cashier's Show returns at once instead of running its window.
STUB_API void StubScript(const char* key, const char* value) {
    std::lock_guard<std::mutex> lock(g_lock);
    const std::string k = key;
    if (k == "connect1") g_script[kConnect1] = value;
    if (k == "connect2") g_script[kConnect2] = value;
    if (k == "ready") g_script[kReady] = value;
    if (k == "hold") g_script[kHoldMs] = value;
    if (k == "pump") g_script[kPumpMs] = value;
    if (k == "post") {
        const std::string v = value;
        const auto comma = v.find(',');
        g_script[kPostCode] = v.substr(0, comma);
        g_script[kPostParam] = comma == std::string::npos ? "0" : v.substr(comma + 1);
    }
}

// The panel window this plug-in made (0 none).
STUB_API std::uint64_t StubPanelHandle() {
    return g_panel ? g_panel->GetSafeHwnd() : 0;
}

// ---- the plug-in's exports ----

#if defined(STUB_QUICKTILL) || defined(STUB_COUNTERTILL) || defined(STUB_EXPODESK) || defined(STUB_ORDERLEDGER) || \
    defined(STUB_HOMEPANEL)
STUB_API void SetParam(const char* name, const char* value) {
    Record(std::string("SetParam ") + name + "=" + (value ? value : "(null)"));
}
#endif

#if defined(STUB_QUICKTILL) || defined(STUB_COUNTERTILL) || defined(STUB_EXPODESK) || defined(STUB_ORDERLEDGER)
STUB_API void SetParamdll(const char* name, void* handle) {
    if (std::string(name) == "MAINHANDLE") {
        g_main = std::uint64_t(reinterpret_cast<std::uintptr_t>(handle));
        Record("SetParamdll MAINHANDLE=" + std::to_string(g_main));
        return;
    }
    Record(std::string("SetParamdll ") + name + "=" + Handle(handle));
}
#endif

#if defined(STUB_QUICKTILL) || defined(STUB_COUNTERTILL)
STUB_API std::uint8_t GetConnect(int which) {
    Record("GetConnect " + std::to_string(which));
    return Scripted(which);
}
#endif

#if defined(STUB_QUICKTILL)
STUB_API void SetPayWay(PayWayList* list) {
    std::string codes;
    if (list)
        for (const auto& c : *list) codes += (codes.empty() ? "" : ",") + c;
    Record("SetPayWay " + codes);
}
#ifndef STUB_NO_SHOW
STUB_API void ShowDlg(std::uint64_t parent, HostContext* ctx, int count, std::uint8_t t0) {
    Record("ShowDlg count=" + std::to_string(count) + " t0=" + std::to_string(t0) + " ctx=" + Handle(ctx) +
           " mainVisible=" + Visible(parent));
    RunModal(parent);
}
#endif
#endif

#if defined(STUB_COUNTERTILL) && !defined(STUB_NO_SHOW)
STUB_API void ShowForm(std::uint64_t parent, HostContext* ctx, PayWayList* list, int count, std::uint8_t t0) {
    Record("ShowForm count=" + std::to_string(count) + " t0=" + std::to_string(t0) + " ways=" +
           std::to_string(list ? list->size() : 0) + " mainVisible=" + Visible(parent));
    RunModal(parent);
}
#endif

#if defined(STUB_EXPODESK) && !defined(STUB_NO_SHOW)
STUB_API void ShowDlg(std::uint64_t parent, HostContext* ctx, PayWayList* list) {
    Record("ShowDlg ways=" + std::to_string(list ? list->size() : 0) + " mainVisible=" + Visible(parent));
    RunModal(parent);
}
#endif

#if defined(STUB_ORDERLEDGER) || defined(STUB_PROCURELEDGER) || defined(STUB_NOTICEBOARD)
STUB_API void ShowOrHideWindow(int command) {
    Record("ShowOrHideWindow " + std::to_string(command));
    if (g_panel && command == 5) g_panel->ShowWindow(SW_SHOW);
    if (g_panel && command == 0) g_panel->ShowWindow(SW_HIDE);
}
#endif

#if defined(STUB_ORDERLEDGER) && !defined(STUB_NO_SHOW)
STUB_API void ShowOrderLedgerForm(std::uint64_t parent, HostContext*, PayWayList*, int x, int y, int w, int h) {
    Record("ShowOrderLedgerForm " + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(w) + "," +
           std::to_string(h));
    MakePanel("orderledger", Rgb(255, 236, 200), parent, x, y, w, h);
    HoldModal(parent);
}
#endif

#if defined(STUB_PROCURELEDGER) && !defined(STUB_NO_SHOW)
STUB_API void ShowDialog(std::uint64_t parent, HostContext*, PayWayList*, int x, int y, int w, int h) {
    Record("ShowDialog " + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(w) + "," +
           std::to_string(h));
    MakePanel("procureledger", Rgb(220, 240, 220), parent, x, y, w, h);
}
#endif

#if defined(STUB_ORDERDETAIL) || defined(STUB_REMITDESK)
STUB_API void SetParamList(const char* name, const char* value) {
    Record(std::string("SetParamList ") + name + "=" + (value ? value : "(null)"));
}
#endif

#if defined(STUB_ORDERDETAIL)
STUB_API void SetHandle(void* event) { Record("SetHandle " + Handle(event)); }
STUB_API void SetHwnd(std::uint64_t hwnd) { Record("SetHwnd " + std::to_string(hwnd)); }
STUB_API void SetHinstance(void* module) { Record("SetHinstance " + Handle(module)); }
#ifndef STUB_NO_SHOW
STUB_API void ShowForm(std::uint64_t parent, HostContext* ctx, const char* amount, int, int, int, int) {
    Record(std::string("ShowForm amount=") + amount + " senderVisible=" + Visible(parent));
}
#endif
#endif

#if defined(STUB_REMITDESK)
STUB_API void Setmainhwnd(std::uint64_t hwnd) { Record("Setmainhwnd " + std::to_string(hwnd)); }
STUB_API void SetParamHandle(void* event) { Record("SetParamHandle " + Handle(event)); }
STUB_API int GetParamlist(const char* name, char* value) {
    std::lock_guard<std::mutex> lock(g_lock);
    g_log.push_back(std::string("GetParamlist ") + name);
    if (std::string(name) != "READY" || g_script[kReady].empty()) return 0;
    std::strncpy(value, g_script[kReady].c_str(), 4);
    return 1;
}
#ifndef STUB_NO_SHOW
STUB_API std::uint64_t ShowForm(std::uint64_t parent, HostContext*, int x, int y, int w, int h) {
    Record("ShowForm " + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(w) + "," +
           std::to_string(h));
    return MakePanel("remitdesk", Rgb(230, 230, 250), parent, x, y, w, h);
}
#endif
STUB_API void Formsize(int x, int y, int w, int h) {
    Record("Formsize " + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(w) + "," +
           std::to_string(h));
    if (g_panel) g_panel->MoveWindow(x, y, w, h);
}
STUB_API void SetAction(int kind, const char* text, const char* extra) {
    Record("SetAction " + std::to_string(kind) + " " + (text ? text : "") + " " + (extra ? extra : ""));
}
STUB_API void SetKeyDown(MSG* msg) { Record("SetKeyDown " + std::to_string(msg ? msg->wParam : 0)); }
#endif

#if defined(STUB_HOMEPANEL)
#ifndef STUB_NO_SHOW
STUB_API std::uint64_t ShowDlg(std::uint64_t parent, HostContext*, int x, int y, int w, int h) {
    Record("ShowDlg " + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(w) + "," +
           std::to_string(h));
    return MakePanel("homepanel", Rgb(214, 230, 250), parent, x, y, w, h);
}
#endif
STUB_API void ShowOrHide(int mode) {
    Record("ShowOrHide " + std::to_string(mode));
    if (g_panel) g_panel->ShowWindow(mode == 3 ? SW_HIDE : SW_SHOW);
}
STUB_API void SetShowPos(int group) { Record("SetShowPos " + std::to_string(group)); }
STUB_API int DllPreTranslateMessage(MSG* msg) {
    if (msg && msg->message == 0x0200) Record("DllPreTranslateMessage mousemove");
    return 0;
}
STUB_API void SetBtnVector(const char* kind, std::vector<PanelButton>* buttons) {
    std::string ids;
    if (buttons)
        for (const auto& b : *buttons) ids += (ids.empty() ? "" : ",") + b.id + (b.permitted ? "" : "!");
    Record(std::string("SetBtnVector ") + kind + " " + ids);
}
#endif

#if defined(STUB_NOTICEBOARD) && !defined(STUB_NO_SHOW)
STUB_API std::uint64_t ShowNoticeBoardForm(std::uint64_t parent, HostContext*, int x, int y, int w, int h) {
    Record("ShowNoticeBoardForm " + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(w) + "," +
           std::to_string(h));
    return MakePanel("noticeboard", Rgb(250, 240, 214), parent, x, y, w, h);
}
#endif

