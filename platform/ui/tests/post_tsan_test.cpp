// What a worker posts reaches the UI thread whole, under ThreadSanitizer too:
// the worker hands nothing over beyond the posts themselves, and the pump
// takes the events before the loop has read its wake-up.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "platform/ui/app.h"
#include "platform/ui/window.h"

namespace ui = platform::ui;

namespace {

constexpr std::uint32_t kPosted = ui::WM_USER + 7;

class Receiver : public ui::Window {
public:
    std::string text;
    ui::WParam wParam = 0;

protected:
    ui::LResult WindowProc(const ui::Message& m) override {
        if (m.id != kPosted) return Window::WindowProc(m);
        text = m.text;
        wParam = m.wParam;
        return 0;
    }
};

TEST(PostHandover, AWorkersMessageAndWorkArriveWhole) {
    Receiver w;
    ASSERT_TRUE(w.Create("recv", ui::WS_POPUP, {0, 0, 40, 20}, nullptr));
    const ui::Hwnd h = w.GetSafeHwnd();
    const std::string text = std::string(40, 'x') + "订单号";
    std::string ran;
    bool postedOk = false;
    // Relaxed: the flag only says when to pump and carries nothing itself.
    std::atomic<bool> posted{false};
    std::thread worker([&] {
        postedOk = ui::PostTextMessage(h, kPosted, text, 7, 0);
        ui::RunOnUiThread([&ran, work = text + "由工作线程写"] { ran = work; });
        posted.store(true, std::memory_order_relaxed);
    });
    while (!posted.load(std::memory_order_relaxed)) std::this_thread::yield();
    ui::PumpMessages();
    EXPECT_EQ(w.text, text);
    EXPECT_EQ(w.wParam, 7u);
    EXPECT_EQ(ran, text + "由工作线程写");
    worker.join();
    EXPECT_TRUE(postedOk);
    w.DestroyWindow();
}

}  // namespace
