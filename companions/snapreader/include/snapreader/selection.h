#pragma once

// The selection mode over the frozen screen without windows: its states, the
// zones under the mouse, moving and resizing, and where the bar goes.

#include <cstdint>
#include <vector>

#include "platform/ui/types.h"
#include "snapreader/snap_settings.h"

namespace snapreader {

enum SelectionState { kShown = 0, kCovered = 1, kDrawing = 2, kFinished = 3, kMoving = 4, kResizing = 5 };
enum HitMode { kOutside = 0, kSideEdge = 1, kTopBottomEdge = 2, kMainDiagonal = 3, kOtherDiagonal = 4, kInside = 5 };

struct Hit {
    int mode = kOutside;
    int cursor = 0;  // IDC_* of the zone
    platform::ui::Point anchor, moving;
};
// The zone of `p` over the rectangle of the two corners; `held` keeps the
// previous anchor and moving corner for the zones without one.
Hit HitTestRegion(platform::ui::Point p, platform::ui::Point first, platform::ui::Point second, const Hit& held);

class Selection {
public:
    void Start(int cxScreen, int cyScreen);
    void Cancel() { state_ = kShown; }
    // The mouse handlers with the MK_* flags; true when the picture changes.
    bool Move(unsigned flags, platform::ui::Point p);
    bool Press(platform::ui::Point p);
    // True when the bar is to be shown (the state is kFinished afterwards).
    bool Release(platform::ui::Point p);
    // Whether a double click or the menu at `p` may act on the rectangle.
    bool InsideFinished(platform::ui::Point p) const;

    int state() const { return state_; }
    const Hit& hit() const { return hit_; }
    platform::ui::Point first() const { return first_; }
    platform::ui::Point second() const { return second_; }
    Region region() const { return RegionOf(first_, second_); }
    // The bar's top-left corner below the rectangle's bottom-right corner.
    platform::ui::Point BarPlace(int barWidth) const;

private:
    int state_ = kShown;
    Hit hit_;
    platform::ui::Point first_, second_, last_;
    int cx_ = 0, cy_ = 0;
};

// The dimmed copy of 32-bit pixels 0xAARRGGBB: each colour × 0.686274528503418,
// truncated; the fourth byte `fourth` (the system ignored it; the toolkit's
// opaque surfaces want 0xFF there).
void DimPixels(std::uint32_t* pixels, std::size_t count, std::uint8_t fourth = 0);

}  // namespace snapreader
