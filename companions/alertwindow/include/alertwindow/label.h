#pragma once

#include <string>

#include "platform/ui/controls.h"
#include "platform/ui/gdi.h"
#include "platform/ui/window.h"

// A plain coloured static text of the notice windows: colour, font height and
// weight, a link (clicks go to the parent as STN_CLICKED) with its cursor, and
// a text and a window its owner keeps with it (the list rows keep the notice
// Id and the page that handles the click).
class CLabel : public platform::ui::Static {
public:
    CLabel();

    void SetText(const std::string& text);
    void SetTextColor(platform::ui::ColorRef color);
    void SetFontSize(int height);
    void SetFontBold(bool bold);
    void SetLink(bool link);
    void SetLinkCursor(platform::ui::HCursor cursor);
    void SetDataText(const std::string& text) { data_ = text; }
    const std::string& GetDataText() const { return data_; }
    void SetOwnerWindow(platform::ui::Window* owner) { owner_ = owner; }
    platform::ui::Window* OwnerWindow() const { return owner_; }

    platform::ui::ColorRef TextColor() const { return color_; }
    const platform::ui::LogFont& LabelFont() const { return font_; }
    bool IsLink() const { return link_; }
    platform::ui::HCursor LinkCursor() const { return cursor_; }
    const platform::ui::Brush& BackgroundBrush() const { return background_; }

protected:
    int OnCreate() override;
    void OnPaint() override;
    bool OnSetCursor(platform::ui::Hwnd wnd, unsigned hit, unsigned msg) override;

private:
    void Changed();
    platform::ui::ColorRef color_;
    platform::ui::LogFont font_;
    platform::ui::Brush background_{platform::ui::GetSysColor(platform::ui::COLOR_BTNFACE)};
    bool link_ = true;
    platform::ui::HCursor cursor_ = 0;
    std::string data_;
    platform::ui::Window* owner_ = nullptr;
};
