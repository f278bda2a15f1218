#include "snapreader/selection.h"

#include <algorithm>

#include "platform/ui/messages.h"
#include "platform/ui/window.h"

namespace snapreader {

using platform::ui::Point;

namespace {

// The rectangle spanned by a and b, grown by 2 on each side; left and top included.
bool Near(Point p, Point a, Point b) {
    const int l = std::min(a.x, b.x) - 2, r = std::max(a.x, b.x) + 2;
    const int t = std::min(a.y, b.y) - 2, bo = std::max(a.y, b.y) + 2;
    return p.x >= l && p.x < r && p.y >= t && p.y < bo;
}

}  // namespace

Hit HitTestRegion(Point p, Point first, Point second, const Hit& held) {
    using namespace platform::ui;
    const Region g = RegionOf(first, second);
    const int L = g.left, T = g.top, R = g.right, B = g.bottom;
    struct Zone {
        Point a, b;
        int cursor, mode;
        Point anchor, moving;
    };
    const Zone zones[] = {
        {{L, T}, {L - 2, T - 2}, IDC_SIZENWSE, kMainDiagonal, {R, B}, {L, T}},
        {{L, B}, {L - 2, B + 2}, IDC_SIZENESW, kOtherDiagonal, {R, T}, {L, B}},
        {{R, T}, {R + 2, T - 2}, IDC_SIZENESW, kOtherDiagonal, {L, B}, {R, T}},
        {{R, B}, {R + 2, B + 2}, IDC_SIZENWSE, kMainDiagonal, {L, T}, {R, B}},
        {{L, T}, {R, T}, IDC_SIZENS, kTopBottomEdge, {R, B}, {L, T}},
        {{L, B}, {R, B}, IDC_SIZENS, kTopBottomEdge, {L, T}, {R, B}},
        {{L, T}, {L, B}, IDC_SIZEWE, kSideEdge, {R, T}, {L, B}},
        {{R, T}, {R, B}, IDC_SIZEWE, kSideEdge, {L, T}, {R, B}},
    };
    for (const Zone& z : zones)
        if (Near(p, z.a, z.b)) return {z.mode, z.cursor, z.anchor, z.moving};
    Hit h = held;
    const bool inside = p.x >= L && p.x < R && p.y >= T && p.y < B;
    h.mode = inside ? kInside : kOutside;
    h.cursor = inside ? IDC_SIZEALL : IDC_ARROW;
    return h;
}

void Selection::Start(int cxScreen, int cyScreen) {
    cx_ = cxScreen;
    cy_ = cyScreen;
    state_ = kCovered;
    hit_ = {};
}

bool Selection::Move(unsigned flags, Point p) {
    // A drag follows the mouse only while the left button alone is down.
    const bool leftOnly = flags == platform::ui::MK_LBUTTON;
    switch (state_) {
        case kDrawing:
            if (!leftOnly) return false;
            second_ = p;
            return true;
        case kFinished:
            hit_ = HitTestRegion(p, first_, second_, hit_);
            return false;
        case kMoving: {
            if (!leftOnly) return false;
            const Region g = region();
            const int dx = std::clamp(p.x - last_.x, -g.left, cx_ - g.right);
            const int dy = std::clamp(p.y - last_.y, -g.top, cy_ - g.bottom);
            first_ = {first_.x + dx, first_.y + dy};
            second_ = {second_.x + dx, second_.y + dy};
            last_ = p;
            return true;
        }
        case kResizing:
            if (!leftOnly) return false;
            if (hit_.mode == kSideEdge) second_.x = p.x;
            else if (hit_.mode == kTopBottomEdge) second_.y = p.y;
            else second_ = p;
            return true;
        default:
            return false;
    }
}

bool Selection::Press(Point p) {
    if (state_ == kCovered) {
        state_ = kDrawing;
        first_ = second_ = p;
    } else if (state_ == kFinished) {
        if (hit_.mode == kInside) {
            state_ = kMoving;
            last_ = p;
        } else if (hit_.mode != kOutside) {
            state_ = kResizing;
            first_ = hit_.anchor;
            second_ = hit_.moving;
        }
    }
    return true;
}

bool Selection::Release(Point p) {
    if (state_ == kDrawing) {
        second_ = p;
        state_ = kFinished;
    } else if (state_ == kResizing) {
        std::swap(first_, second_);
        state_ = kFinished;
    } else if (state_ == kMoving) {
        state_ = kFinished;
    }
    return state_ == kFinished;
}

bool Selection::InsideFinished(Point p) const {
    const Region g = region();
    return state_ == kFinished && p.x >= g.left && p.x < g.right && p.y >= g.top && p.y < g.bottom;
}

Point Selection::BarPlace(int barWidth) const {
    const Region g = region();
    return {g.right - barWidth + 5, g.bottom + 5};
}

void DimPixels(std::uint32_t* pixels, std::size_t count, std::uint8_t fourth) {
    // The factor as the single-precision value it was given in; a table keeps
    // every byte's product exact and the loop cheap.
    static const auto table = [] {
        std::uint32_t t[256];
        for (int v = 0; v < 256; ++v) t[v] = static_cast<std::uint32_t>(v * 0.686274528503418);
        return std::vector<std::uint32_t>(t, t + 256);
    }();
    const std::uint32_t alpha = std::uint32_t(fourth) << 24;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t c = pixels[i];
        pixels[i] = table[c & 0xFF] | table[(c >> 8) & 0xFF] << 8 | table[(c >> 16) & 0xFF] << 16 | alpha;
    }
}

}  // namespace snapreader
