#pragma once

#include <atomic>
#include <string>

#include "commonui/gif_animator.h"
#include "platform/ui/dialog.h"

// The small captionless wait window, centred on the screen, that plays a GIF
// while a worker does a slow job. The worker ends it with EndWait, which works
// also when the job is done before the window exists.
class CWaitfordlg : public platform::ui::Dialog {
public:
    explicit CWaitfordlg(platform::ui::Window* parent = nullptr);
    ~CWaitfordlg() override;

    void SetGifPath(const std::string& path) { m_strGifPath = path; }
    // Any thread: stops the animation and waits for its thread.
    void StopAnimation();
    // Any thread: the job is done. Stops the animation and closes the dialog,
    // now or as soon as it is shown.
    void EndWait();

    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    const CGifAnimator& Animator() const { return animator_; }

    std::string m_strGifPath;

protected:
    bool OnInitDialog() override;
    void OnShowWindow(bool show, unsigned status) override;
    void OnPaint() override;
    void OnDestroy() override;

private:
    CGifAnimator animator_;
    int width_ = 274;
    int height_ = 56;
    std::atomic<bool> done_{false};
    std::atomic<platform::ui::Hwnd> hwnd_{0};
};
