/*
 * Feeds files built by makeGif to gif::Decoder and checks the frames that come out, then lays them
 * on a screen with gif::Composer to check transparency and disposal. The later tests damage the
 * bytes by hand, which relies on the fixed layout makeGif writes. A frame that cannot be decoded
 * comes back empty, and the following call carries on from there.
 */
#include <gtest/gtest.h>

#include <random>

#include "commonui/gif_animator.h"
#include "commonui/gif_decoder.h"
#include "gif_maker.h"

using giftest::FrameLayout;
using giftest::makeGif;

namespace {

const gif::Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255};
const std::vector<gif::Rgb> kPalette{kRed, kGreen, kBlue, kWhite};

// A frame of one palette index, with no local table and no control block unless the test sets
// them.
FrameLayout solid(int l, int t, int w, int h, std::uint8_t index) {
    FrameLayout f;
    f.left = l;
    f.top = t;
    f.width = w;
    f.height = h;
    f.pixels.assign(std::size_t(w * h), index);
    return f;
}

// The form in which the composer's pixels are compared: opaque alpha on top, then red, green and
// blue, so kRed is 0xFFFF0000.
std::uint32_t argb(const gif::Rgb& c) {
    return 0xFF000000u | (std::uint32_t(c.r) << 16) | (std::uint32_t(c.g) << 8) | c.b;
}

}  // namespace

TEST(GifDecoder, AcceptsOnlyTheTwoVersionsAndCompleteTables) {
    auto good = makeGif(2, 2, kPalette, {solid(0, 0, 2, 2, 1)});
    const struct {
        std::string sig;
        bool ok;
    } cases[] = {
        {"GIF87a", true}, {"GIF89a", true}, {"GIF88a", false}, {"GIF89b", false}, {"\x89PNG\r\n", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sig);
        auto bytes = good;
        // Overwrites just the six signature bytes, so the signature alone decides the result.
        std::copy(c.sig.begin(), c.sig.end(), bytes.begin());
        gif::Decoder d;
        EXPECT_EQ(d.Load(bytes.data(), bytes.size()), c.ok);
    }
    gif::Decoder d;
    // The signature takes 6 bytes and the screen descriptor 7, so 12 is one short. In the next
    // check the header is whole, but just 5 of the table's 4 * 3 = 12 bytes follow.
    EXPECT_FALSE(d.Load(good.data(), 12));      // short header
    EXPECT_FALSE(d.Load(good.data(), 13 + 5));  // global table cut short
    EXPECT_FALSE(d.LoadFile("/nonexistent.gif"));
    // The same decoder is used again, so a failed load must not spoil the next one.
    ASSERT_TRUE(d.Load(good.data(), good.size()));
    EXPECT_EQ(d.Width(), 2);
    auto f = d.NextFrame();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->pixels, std::vector<std::uint8_t>(4, 1));
    EXPECT_EQ(f->palette[1], kGreen);
}

TEST(GifDecoder, LocalTablesInterlaceAndLargeFrames) {
    // No global table: the frame brings its own.
    FrameLayout f = solid(0, 0, 3, 10, 0);
    f.localPalette = {kBlue, kWhite};
    f.interlaced = true;
    // Even rows hold 0 and odd rows 1. The interlaced file stores rows 0, 8, 4, 2, 6 and then 1,
    // 3, 5, 7, 9, so a decoder that kept file order would return five rows of 0 followed by five
    // of 1.
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 3; ++c) f.pixels[std::size_t(r * 3 + c)] = std::uint8_t(r % 2);
    auto bytes = makeGif(3, 10, {}, {f});
    gif::Decoder d;
    ASSERT_TRUE(d.Load(bytes.data(), bytes.size()));
    EXPECT_TRUE(d.GlobalColors().empty());
    auto got = d.NextFrame();
    ASSERT_TRUE(got);
    EXPECT_TRUE(got->interlaced);
    EXPECT_EQ(got->pixels, f.pixels);  // every row back in its place
    EXPECT_EQ(got->palette[0], kBlue);

    // A frame wide enough for 12-bit codes, with a 256-colour table.
    std::vector<gif::Rgb> big(256);
    for (int i = 0; i < 256; ++i) big[std::size_t(i)] = {std::uint8_t(i), 0, 0};
    FrameLayout g = solid(0, 0, 64, 64, 0);
    // The cast wraps at 256, and as 7 is odd each run of 256 pixels holds every index once: pixel
    // 37 gets 259 - 256 = 3.
    for (std::size_t i = 0; i < g.pixels.size(); ++i) g.pixels[i] = std::uint8_t(i * 7);
    bytes = makeGif(64, 64, big, {g});
    ASSERT_TRUE(d.Load(bytes.data(), bytes.size()));
    got = d.NextFrame();
    ASSERT_TRUE(got);
    EXPECT_EQ(got->pixels, g.pixels);
}

