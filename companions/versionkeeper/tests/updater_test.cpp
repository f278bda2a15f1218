#include "updater.h"

#include <gtest/gtest.h>

#include "platform/ui/app.h"
#include "platform/ui/dc.h"
#include "platform/ui/gdi.h"

using namespace platform::ui;

namespace {

constexpr int kW = 168, kH = 26;

Image paint(CUpdater& bar) {
    MemoryDc dc(kW, kH);
    bar.Draw(dc, Rect{0, 0, kW, kH});
    return dc.GetImage();
}

struct Channels {
    unsigned r, g, b;
};
Channels at(const Image& img, int x, int y = 2) {
    const ColorRef c = img.GetPixel(x, y);
    return {GetRValue(c), GetGValue(c), GetBValue(c)};
}

}  // namespace

TEST(Updater, OutsideTheRangeOnlyTheBackgroundShows) {
    InitUi();
    const ColorRef face = GetSysColor(COLOR_BTNFACE);
    for (int pos : {0, 101, -5}) {
        SCOPED_TRACE(pos);
        CUpdater bar;
        bar.SetPos(pos);
        EXPECT_EQ(bar.PercentText(), "");
        const Image img = paint(bar);
        for (int x : {0, kW / 2, kW - 1}) EXPECT_EQ(img.GetPixel(x, kH / 2), face);
    }
}

TEST(Updater, HalfWayEndsInPurpleAndShowsFiftyPercent) {
    InitUi();
    CUpdater bar;
    bar.SetPos(50);
    EXPECT_EQ(bar.PercentText(), " 50 %");
    const Image img = paint(bar);
    const Channels first = at(img, 0);
    EXPECT_GE(first.r, 250u);  // the first bands are narrower than a pixel
    EXPECT_LE(first.b, 5u);
    const Channels last = at(img, 83);  // the band just before half of the width
    EXPECT_NEAR(static_cast<int>(last.r), 130, 2);
    EXPECT_NEAR(static_cast<int>(last.b), 125, 2);
    EXPECT_EQ(img.GetPixel(120, 2), GetSysColor(COLOR_BTNFACE));
}

TEST(Updater, FullShowsTheWholeGradient) {
    InitUi();
    CUpdater bar;
    bar.SetPos(100);
    EXPECT_EQ(bar.PercentText(), "100 %");
    const Image img = paint(bar);
    const Channels end = at(img, kW - 1);
    EXPECT_LE(end.r, 3u);
    EXPECT_GE(end.b, 252u);
    bar.SetRange(0, 200);
    EXPECT_EQ(bar.GetPosition(), 0);
    bar.SetStep(25);
    bar.StepIt();
    bar.StepIt();
    EXPECT_EQ(bar.PercentText(), " 25 %");
}
