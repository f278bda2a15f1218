/*
 * Exercises the spreadsheet bridge with a real reading library and sample workbooks, then the
 * saving of the import template and the parsing of amounts. A bridge is loaded from a folder,
 * opens one workbook at a time and reads cells counted from 1 until it is released; a failed open
 * also discards the workbook opened before. The fixture points the global host context at a
 * temporary folder and collects debug output, so tests can look for traces and log entries.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "base/debug_out.h"
#include "base/host_context.h"
#include "base/public_data.h"
#include "remitdesk/spreadsheet_bridge.h"
#include "platform/text.h"
#include "testkit/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps the bytes unchanged for exact comparison. A file that cannot be opened reads
// as an empty string, so callers that compare contents must rule out emptiness themselves.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::string Sheet(const char* name) {
    return (fs::path(TEST_SHEETS) / name).string();
}

// A program folder for the daily log, and the traces the bridge writes.
struct SheetFixture : ::testing::Test {
    testkit::TempDir dir{"sheets"};
    HostContext ctx;
    std::vector<std::string> traced;

    SheetFixture() {
        ctx.m_strAppDir = dir.str() + "/";
        // The folder must exist even if nothing is logged, because listing a missing directory in
        // Logged throws.
        fs::create_directories(dir.path() / "log");
        g_pubdata = &ctx;
        SetDebugOutputSink([this](const std::string& framed) { traced.push_back(framed); });
    }
    // The sink holds this fixture and the global points at its ctx member, so both are reset here,
    // before the members are destroyed.
    ~SheetFixture() override {
        SetDebugOutputSink(nullptr);
        g_pubdata = nullptr;
    }
    // Looks for the text anywhere in a trace, so whatever frames the message does not matter.
    bool Traced(const std::string& text) const {
        for (const auto& t : traced)
            if (t.find(text) != std::string::npos) return true;
        return false;
    }
    // Joins every file in the folder, so tests need not know the log's file name. Directory order
    // is unspecified, so search only for text that lies within one file.
    std::string Logged() const {
        std::string all;
        for (const auto& e : fs::directory_iterator(dir.path() / "log")) all += ReadAll(e.path());
        return all;
    }
};

TEST_F(SheetFixture, WithoutTheLibraryNothingIsReadAndTheLoadIsLogged) {
    remit::SpreadsheetBridge bridge;
    bridge.Load(dir.path());
    EXPECT_FALSE(bridge.loaded());
    EXPECT_TRUE(Traced("加载文件 " + (dir.path() / "ExcelAPI.so").string() + " 失败！"));
    EXPECT_EQ(bridge.Open(Sheet("cells.xls"), 0), -1);
    EXPECT_NE(Logged().find("Excel  excel api文件导致d_InitExcel异常！"), std::string::npos);
    // GetCell turns a failure into empty text, while ReadCell returns no value. Only ReadCell can
    // tell an empty cell from one that could not be read.
    EXPECT_EQ(bridge.GetCell(2, 1), "");
    EXPECT_FALSE(bridge.ReadCell(2, 1));
    EXPECT_FALSE(bridge.SetCellText(2, 1, "x"));
    bridge.Release();
}

TEST_F(SheetFixture, TheLibraryHasNoSetCellSoNothingWritesCells) {
    remit::SpreadsheetBridge bridge;
    bridge.Load(SUITE_BIN_DIR);
    ASSERT_TRUE(bridge.loaded());
    // The missing d_SetCell is traced but does not stop the load; the other three functions must
    // be found. Writing then returns false and the cell keeps its stored text.
    EXPECT_TRUE(Traced("d_SetCell不存在"));
    EXPECT_FALSE(Traced("d_InitExcel不存在") || Traced("d_GetCellstr不存在") || Traced("d_ReleaseExcel不存在"));
    ASSERT_EQ(bridge.Open(Sheet("cells.xls"), 0), 0);
    EXPECT_FALSE(bridge.SetCellText(2, 1, "x"));
    EXPECT_EQ(bridge.GetCell(2, 1), "张三");
}

TEST_F(SheetFixture, CellsReadAsStoredOrRefusedWhenNotExact) {
    remit::SpreadsheetBridge bridge;
    bridge.Load(SUITE_BIN_DIR);
    ASSERT_EQ(bridge.Open(Sheet("cells.xls"), 0), 0);
    using Cell = std::optional<std::string>;
    // No value in text means that the read must be refused, while "" means an empty cell. Cells
    // beyond the data are empty, but row 0 or column 0 is refused because counting starts at 1.
    struct Case {
        int row, col;
        Cell text;
    } cases[] = {
        {1, 1, "收款人姓名"},
        {1, 8, "备注"},
        {2, 2, "6222020200001234567"},     // a 19-digit account typed as text stays whole
        {3, 2, std::nullopt},              // the same as a number lost its last digits
        {2, 4, "102100099996"},
        {2, 5, "500000"},
        {2, 6, "13800138000"},
        {2, 8, "(NULL)"},
        {3, 5, "0.99"},
        {3, 6, "13800138000.0"},
        {3, 7, ".5"},
        {3, 8, "12.5"},
        {4, 2, "1,000"},
        {4, 4, " 7.25 "},
        {4, 5, "499999.99"},
        {4, 6, "-3"},
        {4, 7, "100000000000000"},
        {4, 8, std::nullopt},              // a character GBK lacks
        {5, 1, std::string(200, ' ')},     // replaced below: longer than the first buffer
        {6, 1, ""},                        // below the data
        {2, 30, ""},                       // right of the data
        {0, 1, std::nullopt},
        {2, 0, std::nullopt},
    };
    std::string longText;
    for (int i = 0; i < 200; ++i) longText += "长";
    // Index 18 is the row 5, column 1 entry, so a case inserted above it moves the index. The text
    // is 200 characters of two GBK bytes each, 400 bytes in all.
    cases[18].text = longText;
    for (const auto& c : cases) {
        SCOPED_TRACE("row " + std::to_string(c.row) + " column " + std::to_string(c.col));
        EXPECT_EQ(bridge.ReadCell(c.row, c.col), c.text);
    }
    bridge.Release();
    EXPECT_FALSE(bridge.ReadCell(1, 1)) << "released";
}

TEST_F(SheetFixture, FilesThatAreNoReadableXlsAreRefusedAndReleased) {
    remit::SpreadsheetBridge bridge;
    bridge.Load(SUITE_BIN_DIR);
    for (std::string file : {Sheet("damaged.xls"), Sheet("book.xlsx"), Sheet("none.xls"), dir.str()}) {
        SCOPED_TRACE(file);
        // A good workbook is opened in every round, so the refused read below proves that the
        // failed open dropped it, not that nothing had been open.
        ASSERT_EQ(bridge.Open(Sheet("eleven.xls"), 0), 0);
        EXPECT_LT(bridge.Open(file, 0), 0);
        EXPECT_FALSE(bridge.ReadCell(1, 1)) << "the workbook opened before is gone";
    }
    {
        ASSERT_EQ(bridge.Open(Sheet("eleven.xls"), 0), 0);
        // The guard releases the workbook when the block ends, which is why the read after the
        // block must fail. Payee 11 stands in row 12, one row below its number.
        remit::OpenWorkbook guard(bridge);
        EXPECT_EQ(bridge.GetCell(12, 1), "收款人11");
    }
    EXPECT_FALSE(bridge.ReadCell(12, 1));
}

// Workbooks made to crash, overread or hang the reading library: each read
// ends in this process as a refusal (or, where the library survives it, as a
// sheet), and the workbook opened before is gone.
TEST_F(SheetFixture, HostileWorkbooksNeverTakeTheReadingProcessDown) {
    remit::SpreadsheetBridge bridge;
    bridge.Load(SUITE_BIN_DIR);
    const fs::path hostile = fs::path(SUITE_SOURCE_DIR) / "plugins/remitdesk/fuzz/seeds/sheet_file";
    // Refused (the reader crashed, or found no sheet where the sanitizers let
    // it run on), or read where the library only leaks.
    const struct {
        const char* file;
        bool refused;
    } cases[] = {
        {"wild_read.xls", true},           {"wild_read_2.xls", true},          {"wild_read_or_bad_free.xls", true},
        {"iconv_stack_overread.xls", true}, {"heap_overread_memcpy.xls", true}, {"leak_1024.xls", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Opening the good workbook again gives each case something to lose, and shows that the
        // bridge still works after the case before it.
        ASSERT_EQ(bridge.Open(Sheet("eleven.xls"), 0), 0);
        const int r = bridge.Open((hostile / c.file).string(), 0);
        if (c.refused) {
            EXPECT_LT(r, 0);
            EXPECT_FALSE(bridge.ReadCell(12, 1));
        } else {
            EXPECT_EQ(r, 0);
        }
    }
    // A reader that never ends (a pipe nobody writes to) is stopped at its time.
    testkit::ScopedEnv quick("SUITE_SHEET_READ_MS", "300");
    const fs::path fifo = dir.path() / "never.xls";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(bridge.Open(fifo.string(), 0), -1);
    // The bound is far above the shortened limit, so a slow machine passes while a read that hangs
    // on for seconds fails.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    // A stopped read must leave the bridge usable. The short limit is still in force here, so this
    // ordinary file has to be read within it.
    ASSERT_EQ(bridge.Open(Sheet("eleven.xls"), 0), 0);
    EXPECT_EQ(bridge.GetCell(12, 1), "收款人11");
}

TEST_F(SheetFixture, TheCarriedTemplateIsSavedByteForByte) {
    std::string carried(remit::ImportTemplateBytes());
    // The build's file name came through the GBK execution set.
    std::string built = ReadAll(platform::GbkToUtf8(IMPORT_TEMPLATE).text);
    // Without a minimum size, an empty template and an unreadable built file would compare as
    // equal.
    ASSERT_GT(carried.size(), 512u);
    // Comparing inside ASSERT_TRUE makes a failure print the two sizes instead of the binary
    // contents.
    ASSERT_TRUE(carried == built) << carried.size() << " carried, " << built.size() << " built";
    // The dialogs give GBK paths; the file has the name's UTF-8 form.
    std::string gbkName = dir.str() + "/导入模板.xls";
    fs::path saved = dir.path() / platform::GbkToUtf8("导入模板.xls").text;
    // The temporary stream closes at the end of the statement, so the filler is on disk before the
    // save. If the save overwrote without truncating, leftover x bytes would break the comparison.
    std::ofstream(saved) << std::string(carried.size() * 2, 'x');  // a longer file is replaced whole
    ASSERT_TRUE(remit::SaveImportTemplate(gbkName));
    EXPECT_TRUE(ReadAll(saved) == carried);
    // A missing folder makes the save fail and must not be created; a directory given as the
    // target must fail and survive.
    EXPECT_FALSE(remit::SaveImportTemplate(dir.str() + "/no/t.xls"));
    EXPECT_FALSE(remit::SaveImportTemplate(dir.str()));
    EXPECT_TRUE(fs::is_directory(dir.path()));
    EXPECT_FALSE(fs::exists(dir.path() / "no"));

    remit::SpreadsheetBridge bridge;
    bridge.Load(SUITE_BIN_DIR);
    ASSERT_EQ(bridge.Open(gbkName, 0), 0);
    const char* titles[] = {"收款人姓名", "收款人账号", "收款人开户行", "开户行行号",
                            "付款金额",   "收款人手机号", "用途",     "备注"};
    for (int c = 1; c <= 8; ++c) EXPECT_EQ(bridge.GetCell(1, c), titles[c - 1]);
    // The row under the titles must read as empty, not be refused, so the saved template carries
    // no sample payee there.
    EXPECT_EQ(bridge.ReadCell(2, 1), "");
}

// Blanks are trimmed at the ends only, so " 7.25 " parses but "1 000" and "- 1" do not. One point
// may lead or trail if there is a digit: ".5" and "1." pass, "." fails. Separators, exponents and
// trailing letters reject the whole text, so "12abc" never becomes 12.
TEST(SheetAmount, WhollyDecimalOnceTrimmed) {
    struct Case {
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {"500000.00", 500000.0}, {"499999.99", 499999.99}, {" 7.25 ", 7.25}, {"0.99", 0.99},
        {".5", 0.5},             {"1.", 1.0},              {"-3", -3.0},    {"1,000", std::nullopt},
        {"12abc", std::nullopt}, {"abc", std::nullopt},    {"", std::nullopt}, {".", std::nullopt},
        {"1.2.3", std::nullopt}, {"1e3", std::nullopt},    {"- 1", std::nullopt}, {"1 000", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto v = remit::ParseSheetAmount(c.text);
        // Presence is compared first, so both sides hold a value when they are dereferenced below.
        ASSERT_EQ(v.has_value(), c.value.has_value());
        if (v) {
            EXPECT_DOUBLE_EQ(*v, *c.value);
        }
    }
}

}  // namespace
