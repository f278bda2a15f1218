// The export rules without windows: parameters, kinds and visibility.

#include <gtest/gtest.h>

#include "homepanel/panel_state.h"

namespace {

// Names match case for case: "power" and a null name leave rights at "|14|18|", and a value for
// REBIND other than exactly "TRUE", null included, turns the flag off.
TEST(HomePanelParams, OnlyExactNamesAndTheExactTrueChangeAnything) {
    PanelParams p;
    p.Set("POWER", "|14|18|");
    p.Set("power", "other");
    p.Set(nullptr, "x");
    EXPECT_EQ(p.rights, "|14|18|");
    for (const char* value : {"true", "True", "TRUE ", "1", ""}) {
        // Raised again before each value, or the first one to clear it would hide a later value
        // that leaves the flag alone.
        p.rebuild = true;
        p.Set("REBIND", value);
        EXPECT_FALSE(p.rebuild) << value;
    }
    p.Set("REBIND", "TRUE");
    EXPECT_TRUE(p.rebuild);
    p.Set("REBIND", nullptr);
    EXPECT_FALSE(p.rebuild);
}

TEST(HomePanelParams, ButtonListsByExactKind) {
    PanelParams p;
    std::vector<PanelButton> two(2);
    two[0].id = "24";
    for (const char* kind : kPanelKinds) EXPECT_TRUE(p.SetButtons(kind, &two)) << kind;
    EXPECT_EQ(p.Buttons("vip").size(), 2u);
    two[0].id = "changed";  // the host keeps its own list
    EXPECT_EQ(p.Buttons("vip")[0].id, "24");

    // An empty list and a null pointer differ: the empty one replaces the two stored buttons with
    // none, while null is refused and keeps them.
    const std::vector<PanelButton> none;
    EXPECT_FALSE(p.SetButtons("VIP", &none));
    EXPECT_FALSE(p.SetButtons("vip", nullptr));
    EXPECT_EQ(p.Buttons("vip").size(), 2u);
    EXPECT_TRUE(p.SetButtons("vip", &none));
    EXPECT_TRUE(p.Buttons("vip").empty());
    EXPECT_EQ(p.Buttons("cash").size(), 2u);
    EXPECT_TRUE(p.Buttons("other").empty());
}

// Types 0, 4 and -1 give no value at all, unlike 3, which gives one with both panels off.
TEST(HomePanelVisibility, ByType) {
    EXPECT_FALSE(VisibilityFor(0));
    EXPECT_FALSE(VisibilityFor(4));
    EXPECT_FALSE(VisibilityFor(-1));
    EXPECT_TRUE(VisibilityFor(1)->home && !VisibilityFor(1)->navigation);
    EXPECT_TRUE(!VisibilityFor(2)->home && VisibilityFor(2)->navigation);
    EXPECT_TRUE(!VisibilityFor(3)->home && !VisibilityFor(3)->navigation);
}

}  // namespace
