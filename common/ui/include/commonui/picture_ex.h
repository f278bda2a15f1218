#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/image.h"
#include "platform/ui/resources.h"

// A static that shows a picture from a file, memory or a resource; an animated
// GIF is cut into one GIF per frame and played from a thread of its own. The
// thread only keeps time: every frame is drawn by the UI thread.
class CPictureEx : public platform::ui::Static {
public:
    struct Frame {
        platform::ui::Image picture;
        int width = 0, height = 0, left = 0, top = 0;
        int delay = -1;  // hundredths of a second, -1 without a graphic control block
        int disposal = 0;
    };

    CPictureEx();
    ~CPictureEx() override;

    // Nonzero on success; each first unloads what is held.
    int Load(const void* data, std::size_t size);
    int Load(const std::string& path);
    int Load(platform::ui::ResourceKind kind, int id);
    // Shows a still picture (nonzero) or starts the animation (0).
    int Draw();
    void Stop();
    void UnLoad();

    void SetBkColor(platform::ui::ColorRef color);
    platform::ui::ColorRef GetBkColor() const;
    platform::ui::Size GetSize() const { return {width_, height_}; }
    bool IsGIF() const { return isGif_; }
    bool IsPlaying() const { return playing_; }
    bool IsAnimatedGIF() const { return isGif_ && frames_.size() > 1; }
    int GetFrameCount() const { return IsAnimatedGIF() ? int(frames_.size()) : 0; }
    int GetCurrentFrame() const { return current_; }
    void SetPaintRect(const platform::ui::Rect& r) { paintRect_ = r; }
    platform::ui::Rect GetPaintRect() const { return paintRect_; }

    // How long a frame stays: its delay, or 100 ms for delays of 4 and less.
    static int FrameWaitMs(int delay) { return delay <= 4 ? 100 : delay * 10; }

protected:
    void OnPaint() override;
    void OnDestroy() override;

private:
    struct Surface;
    bool prepareSurface(int width, int height);
    void run(int generation);

    std::shared_ptr<Surface> surface_;
    std::vector<Frame> frames_;
    platform::ui::Image still_;
    int width_ = 0, height_ = 0;
    bool isGif_ = false;
    platform::ui::Rect paintRect_;
    std::atomic<bool> playing_{false};
    std::atomic<bool> exit_{false};
    std::atomic<int> current_{0};
    std::mutex waitMutex_;
    std::condition_variable exitEvent_;
    std::thread thread_;
};
