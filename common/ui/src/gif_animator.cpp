/*
 * Plays a GIF in a host window from a worker thread. Play copies the host's own drawing as
 * background and starts run, which decodes and composes one frame at a time, passes it to the UI
 * thread for drawing and sleeps for the frame's delay. Loading, starting and stopping are
 * serialized by mutex_, while wakeMutex_ and wake_ serve only to cut that sleep short. The still
 * picture is kept apart and takes no part in playing.
 */
#include "commonui/gif_animator.h"

#include <chrono>

#include "platform/ui/resources.h"
#include "platform/ui/app.h"
#include "platform/ui/dc.h"
#include "platform/ui/messages.h"

namespace ui = platform::ui;

CGifAnimator::CGifAnimator() = default;

CGifAnimator::~CGifAnimator() {
    // A std::thread that is still joinable when destroyed terminates the program, and run uses the
    // members until it ends.
    Stop();
}

bool CGifAnimator::LoadFile(const std::string& path) {
    // run reads decoder_ without taking mutex_, so the thread must be gone before a new file is
    // loaded. Stop locks mutex_ itself and therefore has to come before the lock below.
    Stop();
    std::lock_guard<std::mutex> lock(mutex_);
    if (decoder_.LoadFile(path.c_str())) return true;
    // An empty path means that no picture was asked for and is not reported.
    if (!path.empty()) ui::ReportMissingPicture(path);
    return false;
}

int CGifAnimator::GetWidth() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return decoder_.Width();
}

int CGifAnimator::GetHeight() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return decoder_.Height();
}

void CGifAnimator::SetStretch(bool hold) {
    hold_ = hold;
}

void CGifAnimator::SetPosition(int x, int y) {
    sourceX_ = x;
    sourceY_ = y;
}

void CGifAnimator::Play(ui::Window* host, const ui::Rect& target) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!host || !host->IsWindow() || !decoder_.IsLoaded() || state_ == kPlaying) return;
    // Assigning to a std::thread that is still joinable would terminate the program.
    if (thread_.joinable()) thread_.join();  // a thread that has ended by itself
    // What lies under a transparent first frame: the host's own drawing.
    const int w = decoder_.Width(), h = decoder_.Height();
    // Pixels that the host's picture does not cover stay 0, which is fully transparent.
    std::vector<std::uint32_t> background(std::size_t(w) * std::size_t(h), 0);
    ui::Image shot = host->PrintClient();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int sx = sourceX_ + x, sy = sourceY_ + y;
            if (sx < shot.GetWidth() && sy < shot.GetHeight())
                background[std::size_t(y * w + x)] = shot.GetArgb(sx, sy);
        }
    decoder_.Rewind();
    state_ = kPlaying;
    try {
        thread_ = std::thread(&CGifAnimator::run, this, host->GetSafeHwnd(), target, std::move(background));
    } catch (...) {
        state_ = kStopped;  // no thread: nothing to wait for later
    }
}

int CGifAnimator::Stop() {
    std::lock_guard<std::mutex> lock(mutex_);
    int previous = state_;
    if (previous == kPlaying) {
        {
            // Changing the state under wakeMutex_ keeps it from falling between run's test and its
            // sleep; the wake-up would then be lost and the stop would wait out the whole delay.
            std::lock_guard<std::mutex> w(wakeMutex_);
            state_ = kStopRequested;
        }
        wake_.notify_all();
    }
    // This joins with mutex_ held, so run must never take that mutex.
    if (thread_.joinable()) thread_.join();
    return previous;
}

void CGifAnimator::Setup(ui::Window* replayWindow, int x, int y, const std::string& path) {
    LoadFile(path);
    SetPosition(x, y);
    replayWindow_ = replayWindow;
}

void CGifAnimator::Replay() {
    SetStretch(true);
    // The size getters lock and release mutex_ before Play is entered, which locks it again. With
    // the position 10, 20 and a GIF of 32 by 32, the target runs to 42, 52.
    Play(replayWindow_, ui::Rect{sourceX_, sourceY_, sourceX_ + GetWidth(), sourceY_ + GetHeight()});
    SetStretch(false);
}

void CGifAnimator::run(ui::Hwnd host, ui::Rect target, std::vector<std::uint32_t> background) {
    gif::Composer composer;
    composer.Reset(decoder_.Width(), decoder_.Height(), std::move(background));
    ui::Image shown;
    bool holdPrevious = false;
    while (state_ != kStopRequested) {
        auto start = std::chrono::steady_clock::now();
        // The first pass decodes even when hold is on, since there is nothing to show yet.
        if (!holdPrevious || shown.IsNull()) {
            // Without a new frame the composer is left as it is, and the same picture is shown for
            // another delay.
            if (auto frame = decoder_.NextFrame()) composer.Apply(*frame);
            shown = ui::Image::FromArgb(composer.Width(), composer.Height(), composer.Pixels().data());
        }
        // Drawing belongs to the UI thread; a host that has gone meanwhile is skipped.
        ++framesShown_;
        ui::RunOnUiThread([host, target, img = shown] {
            if (ui::Window* w = ui::FromHandle(host)) {
                ui::ClientDc dc(w);
                dc.DrawImage(img, target);
            }
        });
        int delay = decoder_.CurrentControl().delay;
        // The deadline counts from the start of the pass, so the time spent decoding is part of
        // the delay and not added to it.
        auto until = start + std::chrono::milliseconds(FrameDelayMs(delay));
        std::unique_lock<std::mutex> lock(wakeMutex_);
        wake_.wait_until(lock, until, [this] { return state_ == kStopRequested; });
        holdPrevious = hold_;
    }
    state_ = kStopped;
}

bool CGifAnimator::LoadPicturePath(const std::string& path) {
    still_ = ui::Image();
    return still_.Load(path);
}

void CGifAnimator::RenderPicture(ui::Dc& dc, const ui::Rect& rect) const {
    if (!still_.IsNull()) dc.DrawImage(still_, rect);
}

void CGifAnimator::ReleasePicture() {
    still_.Destroy();
}
