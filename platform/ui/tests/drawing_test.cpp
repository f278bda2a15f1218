/*
 * Exercises drawing end to end: shapes, lines and text on memory surfaces, picture decoding,
 * resource lookup, and the painting of overlapping windows. Many cases draw on a white surface,
 * take its image and check single pixels, the box of ink, or the whole picture against one built
 * another way. Lines and texts come from one table each, drawn both on a memory surface and in a
 * child window at an offset, so the two paths must agree. The resource base is shared by the whole
 * process, so tests that set it clear it at their end.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/module.h"
#include "platform/ui/app.h"
#include "platform/ui/dc.h"
#include "platform/ui/resources.h"
#include "platform/ui/testing.h"
#include "platform/ui/window.h"
#include "paint_counted.h"
#include "testkit/picture_bytes.h"
#include "testkit/temp_dir.h"

namespace ui = platform::ui;

namespace {

constexpr ui::ColorRef kRed = ui::Rgb(255, 0, 0);
constexpr ui::ColorRef kBlue = ui::Rgb(0, 0, 255);
constexpr ui::ColorRef kWhite = ui::Rgb(255, 255, 255);
constexpr ui::ColorRef kBlack = 0;

// A sample picture's bytes: written by hand here (no reader checks its own
// writer), the JPEG read from the kept sample.
std::string SampleBytes(const std::string& name) {
    // The in-memory samples are asked first; an empty answer sends the lookup to the test data
    // directory. A name found in neither place gives an empty string, not an error.
    std::string bytes = testkit::SamplePicture(name);
    if (bytes.empty()) {
        std::ifstream in(std::string(TEST_DATA_DIR) + "/" + name, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return bytes;
}

// The sample as a file of this run.
std::string SampleFile(const std::string& name) {
    // Static, so the directory is made at the first call and outlives it: returned paths stay
    // usable until the program ends.
    static testkit::TempDir dir("uisample");
    return dir.write(name, SampleBytes(name)).string();
}

// A memory surface painted white.
struct WhiteDc : ui::MemoryDc {
    WhiteDc(int w, int h) : MemoryDc(w, h) { FillSolidRect({0, 0, w, h}, kWhite); }
};

// The box holding every pixel that is not white.
ui::Rect inkBox(const ui::Image& img) {
    // Starts inside out so that the first inked pixel sets all four sides. With no ink it stays
    // that way, and Width() is -1 minus the picture's width. Right and bottom are one past the
    // last inked pixel.
    ui::Rect r{img.GetWidth(), img.GetHeight(), -1, -1};
    for (int y = 0; y < img.GetHeight(); ++y)
        for (int x = 0; x < img.GetWidth(); ++x)
            if (img.GetPixel(x, y) != kWhite) {
                r.left = std::min(r.left, x);
                r.top = std::min(r.top, y);
                r.right = std::max(r.right, x + 1);
                r.bottom = std::max(r.bottom, y + 1);
            }
    return r;
}

// Where two pictures first differ, "" when they are the same.
std::string firstDifference(const ui::Image& a, const ui::Image& b) {
    // Sizes come first, so the loops never read outside the second picture. The scan goes row by
    // row: the x,y returned is the topmost difference, and the leftmost in its row.
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight()) return "size";
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth(); ++x)
            if (a.GetPixel(x, y) != b.GetPixel(x, y)) return std::to_string(x) + "," + std::to_string(y);
    return "";
}

}  // namespace

TEST(Drawing, ShapesExcludeRightAndBottomAndHonourPenAndBrush) {
    WhiteDc dc(20, 20);
    dc.SelectObject(ui::Pen(ui::PS_SOLID, 1, kRed));
    dc.SelectObject(ui::Brush(kBlue));
    // Covers pixels 2 to 7 each way: the pen takes the ring at 2 and 7, the brush fills 3 to 6.
    // The hollow one from 10 to 15 has its last column at 14.
    dc.Rectangle(2, 2, 8, 8);
    dc.SelectObject(ui::Brush::Hollow());
    dc.Rectangle(10, 10, 15, 15);
    ui::Image img = dc.GetImage();
    EXPECT_EQ(img.GetPixel(2, 2), kRed);      // outline
    EXPECT_EQ(img.GetPixel(7, 7), kRed);      // last pixel of the outline
    EXPECT_EQ(img.GetPixel(8, 8), kWhite);    // right and bottom are outside
    EXPECT_EQ(img.GetPixel(4, 4), kBlue);     // brush inside
    EXPECT_EQ(img.GetPixel(12, 12), kWhite);  // hollow brush
    EXPECT_EQ(img.GetPixel(14, 10), kRed);
}

TEST(Drawing, LinesDotsAndWidePens) {
    WhiteDc dc(30, 30);
    dc.SelectObject(ui::Pen(ui::PS_SOLID, 1, kBlack));
    dc.MoveTo(0, 0);
    dc.LineTo(5, 0);  // end point not drawn
    dc.MoveTo(20, 20);
    dc.LineTo(20, 20);  // one-pixel pen: nothing
    // Width 13 reaches six pixels each way from the centre. (15, 3) lies five above it; (10, 3)
    // lies five left and five up, about 7.1 away, so a square end would colour it and a round one
    // does not.
    dc.SelectObject(ui::Pen(ui::PS_SOLID, 13, kBlue));
    dc.MoveTo(15, 8);
    dc.LineTo(15, 8);  // wide pen: a disc
    ui::Image img = dc.GetImage();
    EXPECT_EQ(img.GetPixel(4, 0), kBlack);
    EXPECT_EQ(img.GetPixel(5, 0), kWhite);
    EXPECT_EQ(img.GetPixel(20, 20), kWhite);
    EXPECT_EQ(img.GetPixel(15, 8), kBlue);
    EXPECT_EQ(img.GetPixel(15, 3), kBlue);   // within radius 6
    EXPECT_EQ(img.GetPixel(10, 3), kWhite);  // corner of the box stays clear
}

namespace {
// One-pixel lines along rows, columns and diagonals, both ways, partly off
// the surface, with pens of width 0 and 1, and one outside the clip.
struct RowLine {
    ui::Point from, to;
    int width;
};
// Every entry must be horizontal, vertical or exactly diagonal, since rowLinesByRule moves at most
// one pixel per axis and stops only on the end point itself. Of {-3, 14} to {5, 14}, pixels 0 to 4
// are visible; {1, 17} to {9, 17} lies below the clip and leaves none.
const RowLine kRowLines[] = {{{2, 3}, {9, 3}, 1},    {{9, 5}, {2, 5}, 1},    {{4, 1}, {4, 12}, 1},
                             {{6, 12}, {6, 1}, 0},   {{3, 8}, {4, 8}, 1},    {{4, 9}, {3, 9}, 1},
                             {{-3, 14}, {5, 14}, 1}, {{12, 2}, {12, 30}, 0}, {{15, 19}, {15, -4}, 1},
                             {{1, 17}, {9, 17}, 1},  {{7, 6}, {10, 9}, 1},   {{10, 13}, {7, 10}, 1},
                             {{3, 10}, {0, 13}, 1},  {{7, 15}, {10, 12}, 0}};
// Ends short of both surfaces used, 20 by 20 and 30 by 30, so on the right and at the bottom this
// box cuts the lines, not the surface's edge.
const ui::Rect kLineClip{0, 0, 18, 16};

void drawRowLines(ui::Dc& dc) {
    dc.IntersectClipRect(kLineClip);
    for (const RowLine& l : kRowLines) {
        dc.SelectObject(ui::Pen(ui::PS_SOLID, l.width, kRed));
        dc.MoveTo(l.from.x, l.from.y);
        dc.LineTo(l.to.x, l.to.y);
    }
}

// The system's rule: every pixel from the start up to the end, which is left
// out, whichever way the line goes, inside the clip.
ui::Image rowLinesByRule(int w, int h) {
    // Clipping is done by hand and pixels are set singly, so this picture owes nothing to LineTo
    // or IntersectClipRect.
    WhiteDc dc(w, h);
    for (const RowLine& l : kRowLines) {
        // The sign of each difference: -1, 0 or 1. For {10, 13} to {7, 10} both are -1, and the
        // walk sets (10, 13), (9, 12) and (8, 11), then stops at the end without setting it.
        const int dx = (l.to.x > l.from.x) - (l.to.x < l.from.x), dy = (l.to.y > l.from.y) - (l.to.y < l.from.y);
        for (ui::Point p = l.from; p.x != l.to.x || p.y != l.to.y; p.x += dx, p.y += dy)
            if (p.x >= kLineClip.left && p.x < kLineClip.right && p.y >= kLineClip.top && p.y < kLineClip.bottom)
                dc.SetPixel(p.x, p.y, kRed);
    }
    return dc.GetImage();
}

class RowLinePage : public ui::Window {
protected:
    void OnPaint() override {
        ui::PaintDc dc(this);
        // The fill comes before drawRowLines narrows the clip; after it, the page from column 18
        // and row 16 on would not be turned white.
        dc.FillSolidRect(GetClientRect(), kWhite);
        drawRowLines(dc);
    }
};
}  // namespace

TEST(Drawing, OnePixelLinesSetTheirStartUpToTheirEndEitherWay) {
    WhiteDc dc(20, 20);
    drawRowLines(dc);
    EXPECT_EQ(firstDifference(dc.GetImage(), rowLinesByRule(20, 20)), "");
    // On a window's surface, at its offset in the top window.
    ui::Window top;
    ASSERT_TRUE(top.Create("top", ui::WS_POPUP | ui::WS_VISIBLE, {0, 0, 100, 80}, nullptr));
    RowLinePage page;
    ASSERT_TRUE(page.Create("page", ui::WS_CHILD | ui::WS_VISIBLE, {17, 9, 47, 39}, &top));
    EXPECT_EQ(firstDifference(ui::testing::Render(page.GetSafeHwnd()), rowLinesByRule(30, 30)), "");
}

// At any slope a line covers the same pixels either way, but for its ends:
// each way keeps its start and leaves out its end. (Odd lengths along the
// longer axis: no pixel lies half-way between two rows or columns.)
TEST(Drawing, ALineDrawnEitherWaySetsTheSamePixelsButForItsEnds) {
    // The longer differences are 11, 13, 9 and 11, all odd. With an even one the line could pass
    // exactly between two pixels, where the two directions may round apart.
    const ui::Point ends[][2] = {{{13, 9}, {2, 4}}, {{11, 16}, {8, 3}}, {{3, 15}, {12, 8}}, {{16, 2}, {9, 13}}};
    for (const auto& e : ends) {
        SCOPED_TRACE(::testing::Message() << e[0].x << "," << e[0].y << " to " << e[1].x << "," << e[1].y);
        WhiteDc there(20, 20), back(20, 20);
        there.SelectObject(ui::Pen(ui::PS_SOLID, 1, kRed));
        back.SelectObject(ui::Pen(ui::PS_SOLID, 1, kRed));
        there.MoveTo(e[0].x, e[0].y);
        there.LineTo(e[1].x, e[1].y);
        back.MoveTo(e[1].x, e[1].y);
        back.LineTo(e[0].x, e[0].y);
        EXPECT_EQ(there.GetPixel(e[0].x, e[0].y), kRed);
        EXPECT_EQ(there.GetPixel(e[1].x, e[1].y), kWhite);
        // Turns the returning line into the first one: its own start is wiped and the end it left
        // out is set. After that the two pictures must match in full.
        back.SetPixel(e[1].x, e[1].y, kWhite);
        back.SetPixel(e[0].x, e[0].y, kRed);
        EXPECT_EQ(firstDifference(there.GetImage(), back.GetImage()), "");
    }
}

TEST(Drawing, FontsMapSystemFacesToTheInstalledCjkFace) {
    for (const char* face : {"宋体", "微软雅黑", "MS Shell Dlg"}) {
        SCOPED_TRACE(face);
        EXPECT_EQ(ui::ResolvedFaceName(face), "WenQuanYi Zen Hei Sharp");
    }
    ui::MemoryDc dc(10, 10);
    // Four square characters times the font height: 4 * 12 = 48 here, and 4 * 24 = 96 for the
    // larger font below.
    ui::Size ext = dc.GetTextExtent("温馨提示");  // default font: 宋体 12
    EXPECT_EQ(ext.cx, 48);
    EXPECT_GE(ext.cy, 12);
    EXPECT_LE(ext.cy, 16);
    ui::LogFont lf = ui::DefaultLogFont();
    lf.lfHeight = 24;
    dc.SelectObject(ui::Font(lf));
    EXPECT_EQ(dc.GetTextExtent("温馨提示").cx, 96);
    EXPECT_EQ(dc.GetTextExtent("").cx, 0);
}

// Measures are kept between paints: each must still follow the font and the
// box it was asked for, also after more fonts than are kept have been used.
TEST(Drawing, TextMeasuresFollowEachFontAndBox) {
    ui::MemoryDc dc(10, 10);
    std::vector<int> widths;
    // Fifty heights, 10 to 59, are measured in the first pass and again in the second, so 49 other
    // fonts have been used before a height comes round again.
    for (int pass = 0; pass < 2; ++pass)
        for (int h = 10; h < 60; ++h) {
            ui::LogFont lf = ui::DefaultLogFont();
            lf.lfHeight = h;
            dc.SelectObject(ui::Font(lf));
            int cx = dc.GetTextExtent("温馨提示").cx;
            if (pass == 0)
                widths.push_back(cx);
            else
                EXPECT_EQ(cx, widths[std::size_t(h - 10)]) << h;
        }
    // The index is the height minus 10, so 2 is height 12 and 14 is height 24.
    EXPECT_EQ(widths[2], 48);
    EXPECT_EQ(widths[14], 96);
    EXPECT_LT(widths.front(), widths.back());

    dc.SelectObject(ui::Font(ui::DefaultLogFont()));
    const std::string text = "请核对缴费信息，确认无误后请付款";
    int heights[2][3] = {};
    for (auto& pass : heights)
        for (int i = 0; i < 3; ++i) {
            // Widths go 60, 400, 60: the third measure must equal the first and not repeat the
            // second. The box is made anew each time because DT_CALCRECT writes its bottom.
            ui::Rect r{0, 0, i == 1 ? 400 : 60, 10};
            pass[i] = dc.DrawText(text, r, ui::DT_CALCRECT | ui::DT_WORDBREAK);
            EXPECT_EQ(r.bottom, pass[i]);
        }
    EXPECT_GT(heights[0][0], heights[0][1]);
    EXPECT_EQ(heights[0][0], heights[0][2]);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(heights[1][i], heights[0][i]) << i;
}

TEST(Drawing, DrawTextPlacesByFormat) {
    const struct {
        unsigned format;
        bool centredX, centredY;
    } cases[] = {
        {ui::DT_CENTER | ui::DT_VCENTER | ui::DT_SINGLELINE, true, true},
        {ui::DT_VCENTER | ui::DT_SINGLELINE, false, true},
        {ui::DT_CENTER, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        WhiteDc dc(100, 40);
        dc.SetBkMode(ui::TRANSPARENT);
        dc.SetTextColor(kBlack);
        dc.DrawText("确定", ui::Rect{0, 0, 100, 40}, c.format);
        ui::Rect ink = inkBox(dc.GetImage());
        // Must come before the centre is worked out: with no ink the box is {100, 40, -1, -1},
        // whose middle, 49 and 19, would pass both centring checks.
        ASSERT_GT(ink.Width(), 0);
        int cx = (ink.left + ink.right) / 2, cy = (ink.top + ink.bottom) / 2;
        if (c.centredX)
            EXPECT_NEAR(cx, 50, 3);
        else
            EXPECT_LT(ink.left, 3);
        if (c.centredY)
            EXPECT_NEAR(cy, 20, 4);
        else
            EXPECT_LT(ink.top, 6);
    }
    // DT_CALCRECT measures without drawing; '&' is a mnemonic mark.
    WhiteDc dc(100, 40);
    ui::Rect r{0, 0, 100, 40};
    dc.DrawText("A&B", r, ui::DT_CALCRECT | ui::DT_SINGLELINE);
    EXPECT_EQ(r.right, dc.GetTextExtent("AB").cx);
    // The surface stayed blank: this is the width inkBox gives when it finds nothing.
    EXPECT_EQ(inkBox(dc.GetImage()).Width(), -1 - 100);
}

TEST(Drawing, OpaqueTextFillsItsBackground) {
    WhiteDc dc(60, 20);
    dc.SetBkColor(kBlue);
    dc.SetBkMode(ui::OPAQUE);
    // Spaces leave no ink of their own, so the pixel shows the effect of the background mode
    // alone.
    dc.TextOut(0, 0, "  ");
    EXPECT_EQ(dc.GetImage().GetPixel(2, 2), kBlue);
    WhiteDc t(60, 20);
    t.SetBkColor(kBlue);
    t.SetBkMode(ui::TRANSPARENT);
    t.TextOut(0, 0, "  ");
    EXPECT_EQ(t.GetImage().GetPixel(2, 2), kWhite);
}

TEST(Drawing, ImagesDecodeFromFilesAndMemory) {
    // JPEG smears the single blue pixel into its red neighbours.
    const struct {
        const char* name;
        bool exact;
    } cases[] = {{"pic.png", true}, {"pic.bmp", true}, {"pic.gif", true}, {"pic.jpg", false}};
    for (const auto& [name, exact] : cases) {
        SCOPED_TRACE(name);
        ui::Image img;
        ASSERT_TRUE(img.Load(SampleFile(name)));
        EXPECT_EQ(img.GetWidth(), 4);
        EXPECT_EQ(img.GetHeight(), 2);
        ui::ColorRef c = img.GetPixel(0, 0), b = img.GetPixel(3, 1);
        EXPECT_GT(ui::GetRValue(c), 200u);
        EXPECT_LT(ui::GetBValue(c), 60u);
        if (exact) {
            EXPECT_EQ(b, kBlue);
        }
        const std::string bytes = SampleBytes(name);
        ui::Image mem;
        EXPECT_TRUE(mem.LoadFromMemory(bytes.data(), bytes.size()));
        EXPECT_EQ(mem.GetPixel(0, 0), c);
    }
    ui::Image bad;
    EXPECT_FALSE(bad.LoadFromMemory("GIF89a\x01", 7));
    EXPECT_FALSE(bad.Load("/nonexistent.png"));
    EXPECT_TRUE(bad.IsNull());
}

TEST(Drawing, AlphaImagesBlendAndStretchBltScales) {
    ui::Image alpha;
    ASSERT_TRUE(alpha.Load(SampleFile("alpha.png")));
    EXPECT_TRUE(alpha.HasAlpha());
    // Scales the colours by alpha and leaves alpha at 128. Drawn over white, 127/255 of the white
    // shows through: green comes out near 127, while red stays 255.
    alpha.Premultiply();
    EXPECT_EQ(alpha.GetAlpha(0, 0), 128);
    WhiteDc dc(10, 10);
    dc.DrawImage(alpha, 0, 0);
    ui::ColorRef mixed = dc.GetImage().GetPixel(1, 1);
    EXPECT_EQ(ui::GetRValue(mixed), 255u);
    EXPECT_NEAR(int(ui::GetGValue(mixed)), 127, 2);
    EXPECT_EQ(dc.GetImage().GetPixel(2, 2), kWhite);

    ui::MemoryDc src(2, 1);
    src.SetPixel(0, 0, kRed);
    src.SetPixel(1, 0, kBlue);
    WhiteDc dst(8, 4);
    // Scaled by four each way: columns 0 to 3 come from the red pixel and 4 to 7 from the blue
    // one. The checks sit on either side of that edge and expect pure colours, without a blend.
    dst.StretchBlt(0, 0, 8, 4, src, 0, 0, 2, 1);
    ui::Image out = dst.GetImage();
    EXPECT_EQ(out.GetPixel(3, 3), kRed);
    EXPECT_EQ(out.GetPixel(4, 0), kBlue);
}

TEST(Drawing, PicturePathsAreTheFileSystemsBytes) {
    testkit::TempDir dir("uipath");
    // A GBK file name: bytes that are not UTF-8 must still name the same file.
    std::string name = dir.str() + "/图片.png";
    std::uint32_t px[1] = {0xFF00FF00u};
    ASSERT_TRUE(ui::Image::FromArgb(1, 1, px).SavePng(name));
    ui::Image back;
    ASSERT_TRUE(back.Load(name));
    EXPECT_EQ(back.GetPixel(0, 0), ui::Rgb(0, 255, 0));
}

// Pictures are kept decoded between loads: a file written again in place or
// replaced by another is read again.
TEST(Drawing, ALoadedFileReadsAsTheFileIsNow) {
    testkit::TempDir dir("uikept");
    const std::string name = dir.str() + "/kept.png";
    auto save = [](const std::string& to, std::uint32_t argb) {
        std::uint32_t px[2] = {argb, argb};
        return ui::Image::FromArgb(2, 1, px).SavePng(to);
    };
    auto loaded = [&] {
        ui::Image img;
        EXPECT_TRUE(img.Load(name));
        return img;
    };
    ASSERT_TRUE(save(name, 0x80FF0000u));
    EXPECT_EQ(loaded().GetArgb(0, 0), 0x80FF0000u);
    // The second load may be answered from the kept picture and must give the same value, alpha
    // included.
    EXPECT_EQ(loaded().GetArgb(0, 0), 0x80FF0000u);

    ASSERT_TRUE(save(name, 0x800000FFu));  // written again in place
    EXPECT_EQ(loaded().GetArgb(1, 0), 0x800000FFu);
    // Written again within one tick of the file system's clock: the same size and time.
    const auto written = std::filesystem::last_write_time(name);
    const auto size = std::filesystem::file_size(name);
    ASSERT_TRUE(save(name, 0x8000FF00u));
    // Puts the old time back after the write, so that neither time nor size tells the two files
    // apart; a reader going by those alone would return the blue of the step before. The size
    // check guards the premise: with different lengths this step would prove less.
    std::filesystem::last_write_time(name, written);
    ASSERT_EQ(std::filesystem::file_size(name), size);
    EXPECT_EQ(loaded().GetArgb(1, 0), 0x8000FF00u);

    ASSERT_TRUE(save(dir.str() + "/next.png", 0xFF00FF00u));
    std::filesystem::rename(dir.str() + "/next.png", name);  // replaced
    EXPECT_EQ(loaded().GetPixel(0, 0), ui::Rgb(0, 255, 0));

    // Once the file is gone, its kept picture may not answer for it.
    std::filesystem::remove(name);
    ui::Image gone;
    EXPECT_FALSE(gone.Load(name));
    EXPECT_TRUE(gone.IsNull());
}

TEST(Drawing, ResourceIdsMapToFiles) {
    testkit::TempDir dir("uires");
    dir.write("image/pic.png", SampleBytes("pic.png"));
    // The first line is a comment, and the backslash in the path must be read as a separator for
    // 153 to load.
    dir.write("table.tsv", "# kind id file\nbitmap 153 image\\pic.png\npng 7 image/missing.png\n");
    ui::SetResourceBase(dir.path());
    ASSERT_TRUE(ui::LoadResourceTable(dir.path() / "table.tsv"));
    ui::Image img;
    EXPECT_TRUE(img.LoadResource(153));
    EXPECT_EQ(img.GetWidth(), 4);
    EXPECT_FALSE(img.LoadResource(7));    // listed, file missing
    EXPECT_FALSE(img.LoadResource(154));  // not listed
    // The base is process-wide, so it is cleared before the temporary directory goes out of scope;
    // later tests would otherwise resolve ids against it.
    ui::SetResourceBase({});
}

TEST(Drawing, PicturesAskedForAndNotFoundAreCountedByName) {
    testkit::TempDir dir("uimiss");
    dir.write("image/pic.png", SampleBytes("pic.png"));
    dir.write("image/not_a_picture.png", "text");
    ui::SetResourceBase(dir.path());
    ui::RegisterResource(ui::ResourceKind::Bitmap, 4711, "image/pic.png");
    // Starts the count at zero, since earlier tests in the same run also ask for pictures that do
    // not exist.
    ui::ResetMissingPictures();
    ui::Image img;
    EXPECT_TRUE(img.Load(dir.path() / "image/pic.png"));
    EXPECT_TRUE(img.LoadResource(4711));
    EXPECT_FALSE(img.Load(""));  // no file asked for
    EXPECT_EQ(ui::MissingPictureCount(), 0);
    // Pairs a way to ask with the name the miss is listed under: the path for a file, the kind and
    // id for a resource. A file that exists but does not decode counts as missing too.
    const struct {
        std::function<bool()> ask;
        std::string name;
    } misses[] = {
        {[&] { return img.Load(dir.path() / "image/gone.png"); }, (dir.path() / "image/gone.png").string()},
        {[&] { return img.Load(dir.path() / "image/not_a_picture.png"); }, (dir.path() / "image/not_a_picture.png").string()},
        {[&] { return img.LoadResource(4712); }, "bitmap 4712"},
        {[] { return ui::LoadCursorResource(4713) != 0; }, "cursor 4713"},
        {[] { return bool(ui::ResourcePath(ui::ResourceKind::Icon, 4714)); }, "icon 4714"},
    };
    std::vector<std::string> names;
    for (const auto& m : misses) {
        EXPECT_FALSE(m.ask()) << m.name;
        names.push_back(m.name);
    }
    EXPECT_FALSE(img.LoadResource(4712));  // counted again, named once
    // Five misses and one repeat make 6, while the list keeps five names in the order they were
    // first asked for.
    EXPECT_EQ(ui::MissingPictureCount(), 6);
    EXPECT_EQ(ui::MissingPictures(), names);
    ui::ResetMissingPictures();
    EXPECT_EQ(ui::MissingPictureCount(), 0);
    EXPECT_TRUE(ui::MissingPictures().empty());
    ui::SetResourceBase({});
}

TEST(Drawing, AModuleSeesItsOwnIdsBeforeTheSharedTable) {
    testkit::TempDir dir("uimodule");
    const std::string png = SampleBytes("pic.png");
    dir.write("image/own.png", png);
    dir.write("image/shared.png", png);
    // This program's own table (its file name), then the one every module shares.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").filename().string();
    dir.write("image/" + self + ".tsv", "bitmap 5001 image/own.png\n");
    dir.write("image/other_module.tsv", "bitmap 5003 image/own.png\n");
    dir.write("image/resources.tsv", "bitmap 5001 image/shared.png\nbitmap 5002 image/shared.png\n");
    ui::SetResourceBase(dir.path());
    EXPECT_EQ(ui::ResourcePath(ui::ResourceKind::Bitmap, 5001)->filename(), "own.png");
    EXPECT_EQ(ui::ResourcePath(ui::ResourceKind::Bitmap, 5002)->filename(), "shared.png");
    EXPECT_FALSE(ui::ResourcePath(ui::ResourceKind::Bitmap, 5003));  // another module's id
    ui::SetResourceBase({});
}

TEST(Drawing, TwoModulesWithOneCursorIdKeepTheirOwnCursors) {
    testkit::TempDir dir("uicursor");
    const std::string png = SampleBytes("pic.png");
    dir.write("image/this.png", png);
    dir.write("image/plugin.png", png);
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").filename().string();
    // Both tables give id 6100, so the answer depends on which module asks, not on the id.
    dir.write("image/" + self + ".tsv", "cursor 6100 image/this.png\n");
    dir.write("image/real_display_panel.tsv", "cursor 6100 image/plugin.png\n");
    ui::SetResourceBase(dir.path());
    platform::Module plugin;
    ASSERT_EQ(plugin.Load(REAL_DISPLAY_PLUGIN), platform::ModuleError::Ok);
    // The plug-in has to make the call itself, since the lookup goes by the calling module. The
    // handle crosses as a plain 64-bit integer and is cast back here.
    auto pluginCursor = plugin.FindAs<std::uint64_t (*)(int)>("LoadPanelCursor");
    ASSERT_TRUE(pluginCursor);
    const ui::HCursor mine = ui::LoadCursorResource(6100), theirs = ui::HCursor(pluginCursor(6100));
    ASSERT_NE(mine, 0);
    ASSERT_NE(theirs, 0);
    EXPECT_NE(mine, theirs);
    // Loaded again, each module's cursor keeps its handle.
    EXPECT_EQ(ui::LoadCursorResource(6100), mine);
    EXPECT_EQ(ui::HCursor(pluginCursor(6100)), theirs);
    EXPECT_NE(mine, ui::LoadCursor(ui::IDC_HAND));
    ui::SetResourceBase({});
}

TEST(Drawing, APlugInLoadedWhereAnotherWasSeesItsOwnTable) {
    testkit::TempDir dir("uireload");
    const std::string png = SampleBytes("pic.png");
    // Two copies of one library under two names, each with a table named after the copy. Their
    // code is identical, so the file name alone decides which picture id 6200 stands for.
    for (const std::string name : {"first_panel", "second_panel"}) {
        std::filesystem::copy_file(REAL_DISPLAY_PLUGIN, dir.path() / (name + ".so"));
        dir.write("image/" + name + ".png", png);
        dir.write("image/" + name + ".tsv", "cursor 6200 image/" + name + ".png\n");
    }
    ui::SetResourceBase(dir.path());
    auto cursorOf = [&](const std::string& name) {
        // Unloaded on return: the next library may be mapped at its address.
        platform::Module plugin;
        if (plugin.Load(dir.path() / (name + ".so")) != platform::ModuleError::Ok) return ui::HCursor(0);
        auto load = plugin.FindAs<std::uint64_t (*)(int)>("LoadPanelCursor");
        return load ? ui::HCursor(load(6200)) : ui::HCursor(0);
    };
    // The initialisers run left to right, so the first copy is unloaded before the second is
    // loaded. If a table were remembered by load address alone, the second copy could be given the
    // first one's cursor. A failed load gives 0 and is caught below.
    const ui::HCursor first = cursorOf("first_panel"), second = cursorOf("second_panel");
    ASSERT_NE(first, 0);
    ASSERT_NE(second, 0);
    EXPECT_NE(first, second);
    ui::SetResourceBase({});
}

namespace {
class Painted : public ui::Window {
protected:
    void OnPaint() override {
        ui::PaintDc dc(this);
        dc.FillSolidRect(GetClientRect(), kBlue);
        dc.FillSolidRect({0, 0, 5, 5}, kRed);
    }
};
}  // namespace

TEST(Drawing, WindowsRenderTheirPaintAndDrawingOutsidePaintUntilInvalidated) {
    Painted w;
    ASSERT_TRUE(w.Create("p", ui::WS_POPUP | ui::WS_VISIBLE, {0, 0, 40, 30}, nullptr));
    ui::Image img = ui::testing::Render(w.GetSafeHwnd());
    ASSERT_EQ(img.GetWidth(), 40);
    EXPECT_EQ(img.GetPixel(1, 1), kRed);
    EXPECT_EQ(img.GetPixel(30, 20), kBlue);
    {
        // Its own scope, so the client surface is released before the window is rendered.
        ui::ClientDc dc(&w);
        dc.FillSolidRect({20, 10, 30, 20}, kBlack);
    }
    EXPECT_EQ(ui::testing::Render(w.GetSafeHwnd()).GetPixel(25, 15), kBlack);
    // Covers the left half of the black box, columns 20 to 24. Column 22 goes back to blue and
    // column 27 keeps black, so the repaint must be clipped to the invalid part although OnPaint
    // fills the whole client area.
    ui::Rect part{20, 10, 25, 20};
    w.InvalidateRect(&part);
    img = ui::testing::Render(w.GetSafeHwnd());
    EXPECT_EQ(img.GetPixel(22, 15), kBlue);   // wiped by the repaint
    EXPECT_EQ(img.GetPixel(27, 15), kBlack);  // outside the invalid part: stays
}

namespace {
// A child that fills its background through the default erase, or leaves it.
class Layer : public ui::Window {
public:
    bool fill = true;

protected:
    // Returning true says the background is dealt with, so with fill off nothing is painted there
    // and the parent's colour has to show through.
    bool OnEraseBkgnd(ui::Dc& dc) override { return fill ? Window::OnEraseBkgnd(dc) : true; }
    void OnPaint() override {
        ui::PaintDc dc(this);
        // A small mark that shows the paint ran even when the background was left alone.
        dc.FillSolidRect({0, 0, 4, 4}, kBlack);
    }
};
}  // namespace

TEST(Drawing, WhatLiesUnderAChildShowsWhereverItsFillDoesNotCoverIt) {
    ui::Window top;
    ASSERT_TRUE(top.Create("top", ui::WS_POPUP | ui::WS_VISIBLE, {0, 0, 90, 40}, nullptr));
    top.SetBackgroundColor(kRed);
    Layer filled, bare, round;
    ASSERT_TRUE(filled.Create("f", ui::WS_CHILD | ui::WS_VISIBLE, {0, 0, 30, 40}, &top));
    ASSERT_TRUE(bare.Create("b", ui::WS_CHILD | ui::WS_VISIBLE, {30, 0, 60, 40}, &top));
    ASSERT_TRUE(round.Create("r", ui::WS_CHILD | ui::WS_VISIBLE, {60, 0, 90, 40}, &top));
    filled.SetBackgroundColor(kBlue);
    round.SetBackgroundColor(kBlue);
    bare.fill = false;
    // The region is in the child's own coordinates: its corner (0, 0) is (60, 0) in the top
    // window, cut off by the rounding.
    round.SetWindowRgn(ui::Region::RoundRect(0, 0, 30, 40, 12, 12));
    // Each paint alike: the later ones may leave out what a child covers.
    for (int pass = 0; pass < 3; ++pass) {
        SCOPED_TRACE(pass);
        top.InvalidateRect(nullptr);
        ui::PumpMessages();
        const ui::Image img = ui::testing::Render(top.GetSafeHwnd());
        // One probe in the middle of each child: blue fill, red seen through the bare one, blue
        // again inside the region. The pixels at (1, 1) and (31, 1) are the black marks from
        // OnPaint.
        EXPECT_EQ(img.GetPixel(15, 20), kBlue);
        EXPECT_EQ(img.GetPixel(1, 1), kBlack);
        EXPECT_EQ(img.GetPixel(45, 20), kRed);
        EXPECT_EQ(img.GetPixel(31, 1), kBlack);
        EXPECT_EQ(img.GetPixel(75, 20), kBlue);
        EXPECT_EQ(img.GetPixel(60, 0), kRed);  // outside the round corner
    }
    // A fill that stops: what lies beneath is painted again.
    filled.fill = false;
    filled.InvalidateRect(nullptr);
    ui::PumpMessages();
    // The window beneath may be painted after the child, in a later round of messages, so this
    // waits up to five seconds instead of looking once.
    EXPECT_TRUE(ui::PumpMessagesUntil(
        [&] { return ui::testing::Render(top.GetSafeHwnd()).GetPixel(15, 20) == kRed; }, std::chrono::seconds(5)));
}

namespace {
// A page that erases nothing and paints its own background blue: all of it,
// all of it but for a clip, or a part.
class Page : public ui::Window {
public:
    // Clipped and Part both leave columns 20 to 29 of the page bare, one through the clip and one
    // through a smaller rectangle; neither may be taken for full cover.
    enum class Fill { All, Clipped, Part } fill = Fill::All;

protected:
    // Claims the erase as done without painting, so the fill in OnPaint is the page's whole
    // background.
    bool OnEraseBkgnd(ui::Dc&) override { return true; }
    void OnPaint() override {
        ui::PaintDc dc(this);
        if (fill == Fill::Clipped) dc.IntersectClipRect({0, 0, 20, 40});
        dc.FillSolidRect(fill == Fill::Part ? ui::Rect{0, 0, 20, 40} : GetClientRect(), kBlue);
    }
};
}  // namespace

TEST(Drawing, APageThatPaintsAllOfItsBackgroundKeepsWhatLiesUnderItUnpainted) {
    const struct {
        Page::Fill fill;
        bool covers;
    } cases[] = {{Page::Fill::All, true}, {Page::Fill::Clipped, false}, {Page::Fill::Part, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.fill));
        uitest::PaintCounted top;
        ASSERT_TRUE(top.Create("top", ui::WS_POPUP | ui::WS_VISIBLE, {0, 0, 60, 40}, nullptr));
        top.SetBackgroundColor(kRed);
        Page page;
        page.fill = c.fill;
        ASSERT_TRUE(page.Create("p", ui::WS_CHILD | ui::WS_VISIBLE, {0, 0, 30, 40}, &top));
        // Two full paints first, so that what the page covers can be known before paints is set to
        // zero; then just the page is invalidated.
        for (int pass = 0; pass < 2; ++pass) {
            top.InvalidateRect(nullptr);
            ui::PumpMessages();
        }
        top.paints = 0;
        page.InvalidateRect(nullptr);
        ui::PumpMessages();
        // A page that covers itself fully leaves top unpainted; the other two make top paint
        // beneath, which is where the red at column 25 comes from.
        EXPECT_EQ(top.paints == 0, c.covers);
        const ui::Image img = ui::testing::Render(top.GetSafeHwnd());
        EXPECT_EQ(img.GetPixel(10, 20), kBlue);
        EXPECT_EQ(img.GetPixel(25, 20), c.covers ? kBlue : kRed);
        EXPECT_EQ(img.GetPixel(45, 20), kRed);
    }
}

TEST(Drawing, RoundRegionsClipTheWindow) {
    ui::Window w;
    ASSERT_TRUE(w.Create("r", ui::WS_POPUP, {0, 0, 40, 20}, nullptr));
    EXPECT_TRUE(w.WindowRgnContains({0, 0}));
    // The last two values are the width and height of the corner ellipse, so the curve spans three
    // pixels: (0, 0) is cut off, while (3, 0) already lies on the straight top edge.
    w.SetWindowRgn(ui::Region::RoundRect(0, 0, 40, 20, 6, 6));
    EXPECT_TRUE(w.HasWindowRgn());
    EXPECT_FALSE(w.WindowRgnContains({0, 0}));
    EXPECT_TRUE(w.WindowRgnContains({20, 10}));
    EXPECT_TRUE(w.WindowRgnContains({3, 0}));
}

namespace {

// Texts in boxes as the pages draw them. Several share a text, so a kept
// picture answering for another colour, font, box size or format shows.
struct BoxText {
    const char* name;
    std::string text;
    ui::Rect box;
    unsigned format;
    ui::ColorRef colour = kBlack;
    int bkMode = ui::TRANSPARENT;
    int height = 12;
    bool underline = false;
};

// The first five rows share one text and differ from the first in colour, height, underline or box
// width. No box reaches past 150 across or 60 down, so each fits the 160 by 70 surface even when
// moved by (3, 7): 153 and 67.
const BoxText kBoxTexts[] = {
    {"left", "合计金额：100.00元", {4, 3, 150, 23}, ui::DT_SINGLELINE | ui::DT_VCENTER},
    {"red", "合计金额：100.00元", {4, 3, 150, 23}, ui::DT_SINGLELINE | ui::DT_VCENTER, kRed},
    {"bigger", "合计金额：100.00元", {4, 3, 150, 23}, ui::DT_SINGLELINE | ui::DT_VCENTER, kBlack,
     ui::TRANSPARENT, 16},
    {"underlined", "合计金额：100.00元", {4, 3, 150, 23}, ui::DT_SINGLELINE | ui::DT_VCENTER, kBlack,
     ui::TRANSPARENT, 12, true},
    {"narrower box", "合计金额：100.00元", {4, 3, 90, 23}, ui::DT_SINGLELINE | ui::DT_VCENTER},
    {"centre", "确定", {0, 0, 101, 40}, ui::DT_CENTER | ui::DT_VCENTER | ui::DT_SINGLELINE},
    {"right", "确定", {0, 0, 101, 40}, ui::DT_RIGHT | ui::DT_BOTTOM | ui::DT_SINGLELINE},
    {"opaque", "确定", {10, 5, 90, 30}, ui::DT_CENTER | ui::DT_SINGLELINE, kWhite, ui::OPAQUE},
    {"clipped", "请核对缴费信息，确认无误后请付款", {5, 5, 60, 14}, ui::DT_SINGLELINE},
    {"ellipsis", "请核对缴费信息，确认无误后请付款", {5, 5, 100, 25}, ui::DT_SINGLELINE | ui::DT_END_ELLIPSIS},
    {"word break", "请核对缴费信息，确认无误后请付款 please check", {2, 2, 70, 60}, ui::DT_WORDBREAK},
    {"lines", "户名：\n张三\n李四", {2, 2, 100, 60}, ui::DT_LEFT},
    {"tabs", "a\tb\tc", {2, 2, 150, 20}, ui::DT_EXPANDTABS | ui::DT_SINGLELINE},
    {"mnemonic", "&Pay && go", {2, 2, 150, 20}, ui::DT_SINGLELINE},
    {"no prefix", "&Pay && go", {2, 2, 150, 20}, ui::DT_SINGLELINE | ui::DT_NOPREFIX},
    {"wider than the box, right", "请核对缴费信息确认无误", {20, 2, 60, 20}, ui::DT_RIGHT | ui::DT_SINGLELINE},
    {"wider than the box, centre", "请核对缴费信息确认无误", {20, 2, 60, 20}, ui::DT_CENTER | ui::DT_SINGLELINE},
    {"empty", "", {2, 2, 60, 20}, ui::DT_SINGLELINE, kBlack, ui::OPAQUE},
};

int drawCase(ui::Dc& dc, const BoxText& c, ui::Point shift = {}) {
    // Font, colours and mode are set on each call, since TextPage draws the whole table on one
    // surface and a case must not inherit them from the one before.
    ui::LogFont lf = ui::DefaultLogFont();
    lf.lfHeight = c.height;
    lf.lfUnderline = c.underline ? 1 : 0;
    dc.SelectObject(ui::Font(lf));
    dc.SetTextColor(c.colour);
    dc.SetBkColor(kBlue);
    dc.SetBkMode(c.bkMode);
    // All four edges move together, so the box keeps its size: a picture kept for that size may be
    // used again, but has to land at the new place.
    ui::Rect r{c.box.left + shift.x, c.box.top + shift.y, c.box.right + shift.x, c.box.bottom + shift.y};
    return dc.DrawText(c.text, r, c.format);
}

// The text drawn on a memory surface; the pixels and what DrawText returned.
std::pair<ui::Image, int> drawBoxText(const BoxText& c, ui::Point shift = {}) {
    WhiteDc dc(160, 70);
    int h = drawCase(dc, c, shift);
    return {dc.GetImage(), h};
}

// Off the UI thread the text is laid out and drawn afresh each time.
std::pair<ui::Image, int> drawBoxTextAfresh(const BoxText& c, ui::Point shift = {}) {
    // The test's own thread is the UI thread, even when this comes first.
    ui::InitUi();
    std::pair<ui::Image, int> out;
    // The worker writes through the reference, and the result is read only after join.
    std::thread worker([&] { out = drawBoxText(c, shift); });
    worker.join();
    return out;
}

// The first pixel where two pictures differ, or "" if none does.

}  // namespace

TEST(Drawing, TextDrawnAgainInItsBoxIsThePictureOfTextLaidOutAfresh) {
    for (int pass = 0; pass < 2; ++pass)
        for (const auto& c : kBoxTexts) {
            SCOPED_TRACE(std::string(c.name) + (pass ? ", again" : ""));
            // Fresh comes from a worker thread and drawn from this one, where a kept picture may
            // answer; the second pass asks for every text again once all have been drawn.
            const auto fresh = drawBoxTextAfresh(c);
            const auto drawn = drawBoxText(c);
            EXPECT_EQ(drawn.second, fresh.second);
            EXPECT_EQ(firstDifference(drawn.first, fresh.first), "");
            // Two blank pictures would compare equal, so this text must be seen to leave ink.
            if (c.text == "确定") {
                EXPECT_GT(inkBox(drawn.first).Width(), 0);
            }
        }
    // The same box elsewhere on the surface: the same text, moved.
    for (const auto& c : kBoxTexts) {
        SCOPED_TRACE(std::string(c.name) + ", moved");
        EXPECT_EQ(firstDifference(drawBoxText(c, {3, 7}).first, drawBoxTextAfresh(c, {3, 7}).first), "");
    }
}

namespace {
// A page's labels: every case of the table in its box, at a window's offset.
class TextPage : public ui::Window {
protected:
    void OnPaint() override {
        ui::PaintDc dc(this);
        dc.FillSolidRect(GetClientRect(), kWhite);
        // The boxes overlap, so the final pixels depend on the table's order; the expected picture
        // has to be drawn in the same order.
        for (const auto& c : kBoxTexts) drawCase(dc, c);
    }
};
}  // namespace

TEST(Drawing, AWindowsRepaintedTextIsItsFirstPaint) {
    ui::Window top;
    ASSERT_TRUE(top.Create("top", ui::WS_POPUP | ui::WS_VISIBLE, {0, 0, 300, 200}, nullptr));
    TextPage page;
    // 177 - 17 by 79 - 9 is 160 by 70, the size of the surface it is compared with.
    ASSERT_TRUE(page.Create("page", ui::WS_CHILD | ui::WS_VISIBLE, {17, 9, 177, 79}, &top));
    // Every case drawn over the last, once afresh off the UI thread.
    WhiteDc fresh(160, 70);
    std::thread worker([&] {
        for (const auto& c : kBoxTexts) drawCase(fresh, c);
    });
    worker.join();
    const ui::Image want = fresh.GetImage();
    // The second round repaints the same page, when its texts may come from kept pictures; both
    // rounds must equal the picture drawn off the UI thread.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        page.InvalidateRect(nullptr);
        EXPECT_EQ(firstDifference(ui::testing::Render(page.GetSafeHwnd()), want), "");
    }
}
