/*
 * Runs the Advertisements stub through a real load and checks both its window and the calls file
 * read back through PanelPluginStubs.
 */
#include "stubs/panel_stubs.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/module.h"
#include "platform/ui/app.h"
#include "platform/ui/window.h"
#include "testkit/temp_dir.h"

namespace ui = platform::ui;

namespace {

using ShowFn = std::uint64_t (*)(std::uint64_t, void*, int, int, int, int);
using PairFn = void (*)(const char*, const char*);

TEST(PanelPluginStubs, RecordTheirCallsAndShowOneChildWindow) {
    ui::InitUi();
    testkit::TempDir dir("panelstubs");
    // This must come before the load below, since the constructor puts the library into the
    // folder.
    PanelPluginStubs stubs(dir.path());
    ui::Window host;
    ASSERT_TRUE(host.Create("host", ui::WS_POPUP, {0, 0, 800, 600}, nullptr));
    int context = 0;

    platform::Module ads;
    ASSERT_EQ(ads.Load(dir.path() / "Advertisements.so"), platform::ModuleError::Ok) << ads.lastError();

    ads.FindAs<PairFn>("SetWindType")("WINDOW_SIZE", "BIG");
    const std::uint64_t advert =
        ads.FindAs<ShowFn>("ShowAdvertForm")(host.GetSafeHwnd(), &context, 13, 13, 477, 271);
    ASSERT_NE(advert, 0u);
    EXPECT_EQ(ui::FromHandle(advert)->GetParent(), &host);
    // The second rectangle is recorded but does not move the window, and the first handle comes
    // back.
    EXPECT_EQ(ads.FindAs<ShowFn>("ShowAdvertForm")(host.GetSafeHwnd(), &context, 0, 0, 10, 10), advert)
        << "made once";

    auto shows = stubs.Calls("Advertisements", "ShowAdvertForm");
    ASSERT_EQ(shows.size(), 2u);
    // The two leading ones say that the parent and the context pointer were both non-zero.
    EXPECT_EQ(shows[0].args, "1|1|13,13,477,271");
    EXPECT_EQ(stubs.Calls("Advertisements", "SetWindType").at(0).args, "WINDOW_SIZE|BIG");
}

}  // namespace
