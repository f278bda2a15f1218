#include <gtest/gtest.h>

#include "advertisements/rotation.h"

namespace {

AdvertEntry Entry(int timer, int next, const char* type, const char* image, const char* url = "") {
    return {timer, 1000 * timer + 500, next, type, image, url};
}

// The pictures a rotation shows on a run of timer messages.
std::vector<std::string> Shows(AdvertRotation& r, std::vector<int> ticks) {
    std::vector<std::string> shown{r.Image()};
    for (int id : ticks) {
        std::optional<RotationTimer> next;
        r.OnTimer(id, next);
        shown.push_back(r.Image());
    }
    return shown;
}

}  // namespace

TEST(AdvertForm, TypeKeyAndCut) {
    EXPECT_TRUE(IsLargeForm(WindowTypeFor("WINDOW_SIZE", "BIG")));
    EXPECT_FALSE(IsLargeForm(WindowTypeFor("WINDOW_SIZE", "big")));
    EXPECT_FALSE(IsLargeForm(WindowTypeFor("window_size", "BIG")));
    EXPECT_EQ(WindowTypeFor("SIZE", "BIG"), "");
    EXPECT_EQ(WindowTypeFor(nullptr, "BIG"), "");
    EXPECT_EQ(WindowTypeFor("WINDOW_SIZE", std::string(150, 'S').c_str()).size(), 99u);
    // A double-byte character across byte 99 is left out whole.
    EXPECT_EQ(WindowTypeFor("WINDOW_SIZE", (std::string(98, 'S') + "大").c_str()), std::string(98, 'S'));
}

TEST(AdvertRotation, ChainsOnTheirTimersAndKeepTheLastWhenTheSuccessorIsMissing) {
    AdvertRotation r(true, {Entry(1, 2, "b", "a.png", "https://a.test/"), Entry(7, 1, "s", "small.png"),
                            Entry(2, 3, "b", "b.png"), Entry(3, 1, "b", "c.png")});
    ASSERT_TRUE(r.First());
    EXPECT_EQ(r.First()->id, 1);
    EXPECT_EQ(r.First()->period, 1500);
    EXPECT_EQ(Shows(r, {1, 2, 3, 1, 9}), (std::vector<std::string>{"a.png", "b.png", "c.png", "a.png", "b.png", "b.png"}));
    std::optional<RotationTimer> next;
    EXPECT_FALSE(r.OnTimer(3, next));  // not the current entry's timer
    EXPECT_TRUE(r.OnTimer(2, next));
    ASSERT_TRUE(next);
    EXPECT_EQ(next->id, 3);
    EXPECT_EQ(next->period, 3500);

    AdvertRotation broken(true, {Entry(1, 5, "b", "a.png", "https://a.test/")});
    EXPECT_TRUE(broken.OnTimer(1, next));
    EXPECT_FALSE(next);
    EXPECT_EQ(broken.Image(), "a.png");
    EXPECT_EQ(broken.Target(), "https://a.test/");
}

TEST(AdvertRotation, FormsTimerZeroAndDuplicates) {
    // The small form ignores "b" entries, even when they are all there is.
    AdvertRotation small(false, {Entry(1, 1, "b", "a.png")});
    EXPECT_EQ(small.Image(), "ggindex_small1.png");
    EXPECT_EQ(small.Target(), "");
    EXPECT_FALSE(small.First());
    AdvertRotation none(true, {});
    EXPECT_EQ(none.Image(), "ggindex1.png");
    EXPECT_FALSE(none.First());
    // A first entry with timer 0 stays for good.
    AdvertRotation still(true, {Entry(0, 2, "b", "z.png"), Entry(2, 0, "b", "y.png")});
    EXPECT_EQ(still.Image(), "z.png");
    EXPECT_FALSE(still.First());
    // Two entries with timer 2: the first is always found.
    AdvertRotation twice(true, {Entry(1, 2, "b", "a.png"), Entry(2, 1, "b", "b.png"), Entry(2, 1, "b", "dup.png")});
    EXPECT_EQ(Shows(twice, {1, 2, 1}), (std::vector<std::string>{"a.png", "b.png", "a.png", "b.png"}));
}

TEST(AdvertRotation, PortalTargets) {
    EXPECT_TRUE(IsPortalTarget("functionJump"));
    EXPECT_TRUE(IsPortalTarget("https://x.test/?a=functionJump&b=1"));
    EXPECT_FALSE(IsPortalTarget("https://x.test/functionjump"));
    EXPECT_FALSE(IsPortalTarget(""));
}
