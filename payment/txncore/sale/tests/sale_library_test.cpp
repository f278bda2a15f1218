// The sale road as a host sees it: txncore.so loaded by file name from a
// program folder, padlink.so beside it talking to the terminal simulator on a
// pseudo-terminal, the front-end simulator on loopback.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include <sqlite3.h>
#include "sale_rig.h"

#include "platform/module.h"
#include "sim/terminal_sim.h"
#include "testkit/temp_dir.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using saletest::SaleFn;

class SaleLibrary : public ::testing::Test {
protected:
    static void SetUpTestSuite() { env_ = new Env(); }
    static void TearDownTestSuite() {
        delete env_;
        env_ = nullptr;
    }

    using Env = saletest::LibraryRig;
    static Env* env_;

    void SetUp() override {
        ASSERT_TRUE(env_ && env_->sale) << "txncore.so did not load or start";
        env_->fe.clear();
        env_->pad.clear();
    }

    static std::string params(const std::string& order, const char* amount, const char* type,
                              const std::string& voided = "0") {
        return Env::Params(order, amount, type, voided);
    }
    int voidSale(const std::string& order, const std::string& voided) {
        auto fn = env_->lib.FindAs<int (*)(const char*, const char*, const char*, const char*, const char*,
                                           char*, int*, char*)>("do_brisko_void");
        const std::string p = params(order, "12345", "1", voided), url = env_->fe.url();
        std::memset(card, 0, sizeof card);
        return fn("cashier", "000001", "0001", url.c_str(), p.c_str(), code, &codeLen, card);
    }
    int sale(const std::string& order, int flag = 0, const char* amount = "12345") {
        const std::string params = SaleLibrary::params(order, amount, "0");
        std::memset(code, 0, sizeof code);
        std::memset(card, 0, sizeof card);
        codeLen = 0;
        const std::string url = env_->fe.url();
        return env_->sale("cashier", "000001", "0001", url.c_str(), params.c_str(), code, &codeLen, card,
                          flag);
    }
    std::string error() { return env_->Error(); }
    int count(const std::string& type) { return env_->fe.count(type); }
    // A Ter_information value of the program folder's terminal store (UTF-8).
    static std::string TerminalRow(const char* name);

    char code[4] = {};
    int codeLen = 0;
    char card[21] = {};
};

SaleLibrary::Env* SaleLibrary::env_ = nullptr;

std::string SaleLibrary::TerminalRow(const char* name) {
    std::string value;
    sqlite3* db = nullptr;
    const auto path = (env_->dir.path() / "prog" / "brisko.sqlite").string();
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT Param_val FROM Ter_information WHERE Param_name = ?", -1, &st,
                               nullptr) == SQLITE_OK) {
            sqlite3_bind_text(st, 1, name, -1, SQLITE_TRANSIENT);
            if (sqlite3_step(st) == SQLITE_ROW)
                if (const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) value = t;
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return value;
}

sim::Script st(const char* status) {
    sim::Script s;
    s.status = status;
    return s;
}

}  // namespace

TEST_F(SaleLibrary, WholeSaleSignsInOncePrintsUploadsAndNotifies) {
    ASSERT_EQ(sale("E2E0001"), 1) << error();
    EXPECT_EQ(count("3000"), 1);
    EXPECT_EQ(std::string(code, 3), "000");
    EXPECT_EQ(std::string(card, 19), "622202*********0123");
    ASSERT_TRUE(env_->fe.waitFor("1004", 5s));
    // The sale and the print-state upload.
    EXPECT_EQ(count("3001"), 2);
    ASSERT_FALSE(env_->pad.printed().empty());
    const auto sale3001 = env_->fe.waitFor("3001", 1s);
    ASSERT_TRUE(sale3001 && sale3001->enveloped);
    const auto check = saletest::FrontEnd::check(sale3001->packet);
    EXPECT_TRUE(check.macOk);
    EXPECT_EQ(check.pin, "123456");

    env_->fe.clear();
    ASSERT_EQ(sale("E2E0002"), 1) << error();
    EXPECT_EQ(count("3000"), 0);  // the day's keys are in the store
}

