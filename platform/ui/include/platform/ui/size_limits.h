#pragma once

#include "platform/ui/messages.h"
#include "platform/ui/types.h"

namespace platform::ui {

// WM_SIZING's answer for a window that keeps a least size while an edge is
// dragged: the dragged side moves back (the left or top one for the edges
// that drag it, the right or bottom one for the others).
inline void KeepLeastTrackSize(unsigned edge, Rect& r, int minWidth, int minHeight) {
    if (r.Width() < minWidth) {
        if (edge == WMSZ_LEFT || edge == WMSZ_TOPLEFT || edge == WMSZ_BOTTOMLEFT) r.left = r.right - minWidth;
        else r.right = r.left + minWidth;
    }
    if (r.Height() < minHeight) {
        if (edge == WMSZ_TOP || edge == WMSZ_TOPLEFT || edge == WMSZ_TOPRIGHT) r.top = r.bottom - minHeight;
        else r.bottom = r.top + minHeight;
    }
}

}  // namespace platform::ui
