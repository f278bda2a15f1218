// Every row of the picture table is built into the program directory, read by
// the window layer at its size, and carries its caption where it has one.
#include <gtest/gtest.h>

#include <QGuiApplication>

#include <cmath>
#include <map>
#include <set>

#include "commonui/gif_decoder.h"
#include "draw.h"
#include "picture_table.h"
#include "platform/ui/app.h"
#include "platform/ui/image.h"
#include "platform/ui/resources.h"
#include "platform/ui/window.h"

namespace fs = std::filesystem;
namespace ui = platform::ui;

namespace {

const pictures::Table& Rows() {
    static const pictures::Table t = pictures::ReadTable(PICTURE_TABLE);
    return t;
}

// Pixels in which two pictures of one size differ.
int Differing(const QImage& a, const QImage& b) {
    const QImage x = a.convertToFormat(QImage::Format_ARGB32), y = b.convertToFormat(QImage::Format_ARGB32);
    int n = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col) n += x.pixel(col, row) != y.pixel(col, row);
    return n;
}

class PictureTable : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ui::InitUi(); }
};

}  // namespace

TEST_F(PictureTable, EveryRowIsBuiltAndReadableAtItsSize) {
    ASSERT_TRUE(Rows().error.empty()) << Rows().error;
    ASSERT_GT(Rows().entries.size(), 400u);
    std::set<std::string> files;
    for (const pictures::Entry& e : Rows().entries) {
        SCOPED_TRACE(e.file);
        EXPECT_TRUE(files.insert(e.file).second) << "named twice";
        ui::Image img;
        ASSERT_TRUE(img.Load(fs::path(SUITE_BIN_DIR) / e.file));
        EXPECT_EQ(img.GetWidth(), e.width);
        EXPECT_EQ(img.GetHeight(), e.height);
    }
}

TEST_F(PictureTable, CaptionedPicturesCarryTheirWords) {
    int captioned = 0;
    for (const pictures::Entry& e : Rows().entries) {
        if (e.caption.empty() || e.kind == "animation" || e.kind == "cursor") continue;
        SCOPED_TRACE(e.file);
        ++captioned;
        pictures::Entry bare = e;
        bare.caption.clear();
        EXPECT_GE(Differing(pictures::Draw(e), pictures::Draw(bare)), 8) << "caption " << e.caption;
        // The file holds the words: it stands out from the drawing without
        // them (beyond the rounding of its format).
        ui::Image built;
        ASSERT_TRUE(built.Load(fs::path(SUITE_BIN_DIR) / e.file));
        const QImage without = pictures::Draw(bare).convertToFormat(QImage::Format_ARGB32);
        int words = 0;
        for (int y = 0; y < e.height; ++y)
            for (int x = 0; x < e.width; ++x) {
                const QRgb a = without.pixel(x, y), b = built.GetArgb(x, y);
                words += std::abs(qRed(a) - qRed(b)) > 24 || std::abs(qGreen(a) - qGreen(b)) > 24 ||
                         std::abs(qBlue(a) - qBlue(b)) > 24 || std::abs(qAlpha(a) - qAlpha(b)) > 24;
            }
        EXPECT_GE(words, 8) << "caption " << e.caption;
    }
    EXPECT_GT(captioned, 200);
}

TEST_F(PictureTable, EveryResourceIdResolvesThroughItsModulesTable) {
    std::map<std::string, std::vector<std::pair<pictures::ResourceId, const pictures::Entry*>>> byModule;
    for (const pictures::Entry& e : Rows().entries)
        for (const pictures::ResourceId& r : e.resources) byModule[r.module].push_back({r, &e});
    ASSERT_GE(byModule.size(), 15u);
    ui::SetResourceBase(SUITE_BIN_DIR);
    for (const auto& [module, ids] : byModule) {
        SCOPED_TRACE(module);
        ASSERT_TRUE(ui::LoadResourceTable(fs::path(SUITE_BIN_DIR) / "image" / (module + ".tsv")));
        for (const auto& [r, e] : ids) {
            SCOPED_TRACE(r.kind + " " + std::to_string(r.id));
            const ui::ResourceKind kind = r.kind == "cursor" ? ui::ResourceKind::Cursor
                                          : r.kind == "icon" ? ui::ResourceKind::Icon
                                                             : ui::ResourceKind::Bitmap;
            const auto path = ui::ResourcePath(kind, r.id);
            ASSERT_TRUE(path);
            EXPECT_EQ(fs::path(*path), fs::path(SUITE_BIN_DIR) / e->file);
            if (kind == ui::ResourceKind::Cursor) {
                EXPECT_NE(ui::LoadCursorResource(r.id), 0u);
            }
            if (kind == ui::ResourceKind::Bitmap) {
                ui::Image img;
                EXPECT_TRUE(img.LoadResource(r.id));
                EXPECT_EQ(img.GetWidth(), e->width);
            }
        }
    }
    ui::SetResourceBase({});
}

