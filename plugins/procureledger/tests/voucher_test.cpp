/*
 * Covers what lies behind the voucher dialog: the texts taken from a stored row, the picture drawn
 * from them, and the saving and printing of that picture. Text tests compare strings, while
 * picture tests compare pixels, either between two renderings or after loading a file again.
 * Printing goes to a file printer chosen by an environment variable, which is set only for the
 * scope that needs it. The last test follows a picture through the PDF back to pixels and needs an
 * external converter for that.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "clientdb/client_db.h"
#include "commonui/html_template.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/page_printer.h"
#include "procureledger/procure_download.h"
#include "procureledger/voucher.h"
#include "sim/procurement_book.h"
#include "testkit/temp_dir.h"

namespace ui = platform::ui;

TEST(Voucher, AmountsInWordsAndFigures) {
    // Words come first, then the figures with two decimals, so 120.5 reads ￥120.50. An empty
    // amount counts as zero.
    EXPECT_EQ(procure::FormatAmount("120.5"), AmountToChineseCapitals(120.5) + " ￥120.50");
    EXPECT_EQ(procure::FormatAmount(""), AmountToChineseCapitals(0) + " ￥0.00") << "a missing order";
}

TEST(Voucher, RowTextsStayInTheirColumns) {
    testkit::TempDir dir{"voucher"};
    CClientDb db;
    ASSERT_TRUE(db.Open(dir.str() + "/client.db"));
    db.CreateTablesIfMissing("bhxorderinfo");
    clientdb::ProcureOrderRecord o = procure::MapOrderEntry(sim::procurementOrder(1));
    // The values look like name=value pairs. Were the row passed on as one joined text, "&note=x"
    // would cut the name short and replace the note.
    o.cgsname = "A&note=x";
    o.note = "B&x=1";
    o.ordertime = "2026-1";
    ASSERT_EQ(db.SaveProcureOrder(o), 0);
    const auto row = db.SelectRowColumns("bhxorderinfo", clientdb::sql::Condition::Eq("orderno", o.orderno));
    const procure::VoucherTexts v = procure::VoucherFromRow(o.orderno, row);
    EXPECT_EQ(v.note, "B&x=1");
    EXPECT_EQ(v.date, "2026-1") << "a short ordertime is the whole date";
    EXPECT_EQ(procure::PurchaserFromRow(row).cgsname, "A&note=x");
    // An order that was not found arrives as an empty row and must give empty texts.
    const procure::VoucherTexts none = procure::VoucherFromRow("X", {});
    EXPECT_EQ(none.payman, "");
    EXPECT_EQ(none.date, "");
}

namespace {
bool SamePixels(const ui::Image& a, const ui::Image& b) {
    // Sizes are compared first, so the loops below never ask b for a pixel outside it.
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight()) return false;
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth(); ++x)
            if (a.GetPixel(x, y) != b.GetPixel(x, y)) return false;
    return true;
}
}  // namespace

TEST(Voucher, PayStateIsDrawnAndSavedAsDrawn) {
    procure::VoucherTexts t;
    t.orderNo = "BHX100001";
    t.paystatus = "1";
    const ui::Image paid = procure::RenderVoucher(t, {});
    ASSERT_EQ(paid.GetWidth(), procure::kVoucherWidth);
    // Only "1" is drawn as paid. "0", an empty state and an unknown "2" must come out alike.
    for (const char* other : {"0", "", "2"}) {
        SCOPED_TRACE(other);
        t.paystatus = other;
        const ui::Image unpaid = procure::RenderVoucher(t, {});
        // Compares only the strip that holds the pay state, 75 by 16 pixels, so the difference is
        // known to lie there.
        EXPECT_FALSE(SamePixels(paid.Copy({85, 262, 160, 278}), unpaid.Copy({85, 262, 160, 278})));
        // Drawn again as "0", the whole picture has to match, not just the strip.
        t.paystatus = "0";
        EXPECT_TRUE(SamePixels(unpaid, procure::RenderVoucher(t, {}))) << "every other state reads 未付款";
    }
    testkit::TempDir dir{"voucher"};
    // The extension chooses the format, and a name without one is saved as a bitmap.
    for (const char* name : {"v.bmp", "v.png", "v"}) {
        SCOPED_TRACE(name);
        const std::string path = dir.str() + "/" + name;
        ASSERT_TRUE(ui::SaveImageByExtension(paid, path));
        ui::Image back;
        ASSERT_TRUE(back.Load(path));
        EXPECT_TRUE(SamePixels(back, paid));
        std::ifstream in(path, std::ios::binary);
        char magic[2] = {};
        in.read(magic, 2);
        // The first two bytes show the real format whatever the name says: BM for a bitmap, and
        // 0x89 followed by P for PNG.
        EXPECT_EQ(std::string(magic, 2), std::string(name) == "v.png" ? "\x89P" : "BM");
    }
}

TEST(Voucher, PrintsToAFilePrinterOrSaysThereIsNone) {
    testkit::TempDir dir{"printer"};
    const ui::Image picture = procure::RenderVoucher({}, {});
    {
        // The block ends this setting before the working printer is set below.
        testkit::ScopedEnv printer("SUITE_PRINTER", dir.str() + "/missing/lp");
        EXPECT_EQ(procure::PrintPicture(picture, "交易凭证"), procure::PrintOutcome::NoPrinter);
    }
    testkit::ScopedEnv printer("SUITE_PRINTER", dir.str() + "/lp");
    ASSERT_EQ(procure::PrintPicture(picture, "交易凭证"), procure::PrintOutcome::Printed);
    const std::string pdf = ui::PagePrinter::LastPdfFile();
    // The job number goes between the printer's name and the extension, so a second job does not
    // overwrite the first.
    EXPECT_EQ(pdf, dir.str() + "/lp.1.pdf");
    std::ifstream in(pdf, std::ios::binary);
    std::string head(4, '\0');
    in.read(head.data(), 4);
    EXPECT_EQ(head, "%PDF");
    ASSERT_EQ(procure::PrintPicture(picture, "交易凭证"), procure::PrintOutcome::Printed);
    EXPECT_EQ(ui::PagePrinter::LastPdfFile(), dir.str() + "/lp.2.pdf") << "each job its own file";
}

TEST(Voucher, PrintedPageShowsThePictureWithItsAspect) {
    // The converter is an outside program, so the test is skipped where the shell cannot find it.
    if (std::system("command -v pdftoppm > /dev/null 2>&1") != 0) GTEST_SKIP() << "pdftoppm is not installed";
    testkit::TempDir dir{"printer"};
    testkit::ScopedEnv printer("SUITE_PRINTER", dir.str() + "/lp");
    procure::VoucherTexts t;
    t.orderNo = "BHX100001";
    ui::Image picture = procure::RenderVoucher(t, {});
    {
        // A black frame around the whole picture marks its bounds on the page.
        ui::MemoryDc dc(picture);
        dc.SelectObject(ui::Pen(ui::PS_SOLID, 2, ui::Rgb(0, 0, 0)));
        // A hollow brush keeps Rectangle from painting over the voucher inside the frame.
        dc.SelectObject(ui::Brush::Hollow());
        dc.Rectangle(0, 0, picture.GetWidth(), picture.GetHeight());
        picture = dc.GetImage();
    }
    ASSERT_EQ(procure::PrintPicture(picture, "交易凭证"), procure::PrintOutcome::Printed);
    const std::string command =
        "pdftoppm -png -r 60 -singlefile '" + ui::PagePrinter::LastPdfFile() + "' '" + dir.str() + "/page'";
    // With -singlefile the converter adds no page number to the name, so the result is page.png.
    ASSERT_EQ(std::system(command.c_str()), 0);
    ui::Image page;
    ASSERT_TRUE(page.Load(dir.str() + "/page.png"));
    // The bounds start inside out. Without a dark pixel right stays at -1, and the ASSERT_GT below
    // stops the test.
    int left = page.GetWidth(), top = page.GetHeight(), right = -1, bottom = -1;
    for (int y = 0; y < page.GetHeight(); ++y)
        for (int x = 0; x < page.GetWidth(); ++x) {
            const ui::ColorRef c = page.GetPixel(x, y);
            // A pixel counts as dark only if none of its channels is above 200, which still
            // accepts a frame turned grey by scaling.
            if (ui::GetRValue(c) > 200 || ui::GetGValue(c) > 200 || ui::GetBValue(c) > 200) continue;
            left = std::min(left, x), right = std::max(right, x);
            top = std::min(top, y), bottom = std::max(bottom, y);
        }
    ASSERT_GT(right, left);
    // Both bounds are inclusive, hence the + 1: columns 10 to 19 are ten pixels wide.
    const double aspect = double(right - left + 1) / double(bottom - top + 1);
    EXPECT_NEAR(aspect, double(picture.GetWidth()) / picture.GetHeight(), 0.05);
    // Aspect alone would also accept a tiny picture. On a page 500 pixels wide the frame has to
    // span more than 400.
    EXPECT_GT(right - left + 1, page.GetWidth() * 8 / 10) << "the picture spans the page's width";
}
