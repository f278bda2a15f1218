#include "sim/fake_notice_host.h"

#include <algorithm>
#include <thread>

#include "base/plugin_abi.h"
#include "platform/ui/app.h"
#include "platform/ui/dialog.h"
#include "platform/ui/messages.h"

namespace sim {

using namespace platform::ui;

struct FakeNoticeHost::Window : Dialog {
    explicit Window(FakeNoticeHost& host) : Dialog(nullptr), host_(host) {
        SetTemplate("fake notice host", WS_POPUP, Size{10, 10});
    }
    LResult WindowProc(const Message& msg) override {
        if (msg.id == WM_NOTIFIER) {
            host_.Record({std::uint32_t(msg.wParam), std::int64_t(msg.lParam), msg.senderPid});
            return 0;
        }
        return Dialog::WindowProc(msg);
    }
    FakeNoticeHost& host_;
};

FakeNoticeHost::FakeNoticeHost() : window_(std::make_unique<Window>(*this)) {
    InitUi();
    window_->CreateModeless();
}

FakeNoticeHost::~FakeNoticeHost() {
    if (process_.pid() > 0 && process_.Running()) {
        process_.Kill();
        (void)process_.Wait(std::chrono::seconds(5));
    }
    window_->DestroyWindow();
}

FakeNoticeHost::Hwnd FakeNoticeHost::hwnd() const {
    return window_->GetSafeHwnd();
}

platform::ProcessError FakeNoticeHost::Start(const std::filesystem::path& program, const std::string* argument) {
    const std::string arg = argument ? *argument : std::to_string(hwnd());
    return process_.Start(program, {arg}, program.parent_path(), SW_HIDE);
}

void FakeNoticeHost::Record(const Received& r) {
    std::lock_guard lock(mutex_);
    received_.push_back(r);
    if (r.wParam == 300) companion_ = Hwnd(r.lParam);
}

void FakeNoticeHost::Command(std::uint32_t wParam, std::int64_t lParam) {
    PostMessage(companion(), WM_NOTIFIER, WParam(wParam), LParam(lParam));
}

void FakeNoticeHost::SendText(std::uintptr_t kind, const std::string& text) {
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    bytes.push_back(0);
    (void)SendCopyData(companion(), hwnd(), kind, bytes);
}

FakeNoticeHost::Hwnd FakeNoticeHost::companion() const {
    std::lock_guard lock(mutex_);
    return companion_;
}

std::vector<FakeNoticeHost::Received> FakeNoticeHost::received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

std::size_t FakeNoticeHost::Count(std::uint32_t wParam) const {
    std::lock_guard lock(mutex_);
    return std::size_t(std::count_if(received_.begin(), received_.end(),
                                     [&](const Received& r) { return r.wParam == wParam; }));
}

bool FakeNoticeHost::PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    return PumpMessagesUntil(done, limit);
}

bool FakeNoticeHost::WaitExit(std::chrono::milliseconds limit) {
    return PumpMessagesUntil([&] { return !process_.Running(); }, limit);
}

}  // namespace sim