TEST_F(SaleLibrary, CardAndPinAreRetriedUpToThreeTimes) {
    env_->pad.script("1005", st("02"));
    env_->pad.script("1005", st("02"));
    env_->pad.script("1007", st("05"));
    ASSERT_EQ(sale("E2E0003"), 1) << error();
    EXPECT_EQ(env_->pad.framesWith("1005").size(), 3u);
    EXPECT_EQ(env_->pad.framesWith("1007").size(), 2u);

    for (int i = 0; i < 3; ++i) env_->pad.script("1005", st("02"));
    EXPECT_EQ(sale("E2E0004"), -3);
    EXPECT_EQ(error(), "T13 获取磁道失败");
}

TEST_F(SaleLibrary, LargeAmountAsksForIdentityData) {
    ASSERT_EQ(sale("E2E0005", 1), 1) << error();
    EXPECT_EQ(env_->pad.framesWith("1030").size(), 1u);
    const auto s = env_->fe.waitFor("3001", 1s);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->packet.substr(32, 4), "0024");
}

TEST_F(SaleLibrary, FailureCodesReachTheCaller) {
    env_->fe.refuse("3001", "05", "拒绝交易", 1);
    EXPECT_EQ(sale("E2E0006"), -5);
    EXPECT_EQ(error(), "消费异常：错误码05--拒绝交易");

    env_->pad.script("1007", st("06"));
    env_->pad.script("1007", st("06"));
    env_->pad.script("1007", st("06"));
    EXPECT_EQ(sale("E2E0007"), -4);

    env_->pad.script("1030", st("01"));
    EXPECT_EQ(sale("E2E0008", 1), -8);

    {
        std::vector<std::unique_ptr<testkit::ScopedEnv>> none;
        for (int n = 1; n <= 99; ++n)
            none.push_back(
                std::make_unique<testkit::ScopedEnv>("SUITE_COM" + std::to_string(n), std::string()));
        EXPECT_EQ(sale("E2E0009"), -1);
        char a[8] = {}, b[8] = {}, m[512] = {};
        env_->payError(a, b, m);
        EXPECT_EQ(std::string(a, 4), "9999");
    }
}

TEST_F(SaleLibrary, VoucherPrintedOnTheTerminalAndItsPrintStateUploaded) {
    ASSERT_EQ(sale("E2E0010", 0, "5"), 1) << error();
    ASSERT_EQ(env_->pad.printed().size(), 1u);
    bool uploaded = false;
    for (const auto& r : env_->fe.requests()) {
        if (r.transType != "3001" || r.packet.size() != 150 || r.packet.substr(32, 4) != "0018") continue;
        EXPECT_FALSE(r.enveloped);
        EXPECT_EQ(r.packet.substr(4 + 65 + 69, 4), "0000");  // printed
        uploaded = true;
    }
    EXPECT_TRUE(uploaded);
    const auto notice = env_->fe.waitFor("1004", 5s);
    ASSERT_TRUE(notice);
    EXPECT_NE(notice->message.find("\"TransKind\":\"消费\""), std::string::npos);
    EXPECT_NE(notice->message.find("\"Amount\":\"000000000005\""), std::string::npos);
}

TEST_F(SaleLibrary, VoidAndItsReplyMac) {
    ASSERT_EQ(sale("E2E0011"), 1) << error();
    env_->fe.clear();
    ASSERT_EQ(voidSale("E2E0012", "E2E0011"), 1) << error();
    const auto v = env_->fe.waitFor("3001", 1s);
    ASSERT_TRUE(v && !v->enveloped);
    EXPECT_EQ(v->packet.substr(32, 4), "0022");
    EXPECT_TRUE(saletest::FrontEnd::check(v->packet).macOk);
    EXPECT_EQ(std::string(card, 19), "622202*********0123");
    ASSERT_TRUE(env_->fe.waitFor("1004", 5s));

    env_->fe.clear();
    env_->fe.spoilNextVoidMac();
    EXPECT_EQ(voidSale("E2E0013", "E2E0011"), -5);
    EXPECT_EQ(error(), "T25 消费撤消，返回报文MAC校验错");
    EXPECT_EQ(env_->fe.count("1004"), 0);  // never reported as voided
}

