#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/ui/messages.h"
#include "platform/ui/window.h"
#include "snapreader/selection.h"

using namespace snapreader;
using platform::ui::MK_LBUTTON;
using platform::ui::Point;

namespace {
// A finished rectangle (100, 100)-(200, 150) on a 800 x 600 screen.
Selection Finished() {
    Selection s;
    s.Start(800, 600);
    s.Press({200, 150});
    s.Move(MK_LBUTTON, {100, 100});
    EXPECT_TRUE(s.Release({100, 100}));
    return s;
}
}  // namespace

TEST(Selection, HitZonesAtTheirBoundaryPixels) {
    using namespace platform::ui;
    struct Case { Point p; int mode, cursor; Point anchor, moving; } cases[] = {
        // A corner spans 2 pixels outwards and grows by 2 more: 96 is in, 95 out.
        {{96, 96}, kMainDiagonal, IDC_SIZENWSE, {200, 150}, {100, 100}},
        {{95, 100}, kOutside, IDC_ARROW, {}, {}},
        {{101, 101}, kMainDiagonal, IDC_SIZENWSE, {200, 150}, {100, 100}},
        {{102, 102}, kInside, IDC_SIZEALL, {}, {}},  // the grown corner ends before 102
        {{98, 151}, kOtherDiagonal, IDC_SIZENESW, {200, 100}, {100, 150}},
        {{201, 98}, kOtherDiagonal, IDC_SIZENESW, {100, 150}, {200, 100}},
        {{201, 151}, kMainDiagonal, IDC_SIZENWSE, {100, 100}, {200, 150}},
        {{203, 153}, kMainDiagonal, IDC_SIZENWSE, {100, 100}, {200, 150}},
        {{204, 151}, kOutside, IDC_ARROW, {}, {}},  // right side excluded
        {{150, 98}, kTopBottomEdge, IDC_SIZENS, {200, 150}, {100, 100}},
        {{150, 151}, kTopBottomEdge, IDC_SIZENS, {100, 100}, {200, 150}},
        {{150, 152}, kOutside, IDC_ARROW, {}, {}},
        {{98, 125}, kSideEdge, IDC_SIZEWE, {200, 100}, {100, 150}},
        {{201, 125}, kSideEdge, IDC_SIZEWE, {100, 100}, {200, 150}},
        {{150, 125}, kInside, IDC_SIZEALL, {}, {}},
    };
    for (const Case& c : cases) {
        const Hit h = HitTestRegion(c.p, {200, 150}, {100, 100}, Hit{});
        EXPECT_EQ(h.mode, c.mode) << c.p.x << "," << c.p.y;
        EXPECT_EQ(h.cursor, c.cursor) << c.p.x << "," << c.p.y;
        EXPECT_EQ(h.anchor, c.anchor) << c.p.x << "," << c.p.y;
        EXPECT_EQ(h.moving, c.moving) << c.p.x << "," << c.p.y;
    }
}

TEST(Selection, StateTable) {
    Selection s;
    EXPECT_EQ(s.state(), kShown);
    s.Start(800, 600);
    EXPECT_EQ(s.state(), kCovered);
    EXPECT_FALSE(s.Release({5, 5}));  // no press yet
    EXPECT_EQ(s.state(), kCovered);
    s.Press({5, 5});
    EXPECT_EQ(s.state(), kDrawing);
    EXPECT_TRUE(s.Release({5, 5}));  // a click without a drag: an empty rectangle, the bar shown
    EXPECT_EQ(s.state(), kFinished);

    s = Finished();
    s.Move(0, {500, 500});
    s.Press({500, 500});  // outside: no change
    EXPECT_EQ(s.state(), kFinished);
    s.Move(0, {150, 125});
    s.Press({150, 125});
    EXPECT_EQ(s.state(), kMoving);
    EXPECT_TRUE(s.Release({150, 125}));
    s.Move(0, {201, 125});
    s.Press({201, 125});
    EXPECT_EQ(s.state(), kResizing);
    EXPECT_TRUE(s.Release({201, 125}));
    EXPECT_EQ(s.state(), kFinished);
    EXPECT_TRUE(s.InsideFinished({150, 125}));
    EXPECT_FALSE(s.InsideFinished({200, 125}));
    s.Cancel();
    EXPECT_EQ(s.state(), kShown);
    EXPECT_FALSE(s.InsideFinished({150, 125}));
}

