#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/dialog.h"

namespace alertwindow {

// 宋体 of a point size as a template's FONT line gives it.
inline platform::ui::LogFont SongTiPoints(int points) {
    return platform::ui::TemplateFont("宋体", points);
}

// The window a template gives: its size in dialog units of its 宋体 font.
inline void SetTemplateInDialogUnits(platform::ui::Dialog& d, const std::string& caption, std::uint32_t style,
                                     int points, int width, int height) {
    d.SetTemplateFont(SongTiPoints(points));
    const platform::ui::Rect r = d.MapDialogRect({0, 0, width, height});
    d.SetTemplate(caption, style, platform::ui::Size{r.Width(), r.Height()});
}

}  // namespace alertwindow