TEST_F(SaleLibrary, BalanceIsShownOnTheTerminal) {
    auto query =
        env_->lib
            .FindAs<int (*)(const char*, const char*, const char*, const char*, const char*, char*, int*)>(
                "do_brisko_query");
    ASSERT_TRUE(query);
    const std::string url = env_->fe.url();
    const struct {
        const char* fen;
        const char* shown;
    } cases[] = {{"000000000000", "0.00"}, {"000000000099", "0.99"}, {"000000012345", "123.45"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        env_->fe.clear();
        env_->pad.clear();
        env_->fe.balance(c.fen);
        std::memset(code, 0, sizeof code);
        codeLen = 0;
        EXPECT_EQ(query("cashier", "000001", "0001", url.c_str(), "898440153990001", code, &codeLen), 1);
        const auto q = env_->fe.waitFor("3001", 1s);
        ASSERT_TRUE(q);
        EXPECT_EQ(q->packet.substr(32, 4), "0016");
        // The caller learns only that the query went through: no outputs, no
        // error, and the message window's text; the balance is the pad's.
        EXPECT_EQ(codeLen, 0);
        EXPECT_EQ(code[0], 0);
        char a[8] = {}, b[8] = {}, m[512] = {};
        EXPECT_EQ(env_->payError(a, b, m), 0);
        EXPECT_EQ(TerminalRow("for_brisko_msg"), u8"余额查询成功，请查看机具显示");
        const auto tips = env_->pad.framesWith("1013");
        ASSERT_EQ(tips.size(), 1u);
        const std::string d(tips[0].bytes.begin() + 6, tips[0].bytes.end());
        ASSERT_EQ(d.size(), 2u + 4 * 16);
        EXPECT_EQ(d.substr(0, 2), "60");
        EXPECT_EQ(d.substr(2, 16), std::string("余额") + std::string(12, ' '));
        EXPECT_EQ(d.substr(18, 16), c.shown + std::string(16 - std::strlen(c.shown), ' '));
        EXPECT_EQ(d.substr(34, 32), std::string(32, ' '));
    }
}

TEST_F(SaleLibrary, ReprintOfAnEarlierOrder) {
    ASSERT_EQ(sale("E2E0020"), 1) << error();
    env_->pad.clear();  // the front end keeps the sale: the reprint finds it there
    auto reprint = env_->lib.FindAs<int (*)(const char*, const char*, const char*, const char*, const char*,
                                            const char*, char*, int*)>("do_brisko_reprint");
    ASSERT_TRUE(reprint);
    const std::string url = env_->fe.url();
    EXPECT_EQ(reprint("cashier", "000001", "0001", url.c_str(), "E2E0020", "898440153990001", code, &codeLen),
              1)
        << error();
    EXPECT_EQ(env_->fe.count("1002"), 1);
    ASSERT_EQ(env_->pad.printed().size(), 1u);
    bool uploaded = false;
    for (const auto& r : env_->fe.requests())  // printed, as a reprint
        uploaded |=
            r.packet.size() == 150 && r.packet.substr(32, 4) == "0018" && r.packet.substr(138, 4) == "0100";
    EXPECT_TRUE(uploaded);
    EXPECT_EQ(reprint("cashier", "000001", "0001", url.c_str(), "NOSUCH", "898440153990001", code, &codeLen),
              -1);
    EXPECT_EQ(error(), "重打异常：错误码25--原始交易找不到");
}

TEST_F(SaleLibrary, DialupSaleAndVoidRegisterUploadAndNotify) {
    using Fn = int (*)(const char*, const char*, const char*, const char*, const char*, char*, int*, char*);
    auto dsale = env_->lib.FindAs<Fn>("do_briskodpos_sale");
    auto dvoid = env_->lib.FindAs<Fn>("do_briskodpos_void");
    ASSERT_TRUE(dsale && dvoid);
    const std::string url = env_->fe.url();
    std::string p = params("E2E0030", "2000", "11");
    char out6[4] = {}, out8[21] = {};
    int out7 = 0;
    ASSERT_EQ(dsale("cashier", "000001", "0001", url.c_str(), p.c_str(), out6, &out7, out8), 1) << error();
    EXPECT_EQ(std::string(out6, 2), "00");
    EXPECT_EQ(out7, 2);
    std::vector<std::string> codes;
    std::string regTick, upTick;
    for (const auto& r : env_->fe.requests()) {
        if (r.transType != "3001") continue;
        codes.push_back(r.packet.substr(32, 4));
        if (codes.back() == "0101") regTick = r.packet.substr(8, 24);
        if (codes.back() == "0103") upTick = r.packet.substr(8, 24);
    }
    EXPECT_EQ(codes, (std::vector<std::string>{"0101", "0103"}));
    ASSERT_EQ(regTick.size(), 24u);
    EXPECT_EQ(std::stoull(upTick), std::stoull(regTick) + 1);
    const auto n = env_->fe.waitFor("1004", 1s);
    ASSERT_TRUE(n);
    EXPECT_NE(n->message.find("\"TransKind\":\"DS\""), std::string::npos);
    EXPECT_NE(n->message.find("\"CYTermNo\":\"66660001\""), std::string::npos);
    EXPECT_EQ(env_->dpos.framesWith("1203").size(), 1u);

    env_->fe.clear();
    p = params("E2E0031", "2000", "14", "E2E0030");
    ASSERT_EQ(dvoid("cashier", "000001", "0001", url.c_str(), p.c_str(), out6, &out7, out8), 1) << error();
    EXPECT_EQ(out7, 3);
    const auto v = env_->fe.waitFor("1004", 1s);
    ASSERT_TRUE(v);
    EXPECT_NE(v->message.find("\"TransKind\":\"DV\""), std::string::npos);

    env_->fe.clear();
    env_->fe.refuse("3001", "96", "系统故障", 1);
    EXPECT_EQ(dsale("cashier", "000001", "0001", url.c_str(), params("E2E0032", "2000", "11").c_str(), out6,
                    &out7, out8),
              -2);
    EXPECT_EQ(error(), "拨号请求异常：错误码96--系统故障");
}

namespace {

// The card-BIN store beside the library: issuer prefixes and their card types.
void WriteCardBins(const fs::path& file) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.string().c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE IF NOT EXISTS t_card_bin(issue_data TEXT, card_type TEXT);"
                           "DELETE FROM t_card_bin;"
                           "INSERT INTO t_card_bin VALUES('622202','1'),('621700','0');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
}

}  // namespace