// Lays a green square on a red screen, then a far corner pixel. What is left of the square
// afterwards shows how its disposal method was carried out.
TEST(GifDecoder, TransparencyAndDisposalCompose) {
    const struct {
        int disposal;
        bool restores;
    } cases[] = {{0, false}, {1, false}, {2, true}, {3, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.disposal);
        FrameLayout base = solid(0, 0, 4, 4, 0);  // red screen
        FrameLayout over = solid(1, 1, 2, 2, 1);  // green square with one transparent pixel
        // Pixel 0 of the square falls on screen position (1, 1). It has the transparent index, so
        // the red below must remain there.
        over.pixels[0] = 2;
        over.control = true;
        over.transparent = true;
        over.transparentIndex = 2;
        over.disposalMethod = c.disposal;
        over.delay = 3;
        // Disposal of one frame takes effect when the next is applied, so a third frame is needed.
        // It covers (3, 3) alone and cannot itself change (2, 2).
        FrameLayout last = solid(3, 3, 1, 1, 3);  // a white corner, to show what stayed
        last.control = true;
        auto bytes = makeGif(4, 4, kPalette, {base, over, last});
        gif::Decoder d;
        ASSERT_TRUE(d.Load(bytes.data(), bytes.size()));
        gif::Composer comp;
        comp.Reset(4, 4);
        comp.Apply(*d.NextFrame());
        auto f2 = d.NextFrame();
        ASSERT_TRUE(f2);
        EXPECT_EQ(f2->control.delay, 3);
        // The decoder leaves the method where it sits in the packed byte, two bits up, so method 2
        // reads as 8.
        EXPECT_EQ(f2->control.disposal, c.disposal * 4);
        comp.Apply(*f2);
        EXPECT_EQ(comp.Pixels()[1 * 4 + 1], argb(kRed));  // transparent: red shows through
        EXPECT_EQ(comp.Pixels()[2 * 4 + 2], argb(kGreen));
        comp.Apply(*d.NextFrame());
        EXPECT_EQ(comp.Pixels()[2 * 4 + 2], argb(c.restores ? kRed : kGreen));
        EXPECT_EQ(comp.Pixels()[3 * 4 + 3], argb(kWhite));
    }
}

TEST(GifDecoder, DelaysBecomeFrameTimes) {
    // Delays count hundredths of a second, so 3 becomes 30 ms. A delay of 0 gets 50 ms instead of
    // no wait.
    const struct { int delay, ms; } cases[] = {{0, 50}, {3, 30}, {10, 100}, {20, 200}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.delay);
        EXPECT_EQ(CGifAnimator::FrameDelayMs(c.delay), c.ms);
    }
}

TEST(GifDecoder, LoopsAtTheTrailerAndWithoutOne) {
    for (bool trailer : {true, false}) {
        SCOPED_TRACE(trailer);
        // The frames hold index 0 and index 1, so the first pixel tells which one was returned; -1
        // below stands for no frame.
        auto bytes = makeGif(2, 1, kPalette, {solid(0, 0, 2, 1, 0), solid(0, 0, 2, 1, 1)}, trailer);
        gif::Decoder d;
        ASSERT_TRUE(d.Load(bytes.data(), bytes.size()));
        std::vector<int> seen;
        for (int i = 0; i < 6; ++i) {
            auto f = d.NextFrame();
            seen.push_back(f ? f->pixels[0] : -1);
        }
        // Without a trailer the walk ends past the data once, then starts over.
        std::vector<int> want =
            trailer ? std::vector<int>{0, 1, 0, 1, 0, 1} : std::vector<int>{0, 1, -1, 0, 1, -1};
        EXPECT_EQ(seen, want);
    }
}

