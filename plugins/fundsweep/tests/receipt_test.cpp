#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "commonui/html_template.h"
#include "delivered_db.h"
#include "receipt.h"
#include "testkit/temp_dir.h"

namespace {
std::string Read(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
std::string Value(const fund::Placeholders& pairs, const std::string& key) {
    for (const auto& p : pairs)
        if (p.first == key) return p.second;
    return "?";
}
fund::ReceiptInput Input(const std::string& amount) {
    return {amount, "2.00", "资金归集", "备注<b>&", "F202612270001", "输入银行", "6217003300112233445", "付款人甲"};
}
}  // namespace

TEST(FundReceipt, FieldsShowCapitalsOfAmountAndOfAmountLessFee) {
    const auto pairs = fund::ReceiptPlaceholders(Input("100.00"), "测试归集银行", "某银行", "cashier", "2026-12-27");
    ASSERT_EQ(pairs.size(), 16u);
    EXPECT_EQ(pairs.front().first, "%A1");
    EXPECT_EQ(pairs.back().first, "%H2");
    EXPECT_EQ(AmountToChineseCapitals(98), "玖拾捌元整");
    EXPECT_EQ(Value(pairs, "%E1"), "人民币：" + AmountToChineseCapitals(98) + " ￥98.00");
    EXPECT_EQ(Value(pairs, "%G1"), "人民币：" + AmountToChineseCapitals(100) + " ￥100.00");
    EXPECT_EQ(Value(pairs, "%F1"), "￥2.00");
    EXPECT_EQ(Value(pairs, "%C1"), "621700*********3445");
    EXPECT_EQ(Value(pairs, "%B2"), "测试归集银行");
    EXPECT_EQ(Value(pairs, "%D1"), "某银行");
    // The amount text itself stays as typed in the total.
    const auto plain = fund::ReceiptPlaceholders(Input("100"), "", "", "", "");
    EXPECT_EQ(Value(plain, "%G1"), "人民币：" + AmountToChineseCapitals(100) + " ￥100");
    EXPECT_EQ(Value(plain, "%E1"), "人民币：" + AmountToChineseCapitals(98) + " ￥98.00");
}

TEST(FundReceipt, SaveNamesEndInHtml) {
    const std::pair<const char*, const char*> cases[] = {
        {"/t/a.HTML", "/t/a.HTML"}, {"/t/a.html", "/t/a.html"}, {"/t/a.htm", "/t/a.htm.html"}, {"/t/a", "/t/a.html"}};
    for (const auto& [chosen, want] : cases) EXPECT_EQ(fund::ReceiptSavePath(chosen), want);
}

TEST(FundReceipt, PageFromTheTemplateMadeOnceThenAsEdited) {
    testkit::TempDir dir{"fund-receipt"};
    const std::string prog = dir.str() + "/";
    const auto pairs = fund::ReceiptPlaceholders(Input("100.00"), "测试归集银行", "某银行", "cashier", "2026-12-27");
    const std::string out = prog + "r.html";
    ASSERT_EQ(fund::WriteReceiptFile(prog, "http://static.example.com/", out, pairs), 0);
    EXPECT_EQ(Read(prog + "jypz.mb"), fund::BuiltInReceiptTemplate("http://static.example.com/"));
    const std::string page = Read(out);
    EXPECT_NE(page.find("<td>621700*********3445</td>\r\n"), std::string::npos);
    EXPECT_NE(page.find("记账日期：2026-12-27</span>\r\n"), std::string::npos);
    EXPECT_NE(page.find("http://static.example.com/piliang.css"), std::string::npos);
    EXPECT_EQ(page.find("%"), std::string::npos);
    EXPECT_EQ(page.find("备注&lt;b&gt;"), std::string::npos);  // %G2 has no cell
    EXPECT_EQ(page.find("\n", page.find("</html>")), page.find("</html>") + 8);  // CR LF to the end

    // An edited template is used as it is: one placeholder a line, the first listed.
    std::ofstream(prog + "jypz.mb", std::ios::binary | std::ios::trunc) << "<p>%B1 %A1</p>\n<p>%G2</p>\n";
    ASSERT_EQ(fund::WriteReceiptFile(prog, "", out, pairs), 0);
    EXPECT_EQ(Read(out), "<p>%B1 2026-12-27</p>\r\n<p>备注&lt;b&gt;&amp;</p>\r\n");
    // Deleted, it is made again from the built-in page.
    std::filesystem::remove(prog + "jypz.mb");
    ASSERT_EQ(fund::WriteReceiptFile(prog, "", out, pairs), 0);
    EXPECT_TRUE(std::filesystem::exists(prog + "jypz.mb"));
    // An output that cannot be written is said so.
    EXPECT_EQ(fund::WriteReceiptFile(prog, "", prog + "missing/r.html", pairs), 2);
}

TEST(FundReceipt, ThePageEqualsTheKeptGbkPage) {
    testkit::TempDir dir{"fund-receipt"};
    const std::string prog = dir.str() + "/";
    fund::ReceiptInput in{"100.00", "2.00", "资金归集", "十二月<货款>", "F202612270001", "输入银行",
                          "6222600810012345678", "付款人甲"};
    const auto pairs = fund::ReceiptPlaceholders(in, "测试归集银行", "某银行", "cashier", "2026-12-27");
    const std::string out = prog + "r.html";
    ASSERT_EQ(fund::WriteReceiptFile(prog, "http://static.example.com/", out, pairs), 0);
    const std::string want = Read(std::filesystem::path(TEST_DATA_DIR) / "receipt_golden.html");
    ASSERT_FALSE(want.empty());
    EXPECT_EQ(Read(out), want) << "written: " << out;
}

TEST(FundReceipt, PayerBankFromThePayeeBookByTheWholeNumber) {
    testkit::TempDir dir{"fund-receipt"};
    const std::string prog = dir.str() + "/";
    EXPECT_EQ(fund::PayerBank(prog + "none/", "6217009900556677881", "输入银行"), "输入银行");
    ASSERT_EQ(clientdb::fixture::MakeDeliveredDb(dir.path() / "client.db"), "");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((prog + "client.db").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "insert into sfkrgl(Account,Bankname,Name) values('6217009900556677881','BankA','x')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);
    EXPECT_EQ(fund::PayerBank(prog, "6217009900556677881", "输入银行"), "BankA");
    EXPECT_EQ(fund::PayerBank(prog, "621700*********7881", "输入银行"), "");
}
