/*
 * Tests the GIF animator and the wait dialog on live windows, using small one-colour GIFs written
 * to a temporary directory. The test thread creates the windows and pumps their messages, and
 * frames are counted only as that pumping goes on. Worker threads call Stop or EndWait, so the
 * tests also cover the hand-over between a job's thread and the UI thread. Pixel colours, frame
 * counts and window rectangles serve as the evidence.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "commonui/gif_animator.h"
#include "commonui/waitfor_dlg.h"
#include "gif_maker.h"
#include "platform/ui/app.h"
#include "platform/ui/dc.h"
#include "platform/ui/gdi.h"
#include "platform/ui/testing.h"
#include "testkit/temp_dir.h"

namespace ui = platform::ui;
using namespace std::chrono_literals;

namespace {

// Builds a one-frame GIF filled with a single palette entry, index 0 being red and 1 blue, and
// returns its path. The file lives in `dir`, so that object must outlast every use of the path.
std::string writeGif(const testkit::TempDir& dir, const std::string& name, int w, int h, std::uint8_t index,
                     int delay = 0) {
    giftest::FrameLayout f;
    f.width = w;
    f.height = h;
    f.pixels.assign(std::size_t(w * h), index);
    f.control = true;
    f.delay = delay;
    auto bytes = giftest::makeGif(w, h, {{255, 0, 0}, {0, 0, 255}}, {f});
    auto path = dir.path() / name;
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before a caller opens it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path.string();
}

}  // namespace

TEST(GifAnimator, PlaysIntoTheHostOnTheUiThreadAndStopsOnce) {
    testkit::TempDir dir("uigif");
    ui::Window host;
    ASSERT_TRUE(host.Create("host", ui::WS_POPUP | ui::WS_VISIBLE, {0, 0, 100, 60}, nullptr));
    CGifAnimator a;
    EXPECT_EQ(a.Stop(), CGifAnimator::kNeverPlayed);  // not playing: at once
    ASSERT_TRUE(a.LoadFile(writeGif(dir, "a.gif", 20, 10, 1, 1)));
    EXPECT_EQ(a.GetWidth(), 20);
    a.Play(&host, {10, 10, 50, 30});
    EXPECT_EQ(a.GetState(), CGifAnimator::kPlaying);
    a.Play(&host, {0, 0, 20, 10});  // already playing: nothing happens
    ASSERT_TRUE(ui::PumpMessagesUntil([&] { return a.FramesShown() >= 3; }, 3s));
    ui::PumpMessages();
    ui::Image img = ui::testing::Render(host.GetSafeHwnd());
    // (45, 25) lies inside the first Play's target but outside the second's 20 by 10, so blue here
    // also shows that the second call changed nothing. (5, 5) checks the reverse.
    EXPECT_EQ(img.GetPixel(45, 25), ui::Rgb(0, 0, 255));  // stretched into the target
    EXPECT_NE(img.GetPixel(5, 5), ui::Rgb(0, 0, 255));
    // Stop from another thread, as the wait dialog's worker does.
    int previous = -1;
    // join blocks the UI thread without pumping, so Stop has to finish without any message being
    // handled here.
    std::thread([&] { previous = a.Stop(); }).join();
    EXPECT_EQ(previous, CGifAnimator::kPlaying);
    EXPECT_EQ(a.GetState(), CGifAnimator::kStopped);
    int shown = a.FramesShown();
    ui::PumpMessagesFor(50ms);
    EXPECT_EQ(a.FramesShown(), shown);
    EXPECT_EQ(a.Stop(), CGifAnimator::kStopped);
    // A failed load also leaves the earlier a.gif unplayable, as the Play below shows.
    EXPECT_FALSE(a.LoadFile((dir.path() / "missing.gif").string()));
    a.Play(&host, {0, 0, 20, 10});  // nothing loaded: does nothing
    EXPECT_EQ(a.GetState(), CGifAnimator::kStopped);
}

TEST(GifAnimator, StillPictureLoadsRendersAndIsReleased) {
    testkit::TempDir dir("uigif3");
    CGifAnimator a;
    EXPECT_FALSE(a.LoadPicturePath((dir.path() / "none.png").string()));
    ASSERT_TRUE(a.LoadPicturePath(writeGif(dir, "s.gif", 4, 4, 1)));
    ui::MemoryDc dc(20, 20);
    a.RenderPicture(dc, {0, 0, 20, 20});
    // The picture is 4 by 4, so the far corner is blue only if it was stretched over the whole
    // rectangle.
    EXPECT_EQ(dc.GetImage().GetPixel(19, 19), ui::Rgb(0, 0, 255));
    a.ReleasePicture();
    EXPECT_FALSE(a.HasPicture());
}

TEST(GifAnimator, AHostThatGoesWhilePlayingIsSkipped) {
    testkit::TempDir dir("uigif2");
    CGifAnimator a;
    ASSERT_TRUE(a.LoadFile(writeGif(dir, "a.gif", 8, 8, 0, 1)));
    {
        // The host is declared in an inner scope so that it is destroyed while the animator,
        // declared outside, is still playing.
        ui::Window host;
        ASSERT_TRUE(host.Create("host", ui::WS_POPUP | ui::WS_VISIBLE, {0, 0, 40, 40}, nullptr));
        a.Play(&host, {0, 0, 8, 8});
        ui::PumpMessagesUntil([&] { return a.FramesShown() >= 1; }, 2s);
    }
    ui::PumpMessagesFor(40ms);  // frames posted for the gone host are dropped
    a.Stop();
    SUCCEED();
}

TEST(WaitDialog, TakesTheGifSizeAndSitsInTheCentre) {
    testkit::TempDir dir("uiwait");
    // An empty path and a missing file both fall back to 274 by 56; a loaded GIF sets the size
    // itself.
    const struct {
        std::string gif;
        int w, h;
    } cases[] = {{"", 274, 56},
                 {writeGif(dir, "b.gif", 100, 40, 0), 100, 40},
                 {(dir.path() / "none.gif").string(), 274, 56}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gif);
        CWaitfordlg dlg;
        dlg.SetGifPath(c.gif);
        int sx = ui::GetSystemMetrics(ui::SM_CXSCREEN), sy = ui::GetSystemMetrics(ui::SM_CYSCREEN);
        // On a 1024 by 768 screen the 100 by 40 GIF gives (462, 364, 562, 404).
        const ui::Rect centre{(sx - c.w) / 2, (sy - c.h) / 2, (sx - c.w) / 2 + c.w, (sy - c.h) / 2 + c.h};
        ui::Rect seen;
        // The delay leaves the dialog time to appear and be measured before it is ended.
        std::thread worker([&] {
            std::this_thread::sleep_for(300ms);
            dlg.EndWait();
        });
        // Handed over before DoModal, which holds this thread until the wait ends. `seen` keeps
        // the last rectangle even if the centre is never reached, so a failure reports where the
        // dialog was.
        ui::RunOnUiThread([&] {
            ui::PumpMessagesUntil([&] { return dlg.GetWindowRect() == centre; }, 2s);
            seen = dlg.GetWindowRect();
        });
        dlg.DoModal();
        worker.join();
        EXPECT_EQ(dlg.GetWidth(), c.w);
        EXPECT_EQ(dlg.GetHeight(), c.h);
        EXPECT_EQ(seen, centre);
        EXPECT_NE(dlg.Animator().GetState(), CGifAnimator::kPlaying);
    }
}

TEST(WaitDialog, ClosesWhenTheJobEndsBeforeItIsShown) {
    testkit::TempDir dir("uiwait2");
    CWaitfordlg dlg;
    dlg.SetGifPath(writeGif(dir, "c.gif", 30, 20, 1, 2));
    // The dialog must remember an EndWait that arrives early, or DoModal would have nothing left
    // to end it.
    std::thread worker([&] { dlg.EndWait(); });
    worker.join();  // done before DoModal even starts
    auto start = std::chrono::steady_clock::now();
    dlg.DoModal();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    dlg.StopAnimation();
    dlg.StopAnimation();  // twice, and on a stopped animation: returns at once

    // The next job shows the dialog again and its worker ends it while it plays.
    std::thread late([&] {
        while (dlg.Animator().FramesShown() == 0) std::this_thread::sleep_for(1ms);
        dlg.EndWait();
    });
    // `late` ends the wait only after a frame has been shown, so this run must not close on the
    // first job's EndWait.
    dlg.DoModal();
    late.join();
    EXPECT_EQ(dlg.Animator().GetState(), CGifAnimator::kStopped);
}
