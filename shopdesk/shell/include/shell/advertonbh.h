#pragma once

#include <array>
#include <string>

#include "commonui/ui_button.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/dib.h"

// The introduction after the first sign-in: three full-window pictures with a
// cross-fade, next and previous buttons and a close button. It deletes
// flags.ini when it closes, so it shows once until the file is placed again.
class CAdverToNbh : public platform::ui::Dialog {
public:
    static constexpr int kTemplateId = 107;
    static constexpr int kWidth = 877;
    static constexpr int kHeight = 599;
    static constexpr int kPictureCount = 3;
    static constexpr std::uintptr_t kFadeTimer = 100;
    static constexpr unsigned kFadeTickMs = 20;
    enum ControlId { kPicture = 1081, kNext = 1089, kPrevious = 1090, kCloseButton = 1091 };

    CAdverToNbh();
    ~CAdverToNbh() override;

    // 1: shown by start-up (navigation), the only mode in which it is shown.
    int m_nStartMode = 0;

    int CurrentPicture() const { return m_nCurrent; }
    int FadeWeight() const { return m_nWeight; }
    const platform::ui::Dib24& DisplayBuffer() const { return m_display; }
    const platform::ui::Dib24& PictureBuffer(int i) const { return m_pictures[std::size_t(i)]; }
    // One tick of the fade timer.
    void FadeTick();

protected:
    bool OnInitDialog() override;
    void OnShowWindow(bool show, unsigned status) override;
    void OnPaint() override;
    bool OnEraseBkgnd(platform::ui::Dc& dc) override;
    void OnTimer(std::uintptr_t id) override;
    void OnDestroy() override;
    bool OnCommand(unsigned id, unsigned code, platform::ui::Hwnd control) override;

private:
    void StartFade();

    platform::ui::Static m_picture;
    CUIButton m_btnNext;
    CUIButton m_btnPrevious;
    CUIButton m_btnClose;
    std::array<platform::ui::Dib24, kPictureCount> m_pictures;
    platform::ui::Dib24 m_display;
    platform::ui::Dib24 m_from;
    int m_nCurrent = 0;
    int m_nWeight = 0;
    platform::ui::Rect m_rcPicture;
};
