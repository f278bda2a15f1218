#include "shell/indexconsolddlg.h"

#include <gtest/gtest.h>

#include "test_start_window.h"

namespace ui = platform::ui;

TEST(LoginPage, IsAChildPageOfTheStartWindow) {
    TestStartWindow start;
    ASSERT_TRUE(start.CreateModeless());
    ASSERT_TRUE(start.page.IsWindow());
    EXPECT_EQ(start.page.GetParent(), &start);
    EXPECT_TRUE(start.page.GetStyle() & ui::WS_CHILD);
    EXPECT_TRUE(start.page.IsWindowVisible());
    EXPECT_EQ(g_pStartWnd, static_cast<IStartWindow*>(&start));
    // Enter and Escape reach the page as OK and Cancel, and leave it open.
    start.page.SendMessage(ui::WM_COMMAND, ui::IDOK);
    start.page.SendMessage(ui::WM_COMMAND, ui::IDCANCEL);
    EXPECT_TRUE(start.page.IsWindowVisible());
    start.DestroyWindow();
}