TEST_F(PictureTable, AnimationsHaveTheirFrames) {
    int animations = 0;
    for (const pictures::Entry& e : Rows().entries) {
        if (e.kind != "animation") continue;
        SCOPED_TRACE(e.file);
        ++animations;
        gif::Decoder d;
        ASSERT_TRUE(d.LoadFile((fs::path(SUITE_BIN_DIR) / e.file).c_str()));
        EXPECT_EQ(d.Width(), e.width);
        // Eight frames, each unlike the one before, then the first again.
        std::vector<std::vector<std::uint8_t>> frames;
        for (int i = 0; i < 9; ++i) {
            auto f = d.NextFrame();
            ASSERT_TRUE(f);
            frames.push_back(f->pixels);
        }
        for (int i = 1; i < 8; ++i) EXPECT_NE(frames[std::size_t(i)], frames[std::size_t(i - 1)]);
        EXPECT_EQ(frames[8], frames[0]);
    }
    EXPECT_GE(animations, 3);
}

namespace {

// The contrast of white words on the picture's mean colour (1 none, 21 most).
double WhiteContrast(const ui::Image& img) {
    const auto linear = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    double sum = 0;
    int n = 0;
    for (int y = 0; y < img.GetHeight(); ++y)
        for (int x = 0; x < img.GetWidth(); ++x) {
            const std::uint32_t p = img.GetArgb(x, y);
            if ((p >> 24) < 0x80) continue;
            sum += 0.2126 * linear(((p >> 16) & 0xFF) / 255.0) + 0.7152 * linear(((p >> 8) & 0xFF) / 255.0) +
                   0.0722 * linear((p & 0xFF) / 255.0);
            ++n;
        }
    return n ? 1.05 / (sum / n + 0.05) : 1.0;
}

}  // namespace

// The payment pages' skinned buttons write their captions in white: every
// enabled face carries them legibly, and the disabled face is the palest.
TEST_F(PictureTable, WhiteCaptionedSkinsReadAsEnabledUntilDisabled) {
    const auto contrast = [](const char* name) {
        ui::Image img;
        EXPECT_TRUE(img.Load(fs::path(SUITE_BIN_DIR) / "image/res/checkoutslip" / name)) << name;
        return WhiteContrast(img);
    };
    const struct {
        std::vector<const char*> enabled;
        const char* disabled;
    } skins[] = {{{"2121.png", "2119.png", "2122.png"}, "2120.png"},  // pay, reprint, ticket
                 {{"2143.png", "2145.png"}, "2144.png"}};             // exit
    for (const auto& skin : skins) {
        SCOPED_TRACE(skin.disabled);
        const double disabled = contrast(skin.disabled);
        for (const char* face : skin.enabled) {
            EXPECT_GE(contrast(face), 2.5) << face;
            EXPECT_GT(contrast(face), disabled) << face;
        }
    }
}

// Where a window gives a picture's size in pixels (it draws it whole, takes its
// size, or skins a control of that size), the picture has it: a larger one is
// cut off at the edge, a smaller one leaves a bare strip.
TEST_F(PictureTable, PicturesHaveTheSizeTheirWindowsGive) {
    const struct {
        const char* file;
        int width, height;
    } given[] = {
        {"image/res/orderdetail/11011.png", 720, 272},  // the detail pages' table of cells
        {"image/res/termfleet/129.png", 400, 295},      // the window takes its size
        {"image/res/quicktill/5031.png", 114, 58},      // the tip button
        {"image/res/fundsweep/13083.png", 95, 22},      // the guide button
        {"image/res/fundsweep/13038.png", 90, 22},      // the back button
        {"image/res/procureledger/1010.png", 158, 74},  // the voucher's logo
        {"image/res/procureledger/1011.png", 767, 245}, // the voucher's form, under its texts
    };
    for (const auto& g : given) {
        SCOPED_TRACE(g.file);
        const pictures::Entry* row = nullptr;
        for (const pictures::Entry& e : Rows().entries)
            if (e.file == g.file) row = &e;
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->width, g.width);
        EXPECT_EQ(row->height, g.height);
    }
}

// A form's cells share their frame lines; a labelled cell is shaded and
// carries its words, a value cell stays white for the window's text.
TEST_F(PictureTable, AFormFramesItsCellsAndShadesOnlyTheLabelledOnes) {
    pictures::Entry e;
    e.kind = "form";
    e.family = "paleblue";
    e.width = 81;
    e.height = 25;
    e.caption = "0,0,40,24,\xe5\x85\xa8\xe7\xa7\xb0;40,0,40,24,";  // 全称, then its value
    const QImage img = pictures::Draw(e).convertToFormat(QImage::Format_ARGB32);
    const QRgb rim = img.pixel(40, 12);
    EXPECT_NE(rim, qRgb(255, 255, 255)) << "the shared line";
    EXPECT_NE(img.pixel(39, 12), rim) << "drawn once";
    EXPECT_NE(img.pixel(41, 12), rim);
    EXPECT_EQ(img.pixel(60, 12), qRgb(255, 255, 255)) << "the value cell";
    EXPECT_NE(img.pixel(2, 2), qRgb(255, 255, 255)) << "the label cell is shaded";
    pictures::Entry bare = e;
    bare.caption = "0,0,40,24,;40,0,40,24,";
    EXPECT_GE(Differing(pictures::Draw(e), pictures::Draw(bare)), 8) << "the label's words";
}
