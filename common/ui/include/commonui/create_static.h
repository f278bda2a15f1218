#pragma once

#include <string>

#include "platform/ui/controls.h"

// A static text made at run time with its own font and colour. As a link
// (underlined, hand cursor) a click asks the main window to show the order
// whose number it shows (WM_HOST_SHOWORDER, the number copied into the
// message, lParam the static's parent) and then tells its dialog
// (WM_HOST_LINKUSED).
class CCreateStatic : public platform::ui::Static {
public:
    CCreateStatic();

    void SetTextColor(platform::ui::ColorRef color) { textColor_ = color; }
    platform::ui::ColorRef textColor() const { return textColor_; }
    void SetFontStyle(int height, bool link, int weight);
    // Creates the window; nonzero when it was made.
    int SetItemText(const std::string& text, const platform::ui::Rect& rect, platform::ui::Window* parent,
                    int id);
    void SetSiblingText(int id, const std::string& text);

    const platform::ui::LogFont& GetLogFont() const { return font_; }
    bool IsLink() const { return font_.lfUnderline != 0; }

protected:
    void OnPaint() override;
    bool OnSetCursor(platform::ui::Hwnd wnd, unsigned hit, unsigned msg) override;
    void OnLButtonDown(unsigned flags, platform::ui::Point pt) override;

private:
    platform::ui::ColorRef textColor_ = 0;
    platform::ui::LogFont font_;
    std::string text_;
};
