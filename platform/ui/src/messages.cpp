/*
 * Carries messages to windows of this process and of others. A handle holds the process id and a
 * serial number; the registry maps serials to live windows under a mutex, so any thread may check
 * a handle. The public calls reject a null handle, send a foreign one over the remote channel and
 * pass a local one on to deliver, which runs the handler on the UI thread. Posting returns once
 * the message is queued, sending waits for the handler's result.
 */
#include "platform/ui/messages.h"

#include <unistd.h>
#include <condition_variable>
#include <future>
#include <mutex>
#include <unordered_map>

#include "internal.h"
#include "platform/ui/app.h"

namespace platform::ui::detail {

namespace {

struct Registry {
    std::mutex mutex;
    std::unordered_map<std::uint32_t, Window::Impl*> windows;
    std::uint32_t next = 1;
};

Registry& registry() {
    static Registry* r = new Registry;  // outlives every window, like the application object
    return *r;
}

std::uint32_t selfPid() {
    static const std::uint32_t pid = std::uint32_t(::getpid());
    return pid;
}

bool isLocal(Hwnd h) {
    return ProcessOfWindow(h) == selfPid();
}

// Runs the window's handler for a message that did not come from the toolkit.
LResult deliver(const Message& msg) {
    Window::Impl* impl = LookupWindow(msg.hwnd);
    if (!impl || !impl->owner) return 0;
    Window* owner = impl->owner;
    // A handler may send another message to its own window, so the outer message's default
    // behaviour is put back afterwards. The handler may also destroy the window: the weak pointer
    // tells whether impl can still be touched.
    auto saved = impl->defaultFn;
    std::weak_ptr<int> alive = impl->alive;
    impl->defaultFn = [owner, msg]() -> LResult {
        if (msg.id == WM_CLOSE) owner->DestroyWindow();
        return 0;
    };
    LResult r = owner->WindowProc(msg);
    if (!alive.expired()) impl->defaultFn = saved;
    return r;
}

}  // namespace

Hwnd RegisterWindow(Window::Impl* impl) {
    auto& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    std::uint32_t serial = r.next++;
    // After the 32-bit counter wraps, serial 0 is skipped.
    if (r.next == 0) r.next = 1;
    r.windows[serial] = impl;
    // Process 2 and serial 5 give 0x0000000200000005; the lookups mask off the low half to get 5
    // back.
    return (Hwnd(selfPid()) << 32) | serial;
}

void UnregisterWindow(Hwnd hwnd) {
    if (!isLocal(hwnd)) return;
    {
        auto& r = registry();
        std::lock_guard<std::mutex> lock(r.mutex);
        r.windows.erase(std::uint32_t(hwnd & 0xFFFFFFFFu));
    }
    // As on the system, a destroyed window's hot keys go with it, grab and all.
    ReleaseHotKeys(hwnd);
}

// The lock covers the lookup only, not the use of the returned pointer, so code that follows the
// pointer must be on the UI thread, where windows are unregistered.
Window::Impl* LookupWindow(Hwnd hwnd) {
    if (!hwnd || !isLocal(hwnd)) return nullptr;
    auto& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.windows.find(std::uint32_t(hwnd & 0xFFFFFFFFu));
    return it == r.windows.end() ? nullptr : it->second;
}

bool HandleExists(Hwnd hwnd) {
    return LookupWindow(hwnd) != nullptr;
}

Hwnd HandleOf(const QWidget* w) {
    for (; w; w = w->parentWidget())
        if (Hwnd h = OwnHandle(w)) return h;
    return 0;
}

bool PostLocal(Message msg) {
    if (!HandleExists(msg.hwnd)) return false;
    // The window may go before the queued work runs; deliver looks the handle up again and then
    // does nothing.
    PostToUi([m = std::move(msg)] { deliver(m); });
    return true;
}

LResult SendLocal(Message msg) {
    // Already on the UI thread, the handler runs at once, nested in the caller and ahead of
    // messages still queued.
    if (IsUiThread()) return deliver(msg);
    if (!HandleExists(msg.hwnd)) return 0;
    LResult result = 0;
    RunOnUiThreadAndWait([&] { result = deliver(msg); });
    return result;
}

}  // namespace platform::ui::detail

namespace platform::ui {

using detail::isLocal;

bool PostTextMessage(Hwnd hwnd, std::uint32_t id, const std::string& text, WParam wParam, LParam lParam) {
    Message m{hwnd, id, wParam, lParam, text, {}};
    if (!hwnd) return false;
    // No answer from the other process counts as 0, so the post reports failure.
    if (!isLocal(hwnd)) return detail::SendRemote(detail::RemoteKind::Post, m, 5000).value_or(0) != 0;
    return detail::PostLocal(std::move(m));
}

bool PostMessage(Hwnd hwnd, std::uint32_t id, WParam wParam, LParam lParam) {
    return PostTextMessage(hwnd, id, std::string(), wParam, lParam);
}

LResult SendTextMessage(Hwnd hwnd, std::uint32_t id, const std::string& text, WParam wParam, LParam lParam) {
    Message m{hwnd, id, wParam, lParam, text, {}};
    if (!hwnd) return 0;
    if (!isLocal(hwnd)) return detail::SendRemote(detail::RemoteKind::Send, m, -1).value_or(0);
    return detail::SendLocal(std::move(m));
}

LResult SendMessage(Hwnd hwnd, std::uint32_t id, WParam wParam, LParam lParam) {
    return SendTextMessage(hwnd, id, std::string(), wParam, lParam);
}

std::optional<LResult> SendMessageTimeout(Hwnd hwnd, std::uint32_t id, WParam wParam, LParam lParam,
                                          std::chrono::milliseconds timeout) {
    Message m{hwnd, id, wParam, lParam, {}, {}};
    if (!hwnd) return std::nullopt;
    if (!isLocal(hwnd)) return detail::SendRemote(detail::RemoteKind::Send, m, int(timeout.count()));
    if (!detail::HandleExists(hwnd)) return std::nullopt;
    // The timeout does not apply here: waiting would block the very thread that has to run the
    // handler.
    if (IsUiThread()) return detail::SendLocal(std::move(m));
    // The queued work shares ownership of the promise, as it may run after the caller has timed
    // out and returned.
    auto state = std::make_shared<std::promise<LResult>>();
    auto future = state->get_future();
    detail::PostToUi([state, m] { state->set_value(detail::deliver(m)); });
    // Giving up does not cancel the message; the handler still runs later and its result is
    // dropped.
    if (future.wait_for(timeout) != std::future_status::ready) return std::nullopt;
    return future.get();
}

LResult SendCopyData(Hwnd to, Hwnd from, std::uintptr_t kind, const std::vector<std::uint8_t>& bytes) {
    Message m{to, WM_COPYDATA, WParam(from), LParam(kind), {}, bytes};
    if (!to) return 0;
    if (!isLocal(to)) return detail::SendRemote(detail::RemoteKind::CopyData, m, -1).value_or(0);
    return detail::SendLocal(std::move(m));
}

bool IsWindow(Hwnd hwnd) {
    if (!hwnd) return false;
    if (isLocal(hwnd)) return detail::HandleExists(hwnd);
    Message m{hwnd, 0, 0, 0, {}, {}};
    return detail::SendRemote(detail::RemoteKind::IsWindow, m, 5000).value_or(0) != 0;
}

Window* FromHandle(Hwnd hwnd) {
    Window::Impl* impl = detail::LookupWindow(hwnd);
    return impl ? impl->owner : nullptr;
}

}  // namespace platform::ui
