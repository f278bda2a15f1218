#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/ui/controls.h"

// A static that shows an image file and posts its function code to its parent
// when clicked (WM_HOST_PICTURECLICK, the code copied into the message).
class CUIPicture : public platform::ui::Static {
public:
    CUIPicture();

    bool Create(const std::string& text, std::uint32_t style, const platform::ui::Rect& rect,
                platform::ui::Window* parent, int id);

    void SetImage(const std::string& path, bool stretch, bool premultiply);
    void SetCursorId(int cursorResourceId);
    void AddTipText(int controlId, const std::string& text);
    // Draws the tip of the parent's child control under `pt` (parent client
    // coordinates) on the picture.
    void DrawTipAt(platform::ui::Point pt);

    // The pieces a tip is drawn in: at most 50 bytes each, never splitting a
    // double-byte character.
    static std::vector<std::string> SplitTip(const std::string& text);

    std::string m_strFunctionCode;

protected:
    void OnPaint() override;
    void OnLButtonDown(unsigned flags, platform::ui::Point pt) override;
    bool OnSetCursor(platform::ui::Hwnd wnd, unsigned hit, unsigned msg) override;

private:
    std::vector<std::pair<int, std::string>> tips_;
    std::string imagePath_;
    bool stretch_ = false;
    bool imageSet_ = false;
    bool premultiply_ = false;
    platform::ui::HCursor cursor_ = 0;
};
