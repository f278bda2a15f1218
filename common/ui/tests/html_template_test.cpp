/*
 * Tests CHtmlTemplate, AmountToChineseCapitals and the two bitmap painters. The template tests
 * write pages into a temporary directory that serves as the application directory, fill them, and
 * compare the text in memory with the file written out. The return codes matter as much as the
 * text, since they tell why nothing was filled in.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "base/host_context.h"
#include "commonui/bitmap_painters.h"
#include "commonui/html_template.h"
#include "platform/ui/dc.h"
#include "testkit/temp_dir.h"

namespace ui = platform::ui;

namespace {
// Points the global context at a temporary application directory, so a template can be named by
// its relative path.
struct TemplateTest : ::testing::Test {
    testkit::TempDir dir{"uihtml"};
    HostContext ctx;
    HostContext* saved = nullptr;
    void SetUp() override {
        saved = g_pubdata;
        ctx.m_strAppDir = dir.str() + "/";
        g_pubdata = &ctx;
    }
    // ctx goes away with the fixture, so the global pointer is put back first.
    void TearDown() override { g_pubdata = saved; }
};
}  // namespace

TEST_F(TemplateTest, FillsValuesInOrderAndEscapesThem) {
    dir.write("html/pay.html", "<input value=\"old\"><input value=\"\"><input value=''><p>");
    dir.write("three.html", "<a value=\"\"><b value=\"x\"><c value=\"\">");
    CHtmlTemplate three("three.html");
    // Each call fills the next value attribute and replaces what it held, so the "x" in the second
    // tag is gone.
    for (const char* v : {"1", "2", "3"}) EXPECT_EQ(three.ReplaceHtmlValue(v), 0);
    // 2 means no further value marker was found.
    EXPECT_EQ(three.ReplaceHtmlValue("4"), 2);
    EXPECT_EQ(three.PageText(), "<a value=\"1\"><b value=\"2\"><c value=\"3\">");
    CHtmlTemplate t("html\\pay.html");
    EXPECT_EQ(t.ReplaceHtmlValue("12.00"), 0);
    // This value contains a marker of its own. Its quotes and brackets are escaped and the next
    // search starts after it, so the following call reaches value='' and not the inserted text.
    EXPECT_EQ(t.ReplaceHtmlValue("\"><script>x</script>value="), 0);
    EXPECT_EQ(t.ReplaceHtmlValue("a"), 3);  // value='' holds no double quote after it
    EXPECT_EQ(t.PageText(),
              "<input value=\"12.00\"><input value=\"&quot;&gt;&lt;script&gt;x&lt;/script&gt;value=\"><input "
              "value=''><p>");
    EXPECT_EQ(t.ReplaceHtmlValue("b"), 3);  // the search stays at that marker
    t.WriteTextFile((dir.path() / "out.html").string());
    EXPECT_EQ(dir.read("out.html"), t.PageText());

    CHtmlTemplate missing("html\\none.html");
    // 1 means there is no page, whether the file is missing or no name was given.
    EXPECT_EQ(missing.ReplaceHtmlValue("x"), 1);
    CHtmlTemplate empty;
    EXPECT_EQ(empty.SetHtmlMerchName("x"), 1);
}

TEST_F(TemplateTest, MerchantNameGoesInAsUtf8BeforeTheOldName) {
    dir.write("sign.html", "<span id=\"merchName\">旧名</span>");
    CHtmlTemplate t("sign.html");
    EXPECT_EQ(t.SetHtmlMerchName("新店&"), 0);
    // The name is escaped first and then converted. It goes in right after the tag's closing
    // bracket; the old name stays behind it and its bytes are not converted.
    EXPECT_EQ(t.MergedText(),
              "<span id=\"merchName\">" + CHtmlTemplate::AnsiToUtf8("新店&amp;") + "旧名</span>");
    t.WriteMergedFile((dir.path() / "m.html").string());
    EXPECT_EQ(dir.read("m.html"), t.MergedText());  // the whole page, to its last byte

    dir.write("noanchor.html", "<span>x</span>");
    CHtmlTemplate n("noanchor.html");
    // 2 means the page has no merchName id; 3, below, means that the id is there but no "<"
    // follows it.
    EXPECT_EQ(n.SetHtmlMerchName("x"), 2);
    dir.write("nolt.html", "id=\"merchName\">x");
    CHtmlTemplate l("nolt.html");
    EXPECT_EQ(l.SetHtmlMerchName("x"), 3);
}

// A page ends at its first zero byte and is read whole however long; the
// written page is the user's alone, also over a file that was there.
TEST_F(TemplateTest, PagesEndAtAZeroByteAndAreWrittenOwnerOnly) {
    namespace fs = std::filesystem;
    const std::string longPage = "<input value=\"\">" + std::string(3000, 'x');
    // The length is given because a string made from the bare literal would end at its leading
    // zero.
    dir.write("long.html", longPage + std::string("\0<input value=\"\">", 18));
    CHtmlTemplate t("long.html");
    EXPECT_EQ(t.PageText(), longPage);
    EXPECT_EQ(t.ReplaceHtmlValue("pw"), 0);
    EXPECT_EQ(t.ReplaceHtmlValue("pw"), 2) << "nothing after the zero byte";
    const fs::path out = dir.write("filled.html", "old");
    // Starts with wider rights, so the check below shows that writing over a file narrows them
    // too.
    fs::permissions(out, fs::perms(0644));
    t.WriteTextFile(out.string());
    const fs::perms mine = fs::perms::owner_read | fs::perms::owner_write;
    EXPECT_EQ(fs::status(out).permissions(), mine);
    EXPECT_EQ(dir.read("filled.html"), t.PageText());
    const fs::path merged = dir.path() / "merged.html";
    t.WriteMergedFile(merged.string());
    EXPECT_EQ(fs::status(merged).permissions(), mine);
}

// The table fixes the rules for zeros and endings. Whole yuan end in 整, and 1.2 does not. A run of
// zeros inside the number is read as one 零, as in 1001.5, and 10.05 needs one for its missing jiao
// while 0.05 has nothing before it to separate. Zero, negative amounts and ten million million
// give an empty string.
TEST(AmountCapitals, WorkedAmounts) {
    const struct {
        double yuan;
        const char* text;
    } cases[] = {
        {0, ""},
        {0.05, "伍分"},
        {0.1, "壹角"},
        {0.5, "伍角"},
        {1, "壹元整"},
        {1.2, "壹元贰角"},
        {10, "壹拾元整"},
        {10.05, "壹拾元零伍分"},
        {100, "壹佰元整"},
        {1001.5, "壹仟零壹元伍角"},
        {1050, "壹仟零伍拾元整"},
        {12345.67, "壹万贰仟叁佰肆拾伍元陆角柒分"},
        {100000, "壹拾万元整"},
        {100000000, "壹亿元整"},
        {100010000, "壹亿零壹万元整"},
        {100000005, "壹亿零伍元整"},
        {1000000000000.0, "壹万亿元整"},
        {10000000000000.0, ""},
        {-1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.yuan);
        EXPECT_EQ(AmountToChineseCapitals(c.yuan), c.text);
    }
}

TEST(Painters, GradientRampStopsBeforeWhite) {
    ui::MemoryDc dc(20, 20);
    dc.FillSolidRect({0, 0, 20, 20}, 0);
    // Each step is one shade lighter, starts one row lower and fills 8 rows. From 250 the steps
    // are 0 to 4, ending at 254, so the last band covers rows 5 to 12 and the bottom of 99 is not
    // reached.
    PaintGradient(dc, 0, 0, 10, 99, 250, 250, 250, 8);
    ui::Image img = dc.GetImage();
    EXPECT_EQ(img.GetPixel(0, 1), 0u);  // left + 1 is the first column
    EXPECT_EQ(img.GetPixel(1, 0), 0u);  // top + 1 is the first row
    EXPECT_EQ(img.GetPixel(1, 1), ui::Rgb(250, 250, 250));
    EXPECT_EQ(img.GetPixel(8, 5), ui::Rgb(254, 254, 254));   // row top + 5 belongs to step 4
    EXPECT_EQ(img.GetPixel(9, 5), 0u);                       // right - 1 is outside
    EXPECT_EQ(img.GetPixel(1, 12), ui::Rgb(254, 254, 254));  // the last step's band reaches top + 12
    EXPECT_EQ(img.GetPixel(1, 13), 0u);
    PaintBitmap(dc, 99999, 0, 0);  // unknown id: nothing
    // The gradient left (0, 0) black, so any drawing at that corner would show.
    EXPECT_EQ(dc.GetImage().GetPixel(0, 0), 0u);
}
