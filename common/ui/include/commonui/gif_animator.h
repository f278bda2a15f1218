#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "commonui/gif_decoder.h"
#include "platform/ui/dc.h"
#include "platform/ui/image.h"
#include "platform/ui/window.h"

// Plays an animated GIF in a rectangle of any window, without a window of its
// own. Frames are decoded and composed on the animator's thread, one at a time
// as they are shown; each is handed to the UI thread, which draws it into the
// host window. The thread never touches a window.
class CGifAnimator {
public:
    enum State { kNeverPlayed = 0, kStopRequested = 1, kStopped = 2, kPlaying = 5 };

    CGifAnimator();
    ~CGifAnimator();
    CGifAnimator(const CGifAnimator&) = delete;
    CGifAnimator& operator=(const CGifAnimator&) = delete;

    // Stops a running animation first.
    bool LoadFile(const std::string& path);
    int GetWidth() const;
    int GetHeight() const;
    void SetStretch(bool hold);
    void SetPosition(int x, int y);
    // UI thread. Starts the drawing thread unless already playing.
    void Play(platform::ui::Window* host, const platform::ui::Rect& target);
    // Any thread: asks the drawing thread to end, waits for it and returns the
    // state before the call.
    int Stop();
    void Setup(platform::ui::Window* replayWindow, int x, int y, const std::string& path);
    void Replay();
    // A still picture beside the animation: loaded from a file (a local path;
    // web addresses are not fetched), drawn stretched into a rectangle, released.
    bool LoadPicturePath(const std::string& path);
    void RenderPicture(platform::ui::Dc& dc, const platform::ui::Rect& rect) const;
    void ReleasePicture();
    bool HasPicture() const { return !still_.IsNull(); }
    int GetState() const { return state_; }

    // Milliseconds a frame stays when its delay is 0.
    static constexpr int kDefaultDelayMs = 50;
    // How long a frame of the given delay (hundredths of a second) stays.
    static int FrameDelayMs(int delay) { return delay == 0 ? kDefaultDelayMs : delay * 10; }
    // Frames handed to the UI thread so far (for tests and the benchmark).
    int FramesShown() const { return framesShown_; }

private:
    void run(platform::ui::Hwnd host, platform::ui::Rect target, std::vector<std::uint32_t> background);

    mutable std::mutex mutex_;  // guards the decoder and the thread handle
    gif::Decoder decoder_;
    std::thread thread_;
    std::condition_variable wake_;
    std::mutex wakeMutex_;
    std::atomic<int> state_{kNeverPlayed};
    std::atomic<bool> hold_{false};
    std::atomic<int> framesShown_{0};
    int sourceX_ = 0, sourceY_ = 0;
    platform::ui::Window* replayWindow_ = nullptr;
    platform::ui::Image still_;
};
