#include "mainwnd/notifier_manager.h"

#include <chrono>
#include <filesystem>
#include <vector>

#include "base/daily_log.h"
#include "base/plugin_abi.h"
#include "platform/process.h"
#include "platform/ui/messages.h"
#include "platform/ui/window.h"

using namespace std::chrono_literals;

namespace {
// A hung alertwindow blocks only the heartbeat, and only this long, so a
// rebind or the exit can still join the thread.
constexpr auto kHeartbeatAnswerWait = 2000ms;
constexpr std::size_t kCopyDataRecord = 200;
}  // namespace

NotifierManager::NotifierManager(Options options) : options_(std::move(options)) {}

NotifierManager::~NotifierManager() {
    Stop();
}

bool NotifierManager::Current(unsigned generation) const {
    return !stopped_ && generation == generation_;
}

bool NotifierManager::Pause(unsigned generation, int ms) {
    std::unique_lock lock(mutex_);
    wake_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return !Current(generation); });
    return Current(generation);
}

void NotifierManager::Start() {
    Stop();
    unsigned generation = 0;
    {
        std::lock_guard lock(mutex_);
        generation = ++generation_;
        stopped_ = false;
        running_ = false;
        companion_ = 0;
        pid_ = 0;
    }
    runner_ = platform::JoiningThread([this, generation](const platform::StopFlag&) { RunCompanion(generation); });
    heartbeat_ = platform::JoiningThread([this, generation](const platform::StopFlag&) { Heartbeat(generation); });
}

void NotifierManager::Stop() {
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
        running_ = false;
    }
    wake_.notify_all();
    if (runner_.joinable()) runner_.Join();
    if (heartbeat_.joinable()) heartbeat_.Join();
}

void NotifierManager::RunCompanion(unsigned generation) {
    const std::string path = options_.programDir + "alertwindow";
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        WriteLog("pop文件", (path + "pop文件不存在！！！").c_str());
        std::lock_guard lock(mutex_);
        if (Current(generation)) companion_ = 0;
        return;
    }
    platform::Process program;
    const platform::ProcessError started = program.Start(path, {std::to_string(options_.mainWnd)},
                                                         options_.programDir, platform::ui::SW_HIDE);
    if (started != platform::ProcessError::Ok) {
        WriteLog("启动pop文件失败,错误码是:", std::to_string(int(started)).c_str());
        std::lock_guard lock(mutex_);
        if (Current(generation)) companion_ = 0;
        return;
    }
    {
        std::lock_guard lock(mutex_);
        if (!Current(generation)) return;  // left running; it ends on its own without heartbeats
        pid_ = program.pid();
    }
    if (!Pause(generation, options_.startPauseMs)) return;
    // Waits for the end in steps, so a rebind or the exit need not wait for it.
    while (program.Wait(100ms) == platform::ProcessError::Timeout)
        if (!Pause(generation, 0)) return;
    std::lock_guard lock(mutex_);
    if (Current(generation)) {
        companion_ = 0;
        pid_ = 0;
    }
}

void NotifierManager::Heartbeat(unsigned generation) {
    {
        std::lock_guard lock(mutex_);
        if (!Current(generation)) return;
        running_ = true;
    }
    for (;;) {
        const Hwnd target = companion();
        if (target) {
            (void)platform::ui::SendMessageTimeout(target, WM_NOTIFIER, 1000, 1000, kHeartbeatAnswerWait);
            std::lock_guard lock(mutex_);
            ++heartbeats_;
        }
        if (!Pause(generation, options_.heartbeatMs)) return;
    }
}

void NotifierManager::Post(std::uint32_t wParam, std::int64_t lParam) {
    if (const Hwnd target = companion())
        platform::ui::PostMessage(target, WM_NOTIFIER, platform::ui::WParam(wParam), platform::ui::LParam(lParam));
}

void NotifierManager::SendCopyData(std::uintptr_t kind, const std::string& text) {
    const Hwnd target = companion();
    if (!target) return;
    std::vector<std::uint8_t> record(text.begin(), text.begin() + std::ptrdiff_t(std::min(text.size(), kCopyDataRecord - 1)));
    record.push_back(0);
    (void)platform::ui::SendCopyData(target, options_.mainWnd, kind, record);
}

bool NotifierManager::AcceptHandshake(Hwnd companion, std::uint32_t senderPid) {
    std::lock_guard lock(mutex_);
    if (stopped_ || pid_ <= 0 || senderPid != std::uint32_t(pid_) ||
        platform::ui::ProcessOfWindow(companion) != std::uint32_t(pid_))
        return false;
    companion_ = companion;
    return true;
}

NotifierManager::Hwnd NotifierManager::companion() const {
    std::lock_guard lock(mutex_);
    return companion_;
}

int NotifierManager::startedPid() const {
    std::lock_guard lock(mutex_);
    return pid_;
}

bool NotifierManager::running() const {
    std::lock_guard lock(mutex_);
    return running_;
}

int NotifierManager::heartbeatsSent() const {
    std::lock_guard lock(mutex_);
    return heartbeats_;
}
