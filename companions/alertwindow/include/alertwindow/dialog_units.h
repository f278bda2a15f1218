#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/dialog.h"

namespace alertwindow {

// 宋体 of a point size as a template's FONT line gives it (96 dots an inch).
inline platform::ui::LogFont SongTiPoints(int points) {
    platform::ui::LogFont f;
    f.lfHeight = -(points * 96 + 36) / 72;
    f.lfCharSet = 134;
    f.SetFaceName("宋体");
    return f;
}

// The window a template gives: its size in dialog units of its 宋体 font.
inline void SetTemplateInDialogUnits(platform::ui::Dialog& d, const std::string& caption, std::uint32_t style,
                                     int points, int width, int height) {
    d.SetTemplateFont(SongTiPoints(points));
    const platform::ui::Rect r = d.MapDialogRect({0, 0, width, height});
    d.SetTemplate(caption, style, platform::ui::Size{r.Width(), r.Height()});
}

}  // namespace alertwindow