TEST(GifDecoder, CorruptDataDropsTheFrameAndKeepsGoing) {
    auto bytes = makeGif(4, 1, kPalette, {solid(0, 0, 4, 1, 0), solid(0, 0, 4, 1, 1)});
    // The first image's data: replace its first code after the clear by a code
    // far beyond the table (min size 2: codes are 3 bits; 7 is never valid first).
    std::size_t image = 13 + 12;  // header + 4-entry table
    ASSERT_EQ(bytes[image], 0x2C);
    std::size_t data = image + 10 + 1;  // descriptor, minimum code size, then the sub-block size
    // Codes are packed from the low bit up: 4 in bits 0 to 2 and 7 in bits 3 to 5 make 0x3C. The
    // byte at data is the sub-block's length, so the first codes are one further on.
    bytes[data + 1] = std::uint8_t(0x04 | (0x07 << 3));  // clear (4), then 7
    gif::Decoder d;
    ASSERT_TRUE(d.Load(bytes.data(), bytes.size()));
    EXPECT_FALSE(d.NextFrame());
    // The second frame must still be found, so the decoder has to get past the rest of the damaged
    // one.
    auto f = d.NextFrame();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->pixels[0], 1);

    // A frame outside the logical screen composes nothing and breaks nothing.
    auto outside = makeGif(2, 2, kPalette, {solid(5, 5, 3, 3, 1)});
    ASSERT_TRUE(d.Load(outside.data(), outside.size()));
    gif::Composer comp;
    comp.Reset(2, 2);
    // The frame itself decodes; it is the composer that must clip it, leaving the four pixels at
    // the zero set by Reset.
    auto o = d.NextFrame();
    ASSERT_TRUE(o);
    comp.Apply(*o);
    EXPECT_EQ(comp.Pixels(), std::vector<std::uint32_t>(4, 0));

    // A frame claiming 65535 x 65535 pixels is refused, not allocated.
    auto huge = makeGif(2, 2, kPalette, {solid(0, 0, 1, 1, 1)});
    // The offset found above still holds because the palette is the same. Width and height are the
    // four bytes after the 0x2C mark, left and top.
    huge[image + 5] = huge[image + 6] = huge[image + 7] = huge[image + 8] = 0xFF;
    ASSERT_TRUE(d.Load(huge.data(), huge.size()));
    EXPECT_FALSE(d.NextFrame());
}

TEST(GifDecoder, SurvivesEveryTruncationAndRandomBytes) {
    FrameLayout a = solid(0, 0, 5, 5, 2);
    a.interlaced = true;
    a.control = true;
    a.transparent = true;
    a.disposalMethod = 3;
    auto bytes = makeGif(5, 5, kPalette, {a, solid(1, 1, 3, 3, 1)});
    // Covers each prefix from nothing to the whole file. Load may refuse one; the test is passed
    // by getting through without a crash or a hang.
    for (std::size_t n = 0; n <= bytes.size(); ++n) {
        gif::Decoder d;
        if (!d.Load(bytes.data(), n)) continue;
        gif::Composer comp;
        comp.Reset(d.Width(), d.Height());
        // Five calls on a file of two frames also take the walk past the end and round again.
        for (int i = 0; i < 5; ++i)
            if (auto f = d.NextFrame()) comp.Apply(*f);
    }
    // The fixed seed gives the same damage on each run, so a failure can be repeated.
    std::mt19937 rng(1234);
    for (int round = 0; round < 3000; ++round) {
        auto copy = bytes;
        // Starts after the six signature bytes: with those broken Load would refuse the file and
        // the frame code would not be reached.
        for (int k = 0; k < 4; ++k) copy[6 + rng() % (copy.size() - 6)] = std::uint8_t(rng());
        gif::Decoder d;
        if (!d.Load(copy.data(), copy.size())) continue;
        gif::Composer comp;
        comp.Reset(d.Width(), d.Height());
        for (int i = 0; i < 4; ++i)
            if (auto f = d.NextFrame()) comp.Apply(*f);
    }
    SUCCEED();
}