TEST_F(SaleLibrary, ModelRoadChipCreditAndDebitHandOver) {
    WriteCardBins(env_->dir.path() / "prog" / "cardbin.db3");
    auto qsy = env_->lib.FindAs<SaleFn>("tans_QSY");
    ASSERT_TRUE(qsy);
    const std::string url = env_->fe.url();
    sim::TestCard chip;
    chip.kind = '1';
    env_->pad.setCard(chip);
    std::string p = params("E2E0040", "12345", "0");
    EXPECT_EQ(qsy("cashier", "000001", "0001", url.c_str(), p.c_str(), code, &codeLen, card, 0), 2)
        << error();
    const auto s = env_->fe.waitFor("3001", 1s);
    ASSERT_TRUE(s && s->enveloped);
    EXPECT_EQ(s->packet.substr(32, 4), "0026");
    EXPECT_EQ(env_->pad.framesWith("1057").size(), 1u);  // chip data read
    EXPECT_EQ(env_->pad.framesWith("1059").size(), 1u);  // chip flow ended
    ASSERT_TRUE(env_->fe.waitFor("1004", 5s));

    env_->fe.clear();
    sim::TestCard debit;
    debit.track2 = "6217001234567890123=25121010000012300";
    env_->pad.setCard(debit);
    p = params("E2E0041", "12345", "0");
    EXPECT_EQ(qsy("cashier", "000001", "0001", url.c_str(), p.c_str(), code, &codeLen, card, 0), 1)
        << error();
    bool registered = false;
    for (const auto& r : env_->fe.requests())
        registered |= r.packet.size() > 36 && r.packet.substr(32, 4) == "0101";
    EXPECT_TRUE(registered);  // handed to the dial-up terminal
    env_->pad.setCard(sim::TestCard{});
}

namespace {

// Makes the next card flow sign in again (another process may do the same).
void ForgetSignInDay(const fs::path& store) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(store.string().c_str(), &db), SQLITE_OK);
    sqlite3_busy_timeout(db, 2000);
    ASSERT_EQ(sqlite3_exec(db, "UPDATE Ter_information SET Param_val='' WHERE Param_name='YLSignInDate';",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
}

}  // namespace

