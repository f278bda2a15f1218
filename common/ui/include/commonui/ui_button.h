#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/ui/controls.h"
#include "platform/ui/dc.h"
#include "platform/ui/image.h"

// The owner-drawn push button of every window: seven drawing styles, a caption
// that follows the state, hover, focus and latch, and a function code that a
// press posts to the owner's window (WM_HOST_OPENFUNCTION).
class CUIButton : public platform::ui::Button {
public:
    using ColorRef = platform::ui::ColorRef;
    using Hwnd = platform::ui::Hwnd;

    enum State { kNormal = 0, kHover = 1, kDown = 2, kDisabled = 3 };

    CUIButton();
    ~CUIButton() override;

    // Creates the button window; BS_OWNERDRAW is added.
    bool Create(const std::string& caption, std::uint32_t style, const platform::ui::Rect& rect,
                platform::ui::Window* parent, int id);

    void SetBitmaps(int normalId, int hoverId, int downId, int disabledId, bool latch);
    void SetBitmaps(platform::ui::Image normal, platform::ui::Image hover, platform::ui::Image down,
                    platform::ui::Image disabled, bool latch);
    void SetColorStyle(ColorRef normal, ColorRef hover, ColorRef down, ColorRef disabled, bool latch);
    void SetFillColors(ColorRef normal, ColorRef hover, ColorRef down, ColorRef disabled);
    void SetImageResources(int normalId, int hoverId, int downId, int disabledId, bool latch);
    void SetImages(const std::string& normal, const std::string& hover, const std::string& down,
                   const std::string& disabled, bool latch, bool restricted);
    void SetImageStrip(const std::string& path, bool latch, bool restricted);
    void SetCaption(const std::string& text, int captionOffset);
    void SetTextColor(ColorRef color);
    void SetTextColors(ColorRef normal, ColorRef hover, ColorRef down, ColorRef disabled);
    void SetFontHeight(int height);
    void SetBold(bool bold);
    void SetFontName(const std::string& face);
    void SetTextStyle(bool bold, bool underline, int cursorResourceId, ColorRef normal, ColorRef hover,
                      ColorRef down, ColorRef disabled);
    void SetUnderline(bool underline);
    void SetCursorId(int systemCursorId);
    void SetCursors(platform::ui::HCursor cursor, platform::ui::HCursor pressedCursor);
    void SetSelected(bool selected);
    void SetNotify(bool focusFrame, platform::ui::Window* parent);
    void SetHoverCompanion(int companionId, bool companion, int mode);
    void SetRoundRgn();
    void SetToolTip(const std::string& text);
    void RedrawWithParent();

    // The image hook of style 4; this program has no "png" resources, so it
    // gives none and a style-4 button draws its caption only.
    virtual platform::ui::Image LoadPngResource(int id, const char* type);

    int GetDrawnState() const { return drawnState_; }
    bool IsSelected() const { return selected_; }
    bool IsHover() const { return hover_; }
    const platform::ui::LogFont& GetLogFont() const { return font_; }
    const std::string& GetCaption() const { return caption_; }
    int GetDrawStyle() const { return m_nStyle; }

    // Set by the owner.
    Hwnd m_hNotifyWnd = 0;
    std::string m_strFunctionCode;
    platform::ui::HCursor m_hCursor = 0;
    bool m_bPressed = false;
    int m_nCaptionX = -1;  // style 3: the caption's left x; negative centres it
    bool m_bLowerCaption = false;
    int m_nStyle = 0;  // drawing style 0 to 6; styles 2 and 3 are assigned directly

protected:
    int OnCreate() override;
    bool OnEraseBkgnd(platform::ui::Dc&) override { return true; }
    bool OnSetCursor(Hwnd, unsigned, unsigned) override;
    void OnMouseMove(unsigned flags, platform::ui::Point pt) override;
    void OnMouseLeave() override;
    void OnLButtonDown(unsigned flags, platform::ui::Point pt) override;
    void OnLButtonUp(unsigned flags, platform::ui::Point pt) override;
    void OnSetFocus(Hwnd old) override;
    void OnKillFocus(Hwnd next) override;
    void DrawItem(const platform::ui::DrawItemStruct& item) override;

private:
    void drawCentred(platform::ui::Dc& dc, const platform::ui::Rect& r);
    void drawImageCaption(platform::ui::Dc& dc, const platform::ui::Rect& r);
    void companionStep();
    void drawFocusFrame(platform::ui::Dc& dc, const platform::ui::Rect& r);

    std::array<platform::ui::Image, 4> bitmaps_;
    std::array<platform::ui::Image, 4> pngImages_;
    platform::ui::Image strip_;
    std::array<std::string, 4> imagePaths_;
    std::string stripPath_;
    int drawnState_ = -1;
    std::string caption_;
    std::string toolTip_;
    platform::ui::LogFont font_;
    std::string faceName_;
    int captionOffset_ = 0;
    bool latch_ = false;
    bool selected_ = false;
    bool imagesReady_ = false;
    bool hover_ = false;
    bool hasFocus_ = false;
    bool focusFrame_ = false;
    std::array<ColorRef, 4> fill_{};
    std::array<ColorRef, 4> text_;
    platform::ui::Window* parent_ = nullptr;
    bool companion_ = false;
    int companionId_ = 0;
    int companionMode_ = 0;
    platform::ui::HCursor pressedCursor_ = 0;
    bool restricted_ = false;
};

// Whether a restricted button may open a function: the codes every user has.
bool IsCodeAllowedWhenRestricted(const std::string& code);
