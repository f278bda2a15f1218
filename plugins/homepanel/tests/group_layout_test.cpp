// Cells, pictures and the application rule of the navigation buttons.

#include <gtest/gtest.h>

#include "homepanel/group_layout.h"

namespace {

// The expected cells are 132 wide and 135 high, stepping 137 across and 225 down from (15, 10).
// Index 7 is row 1, column 3: left 15 + 3 * 137 = 426, top 10 + 225 = 235.
TEST(HomePanelGroupLayout, CellsFourToARowAndEveryEntryItsOwn) {
    struct Case {
        int index;
        ButtonCell cell;
    };
    const Case cases[] = {
        {0, {15, 10, 147, 145}},   {1, {152, 10, 284, 145}}, {2, {289, 10, 421, 145}},
        {3, {426, 10, 558, 145}},  {4, {15, 235, 147, 370}}, {7, {426, 235, 558, 370}},
        {8, {15, 460, 147, 595}},  // the ninth entry starts a third row instead of covering the fifth
    };
    for (const auto& c : cases) {
        const ButtonCell got = CellOf(c.index);
        EXPECT_EQ(got.left, c.cell.left) << c.index;
        EXPECT_EQ(got.top, c.cell.top) << c.index;
        EXPECT_EQ(got.right, c.cell.right) << c.index;
        EXPECT_EQ(got.bottom, c.cell.bottom) << c.index;
    }
    EXPECT_EQ(RowsHeight(0), 0);
    // The height is the last row's bottom edge plus 10: 370 + 10 here, and 595 + 10 once a ninth
    // entry opens the third row.
    EXPECT_EQ(RowsHeight(8), 380);  // two rows fit the panel's 409 pixels
    EXPECT_EQ(RowsHeight(9), 605);
}

// A key depends on group and id together: "9" has a picture in group 8 and none in group 1.
TEST(HomePanelGroupLayout, ImageKeysByGroupAndId) {
    EXPECT_EQ(ImageKey(1, "2"), "homegtsy");
    EXPECT_EQ(ImageKey(1, "9"), "");  // another group's id
    EXPECT_EQ(ImageKey(8, "9"), "shopmanage");
    EXPECT_EQ(ImageKey(8, "100"), "jxc");
    EXPECT_EQ(ImageKey(14, "51"), "bhxorder");
    EXPECT_EQ(ImageKey(53, "104"), "help");
    EXPECT_EQ(ImageKey(53, "059"), "");
    EXPECT_EQ(ImageKey(2, "2"), "");

    const ButtonImages with = ButtonImagesFor("/app/image/", 1, "4");
    EXPECT_EQ(with.normal, "/app/image/hometyssy.png");
    EXPECT_EQ(with.pressed, with.normal);
    EXPECT_EQ(with.hover, "/app/image/submenu_hoverbg.png");
    EXPECT_EQ(with.disabled, "/app/image/hometyssy_dis.png");
    const ButtonImages without = ButtonImagesFor("/app/image/", 1, "9");
    // An id without a key still gets composed paths, with nothing before the suffix.
    EXPECT_EQ(without.normal, "/app/image/.png");
    EXPECT_EQ(without.disabled, "/app/image/_dis.png");
}

}  // namespace