TEST_F(SaleLibrary, EncryptedRoadAndAVoucherThatFailsAfterTheCharge) {
    const fs::path store = env_->dir.path() / "prog" / "brisko.sqlite";
    ForgetSignInDay(store);
    env_->fe.signInEncrypted();
    ASSERT_EQ(sale("E2E0050"), 1) << error();
    const auto s = env_->fe.waitFor("3001", 1s);
    ASSERT_TRUE(s);
    EXPECT_FALSE(s->enveloped);
    EXPECT_EQ(s->packet.substr(32, 4), "0112");
    EXPECT_EQ(env_->pad.framesWith("1105").size(), 1u);  // the card stays in the terminal
    EXPECT_EQ(env_->pad.framesWith("1109").size(), 1u);  // the terminal packs the request
    EXPECT_EQ(env_->pad.framesWith("1113").size(), 1u);  // and prints the enciphered voucher
    ASSERT_TRUE(env_->fe.waitFor("1004", 5s));

    env_->fe.clear();
    env_->pad.clear();
    ForgetSignInDay(store);
    env_->fe.signInEncrypted();
    sim::Script fault;
    fault.status = "02";  // printer fault
    env_->pad.script("1113", fault);
    EXPECT_EQ(sale("E2E0051"), -7);
    EXPECT_EQ(error(), "T19 打印机故障，打印失败");
    // The card was charged: the print state goes up and the order is still notified.
    bool uploaded = false;
    for (const auto& r : env_->fe.requests())
        uploaded |=
            r.packet.size() == 150 && r.packet.substr(32, 4) == "0018" && r.packet.substr(138, 4) == "0002";
    EXPECT_TRUE(uploaded);
    EXPECT_TRUE(env_->fe.waitFor("1004", 5s));

    // The void and the balance query of the same road.
    env_->fe.clear();
    ForgetSignInDay(store);
    env_->fe.signInEncrypted();
    ASSERT_EQ(voidSale("E2E0052", "E2E0050"), 1) << error();
    const auto v = env_->fe.waitFor("3001", 1s);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->packet.substr(32, 4), "0118");
    EXPECT_EQ(env_->fe.count("1004"), 0);  // this road neither notifies nor prints

    env_->fe.clear();
    env_->pad.clear();
    ForgetSignInDay(store);
    env_->fe.signInEncrypted();
    auto query =
        env_->lib
            .FindAs<int (*)(const char*, const char*, const char*, const char*, const char*, char*, int*)>(
                "do_brisko_query");
    const std::string url = env_->fe.url();
    EXPECT_EQ(query("cashier", "000001", "0001", url.c_str(), "898440153990001", code, &codeLen), 1);
    const auto q = env_->fe.waitFor("3001", 1s);
    ASSERT_TRUE(q);
    EXPECT_EQ(q->packet.substr(32, 4), "0116");
    EXPECT_EQ(env_->pad.framesWith("1115").size(), 1u);  // the terminal shows the enciphered balance
    ForgetSignInDay(store);                              // back to the plain keys for whatever runs next
}

TEST_F(SaleLibrary, ReprintOtherReadsTheSettingsAddressAndReturnsZero) {
    ASSERT_EQ(sale("E2E0060"), 1) << error();
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((env_->dir.path() / "prog" / "Se.sqlite").string().c_str(), &db), SQLITE_OK);
        sqlite3_busy_timeout(db, 2000);
        const std::string sql =
            "DELETE FROM Env_info WHERE Param_name='url';"
            "INSERT INTO Env_info VALUES('url','','" +
            env_->fe.url() + "');";
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    auto other =
        env_->lib.FindAs<int (*)(const char*, const char*, const void*, const char*, const char*, char*)>(
            "reprint_other");
    ASSERT_TRUE(other);
    char block[24] = "....E2E0060";
    char result[400] = {};
    env_->pad.clear();
    EXPECT_EQ(other("0001", "898440153990001", nullptr, block, "", result), 0) << error();
    EXPECT_EQ(env_->pad.printed().size(), 1u);
    std::strcpy(block + 4, "NOSUCH");
    EXPECT_EQ(other("0001", "898440153990001", nullptr, block, "", result), -1);
}

TEST_F(SaleLibrary, ReprintOfADialupOrderIsPrintedByTheDialupTerminal) {
    auto reprint = env_->lib.FindAs<int (*)(const char*, const char*, const char*, const char*, const char*,
                                            const char*, char*, int*)>("do_brisko_reprint");
    ASSERT_TRUE(reprint);
    env_->fe.reprintIsDialup();
    env_->dpos.clear();
    env_->pad.clear();
    const std::string url = env_->fe.url();
    EXPECT_EQ(reprint("cashier", "000001", "0001", url.c_str(), "E2E0070", "898440153990001", code, &codeLen),
              1)
        << error();
    EXPECT_EQ(env_->dpos.framesWith("1203").size(), 1u);
    EXPECT_EQ(env_->pad.printed().size(), 0u);  // not on the PIN pad
}
