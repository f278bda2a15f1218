#pragma once

#include <string>

#include "platform/ui/controls.h"
#include "platform/ui/types.h"

// A static text that can also be a check box (mode 1) or a radio button
// (mode 2) and draws one part of its caption (by default a "*") in a second
// colour.
class CUILabel : public platform::ui::Static {
public:
    using ColorRef = platform::ui::ColorRef;

    CUILabel();

    // Creates the label window; SS_NOTIFY is added.
    bool Create(const std::string& caption, std::uint32_t style, const platform::ui::Rect& rect,
                platform::ui::Window* parent, int id);

    void SetLabelText(const std::string& caption, const std::string& secondText);
    void SetCaption(const std::string& highlight, ColorRef highlightColor);
    void SetTextColor(ColorRef color);
    void SetFontHeight(int height);
    void SetBold(bool bold);
    void SetUnderline(bool underline);
    void SetFontName(const std::string& face);
    void SetTextStyle(int height, bool bold, const std::string& face, ColorRef color);
    void SetCheck(bool ticked);
    void SetCursorId(int cursorResourceId);
    void SetPaintNotify(platform::ui::Hwnd wnd);
    std::string GetCaption() const { return caption_; }

    bool IsTicked() const { return ticked_; }
    bool WasClicked() const { return clicked_; }
    const platform::ui::LogFont& GetLogFont() const { return font_; }

    int m_nMode = 0;  // 0 text, 1 check box, 2 radio button

protected:
    int OnCreate() override;
    void OnPaint() override;
    void OnLButtonDown(unsigned flags, platform::ui::Point pt) override;
    void OnLButtonDblClk(unsigned, platform::ui::Point) override {}
    bool OnSetCursor(platform::ui::Hwnd wnd, unsigned hit, unsigned msg) override;

private:
    bool ticked_ = false;
    bool clicked_ = false;
    platform::ui::Hwnd paintNotify_ = 0;
    platform::ui::LogFont font_;
    std::string caption_;
    std::string highlight_ = "*";
    std::string secondText_;
    std::string faceName_ = "宋体";
    ColorRef textColor_ = 0;
    ColorRef highlightColor_ = platform::ui::Rgb(218, 0, 0);
    platform::ui::HCursor cursor_ = 0;
};