TEST(Selection, ShiftOrCtrlStopsTheDrag) {
    using namespace platform::ui;
    Selection s;
    s.Start(800, 600);
    s.Press({10, 10});
    EXPECT_TRUE(s.Move(MK_LBUTTON, {50, 50}));
    for (unsigned extra : {MK_SHIFT, MK_CONTROL, MK_RBUTTON}) {
        EXPECT_FALSE(s.Move(MK_LBUTTON | extra, {90, 90})) << extra;
        EXPECT_EQ(s.second(), (Point{50, 50}));
    }
    EXPECT_TRUE(s.Move(MK_LBUTTON, {60, 70}));
    EXPECT_EQ(s.second(), (Point{60, 70}));
}

TEST(Selection, MovesAreClampedAtEveryEdgeAndMovingBackMovesAtOnce) {
    struct Case { Point to; Region expect; } cases[] = {
        {{-500, 125}, {0, 100, 100, 150}},    // left
        {{2000, 125}, {700, 100, 800, 150}},  // right
        {{150, -500}, {100, 0, 200, 50}},     // top
        {{150, 2000}, {100, 550, 200, 600}},  // bottom
        {{160, 135}, {110, 110, 210, 160}},
    };
    for (const Case& c : cases) {
        Selection s = Finished();
        s.Move(0, {150, 125});
        s.Press({150, 125});
        s.Move(MK_LBUTTON, c.to);
        const Region g = s.region();
        EXPECT_EQ(g.left, c.expect.left) << c.to.x << "," << c.to.y;
        EXPECT_EQ(g.top, c.expect.top) << c.to.x << "," << c.to.y;
        EXPECT_EQ(g.right, c.expect.right) << c.to.x << "," << c.to.y;
        EXPECT_EQ(g.bottom, c.expect.bottom) << c.to.x << "," << c.to.y;
    }
    Selection s = Finished();
    s.Move(0, {150, 125});
    s.Press({150, 125});
    s.Move(MK_LBUTTON, {2000, 125});  // stopped at the right edge
    s.Move(MK_LBUTTON, {1990, 125});  // back by 10: at once
    EXPECT_EQ(s.region().right, 790);
    EXPECT_EQ(s.region().right - s.region().left, 100);
}

TEST(Selection, ResizingFromEachZone) {
    struct Case { Point grab, to; Region expect; } cases[] = {
        {{98, 125}, {50, 300}, {50, 100, 200, 150}},     // left edge: x only
        {{201, 125}, {260, 10}, {100, 100, 260, 150}},   // right edge
        {{150, 98}, {10, 40}, {100, 40, 200, 150}},      // top edge: y only
        {{150, 151}, {10, 180}, {100, 100, 200, 180}},   // bottom edge
        {{99, 99}, {60, 70}, {60, 70, 200, 150}},        // top-left corner
        {{201, 151}, {300, 400}, {100, 100, 300, 400}},  // bottom-right
        {{201, 99}, {250, 20}, {100, 20, 250, 150}},     // top-right
        {{99, 151}, {40, 170}, {40, 100, 200, 170}},     // bottom-left
        {{201, 151}, {20, 20}, {20, 20, 100, 100}},      // dragged across the anchor
    };
    for (const Case& c : cases) {
        Selection s = Finished();
        s.Move(0, c.grab);
        s.Press(c.grab);
        ASSERT_EQ(s.state(), kResizing) << c.grab.x << "," << c.grab.y;
        s.Move(MK_LBUTTON, c.to);
        s.Release(c.to);
        const Region g = s.region();
        EXPECT_EQ(g.left, c.expect.left) << c.grab.x << "," << c.grab.y;
        EXPECT_EQ(g.top, c.expect.top) << c.grab.x << "," << c.grab.y;
        EXPECT_EQ(g.right, c.expect.right) << c.grab.x << "," << c.grab.y;
        EXPECT_EQ(g.bottom, c.expect.bottom) << c.grab.x << "," << c.grab.y;
    }
    Selection s = Finished();
    EXPECT_EQ(s.BarPlace(60), (Point{145, 155}));
}

TEST(Selection, Dimming) {
    std::vector<std::uint32_t> px = {0xFFFFFFFF, 0x00000000, 0x12010203, 0x00804020};
    DimPixels(px.data(), px.size());
    EXPECT_EQ(px[0], 0x00AFAFAFu);  // 255 becomes 175, the fourth byte 0
    EXPECT_EQ(px[1], 0u);
    EXPECT_EQ(px[2], 0x00000102u);  // 1 -> 0, 2 -> 1, 3 -> 2
    DimPixels(px.data(), 1, 0xFF);
    EXPECT_EQ(px[0], 0xFF787878u);  // 175 becomes 120, opaque
    EXPECT_EQ(px[3], 0x00572B15u);  // 128 -> 87, 64 -> 43, 32 -> 21
}
