// The pass-through road as a host sees it: txncore.so loaded by file name from
// a program folder, padlink.so beside it talking to the Landi terminal
// simulator on a pseudo-terminal, the front-end simulator on loopback.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>
#include <functional>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/module.h"
#include "posp_rig.h"
#include "sim/terminal_sim.h"
#include "testkit/temp_dir.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using C = const char*;
using SaleFn = int (*)(C, C, C, C, C, C, C, C, C, C, char*, int);
using LongFn = int (*)(C, C, C, C, C, C, C, C, C, C, char*);  // the sale and void forms
using ReturnFn = int (*)(C, C, C, C, C, C, C, C, C, C, C, C, char*);
using ShortFn = int (*)(C, C, C, C, C, C, char*);
using ReprintFn = int (*)(C, C, C, C, C, C, C, C, char*);

constexpr C kOp = "cashier";
constexpr C kInst = "00000000";
constexpr C kMerch = "898440153990001";
constexpr C kBiz = "B2&2";
constexpr C kAmount = "000000001234";
// Sixteen characters. The argument test also passes numbers of 14 and 20 characters, and one of 15
// that is turned down.
constexpr C kOrder = "Z00000061VN1N1N0";
constexpr C kOrderText = "{\"OrderNo\":\"Z00000061VN1N1N0\",\"Total\":\"12.34\"}";
// The tests never pass this number in: it is what the simulated terminal reports at the card read,
// so finding it in the relay packet shows that the library carried it over.
constexpr C kCard = "6222021234567890123";

using pospt::Refusal;
using pospt::Step;
using pospt::Tag;

// Drives the library's exports by name with one set of arguments, and reads the outcome from four
// places: the result block, the terminal's recorded commands, the front end's recorded requests
// and the program's SQLite store.
class PospLibrary : public ::testing::Test {
public:
    using Env = pospt::LibraryRig;
    // One rig serves a whole suite, so rows that a test leaves in the store are still there for
    // the next one. PospRelayFailures inherits this same pointer; resetting it to null at teardown
    // lets the next suite build its own rig.
    static inline Env* env_ = nullptr;
    static void SetUpTestSuite() { env_ = new Env(); }
    static void TearDownTestSuite() {
        delete env_;
        env_ = nullptr;
    }

    // A failed assertion here skips the test body, so no test runs on a rig that did not start.
    // The new print format is set again each time because one test switches to the old one, and
    // the block is zeroed so that a test can tell whether a failed sale wrote to it.
    void SetUp() override {
        ASSERT_TRUE(env_ && env_->started) << "txncore.so did not load or start";
        env_->fe.clear();
        env_->pad.clear();
        setIdentity(true);
        std::memset(block, 0, sizeof block);
    }

    sim::TerminalSim& pad() { return env_->pad; }
    pospt::FrontEnd& fe() { return env_->fe; }
    std::string url() const { return env_->fe.url(); }
    // The lookup is by name alone. Nothing checks that Fn matches the export's real parameter
    // list, so a changed export needs its alias above changed too.
    template <class Fn>
    Fn fn(const char* name) {
        Fn f = env_->lib.FindAs<Fn>(name);
        EXPECT_NE(f, nullptr) << name;
        return f;
    }

    // ApFte bit 0x80 of byte 2: the terminal prints the new receipt format.
    void setIdentity(bool newFormat) {
        // Only the print-format bit differs between the two values: 0x81 is 0x80 plus 0x01, so the
        // low bit stays set in both.
        sim::TestIdentity id;
        id.apFte = {0x00, static_cast<std::uint8_t>(newFormat ? 0x81 : 0x01)};
        pad().setIdentity(id);
    }

    int sale(C order = kOrder, int flag = 0) {
        const std::string u = url();
        return fn<SaleFn>("POSP_Sale")(kOp, u.c_str(), kInst, kMerch, "00000000", kBiz, kAmount, "156", order,
                                       kOrderText, block, flag);
    }
    int longForm(const char* name, C order = kOrder) {
        const std::string u = url();
        return fn<LongFn>(name)(kOp, u.c_str(), kInst, kMerch, "00000000", kBiz, kAmount, "156", order,
                                kOrderText, block);
    }
    // Same function type as the sale form but another order: the currency comes before the
    // business code, and the voucher number stands where the sale has its currency. All are plain
    // text pointers, so the compiler does not notice a swap.
    int voidForm(const char* name) {
        const std::string u = url();
        return fn<LongFn>(name)(kOp, u.c_str(), kInst, kMerch, "00000000", "156", kBiz, "000123", kOrder,
                                kOrderText, block);
    }
    // Twelve texts: after the amount come the reference number and the date of the original sale,
    // which runExports looks for in the command under ReferNo and OriDate.
    int refund() {
        const std::string u = url();
        return fn<ReturnFn>("POSP_Return")(kOp, u.c_str(), kInst, kMerch, "00000000", "156", kBiz, kAmount,
                                           "REF000000001", "1221", kOrder, kOrderText, block);
    }
    // These four give every form the same signature, so that ExportCase can hold any of them as
    // one kind of member pointer. Default arguments are not part of a pointer's type, so longForm
    // itself would not fit. callReturn ignores the name because refund() has only one export to
    // call.
    int callLong(const char* name) { return longForm(name); }
    int callVoid(const char* name) { return voidForm(name); }
    int callReturn(const char*) { return refund(); }
    int callShort(const char* name) { return shortForm(name); }
    int shortForm(const char* name) {
        const std::string u = url();
        return fn<ShortFn>(name)(kOp, u.c_str(), kInst, kMerch, "00000000", kBiz, block);
    }
    int reprint() {
        const std::string u = url();
        return fn<ReprintFn>("POSP_RePrint")(kOp, u.c_str(), kInst, kMerch, "00000000", kBiz, "000000", kOrder,
                                             block);
    }
    // Gives the message text, and on request the second buffer, which holds the front end's own
    // answer code. The buffers start zeroed, so whatever the export leaves unwritten reads as
    // empty.
    std::string error(std::string* feCode = nullptr) {
        char a[8] = {}, b[8] = {}, m[512] = {};
        fn<int (*)(char*, char*, char*)>("GetPayError")(a, b, m);
        if (feCode) *feCode = b;
        return m;
    }
    std::vector<std::map<std::string, sim::Bytes>> commands() { return pad().landiRequests("9003"); }
    // One entry for each 3001 upload in order of arrival. Tests compare the whole list, so an
    // extra upload fails them just as a missing or wrong one does.
    std::vector<std::string> printStates() {
        std::vector<std::string> out;
        for (const auto& r : fe().requests("3001")) out.push_back(sim::printStateOf(r.packet));
        return out;
    }
    // Cuts a fixed-width field out of the block, zero bytes included. The offset and width
    // together must stay within its 257 bytes; the last field read, 243 plus 12, ends at 255.
    std::string field(std::size_t at, std::size_t width) const { return std::string(block + at, width); }
    std::string logText() {
        sqlite3* db = nullptr;
        std::string out;
        // Opened read-only, so looking at the log can neither create the file nor change it.
        if (sqlite3_open_v2((env_->prog / "brisko.sqlite").string().c_str(), &db, SQLITE_OPEN_READONLY,
                            nullptr) == SQLITE_OK) {
            sqlite3_stmt* s = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT event FROM Log2;", -1, &s, nullptr) == SQLITE_OK)
                while (sqlite3_step(s) == SQLITE_ROW)
                    out += std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))) + "\n";
            sqlite3_finalize(s);
        }
        // Also reached after a failed open, since SQLite normally hands back a handle then too and
        // it has to be closed.
        sqlite3_close(db);
        return out;
    }
    // Deletes before inserting, so that one row is left for the name whether or not the library
    // had already stored one. Name and value are pasted into the SQL text and must not contain a
    // quote.
    void setTer(const std::string& name, const std::string& value) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((env_->prog / "brisko.sqlite").string().c_str(), &db), SQLITE_OK);
        const std::string sql = "DELETE FROM Ter_information WHERE Param_name='" + name +
                                "'; INSERT INTO Ter_information VALUES('" + name + "','N','" + value + "');";
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }

    std::string terValue(const std::string& name) {
        sqlite3* db = nullptr;
        std::string out;
        if (sqlite3_open_v2((env_->prog / "brisko.sqlite").string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) ==
            SQLITE_OK) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT Param_val FROM Ter_information WHERE Param_name=?;", -1, &st,
                                   nullptr) == SQLITE_OK) {
                sqlite3_bind_text(st, 1, name.c_str(), -1, SQLITE_TRANSIENT);
                // A missing row and a row with a NULL value both read as empty text; the check is
                // needed because a std::string cannot be made from a null pointer.
                if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0))
                    out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            }
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
        return out;
    }
    // ExportCase holds pointers to members of this class, so it can only be defined after it.
    // Naming it with struct here declares it early, and the body follows once the type is
    // complete.
    void runExports(const std::vector<struct ExportCase>& cases);

    char block[257] = {};
};

TEST_F(PospLibrary, SaleRelaysTheTerminalsPacketsAndFillsTheResultBlock) {
    // The first answer hands over a packet for the host, the second ends the run. The sale
    // therefore needs exactly one relay between two commands.
    pad().script("9003", Step(2, "TERM-PACKET-1"));
    pad().script("9003", Step(3));
    ASSERT_EQ(sale(), 1) << error();

    // The card was read before the run, then two commands around one relay.
    EXPECT_EQ(pad().landiRequests("9005").size(), 1u);
    const auto cmds = commands();
    ASSERT_EQ(cmds.size(), 2u);
    EXPECT_EQ(Tag(cmds[0], "<TsType"), "14");
    // The control byte tells the terminal where the run stands: 1 opens it, 2 brings the host's
    // answer, and 3, seen in the relay-loss test, breaks it off.
    EXPECT_EQ(Tag(cmds[0], "<TsCtrl"), std::string(1, '\x01'));
    EXPECT_EQ(Tag(cmds[0], "<Amount"), kAmount);
    // The terminal gets a fixed operator number; the caller's operator name travels only in the
    // relay packet, checked below as operatorName.
    EXPECT_EQ(Tag(cmds[0], "<Operator"), "01");
    EXPECT_FALSE(cmds[0].count("<ComMsg"));
    EXPECT_EQ(Tag(cmds[1], "<TsCtrl"), std::string(1, '\x02'));
    // The simulated host wraps the packet it was sent, so this value proves that the terminal's
    // own bytes went out in the relay and that the answer came back to the terminal.
    EXPECT_EQ(Tag(cmds[1], "<ComMsg"), "FE<TERM-PACKET-1>");
    // The new print format wraps untagged texts and keeps tagged ones.
    EXPECT_EQ(Tag(cmds[1], "<SpTitle"), "<h6>银联POS签购单</h6>");
    EXPECT_EQ(Tag(cmds[1], "<SpBody"), "商户名称:测试商户\n金额:<b>RMB 12.34</b>\n");

    const auto relays = fe().requests("4001");
    ASSERT_EQ(relays.size(), 1u);
    const auto& m = relays[0].message;
    EXPECT_EQ(m["CYMerchNo"].asString(), kMerch);
    EXPECT_EQ(m["CYTermNo"].asString(), "12345678");  // the terminal's own number
    EXPECT_EQ(m["CYOrderNo"].asString(), kOrder);
    EXPECT_EQ(m["Currency"].asString(), "156");
    EXPECT_EQ(m["OrderDate"].asString(), "");
    EXPECT_EQ(m["AppHead"]["TransType"].asString(), "4001");
    EXPECT_EQ(m["AppHead"]["SoftVer"].asString(), "SW1");
    // The remaining checks mean something only if the packet could be taken apart, hence the
    // assertion on ok first.
    const auto q = sim::decodeRelayRequest(relays[0].packet);
    ASSERT_TRUE(q.ok);
    // The command's type 14 widened to four digits. The packet carries both pairs of merchant and
    // terminal numbers, the cup pair and the caller's side, and the checks keep them apart.
    EXPECT_EQ(q.transType, "0014");
    EXPECT_EQ(q.businessCode, kBiz);
    EXPECT_EQ(q.cupMerchantNo, "898310048161234");
    EXPECT_EQ(q.cupTerminalNo, "10000001");
    EXPECT_EQ(q.merchantNo, kMerch);
    EXPECT_EQ(q.terminalNo, "12345678");
    EXPECT_EQ(q.cardNo, kCard);
    EXPECT_EQ(q.orderNo, kOrder);
    EXPECT_EQ(q.operatorName, kOp);
    EXPECT_EQ(q.extraText, kOrderText);
    EXPECT_EQ(q.terminalData, "TERM-PACKET-1");

    // Fixed offsets in the result block. Fields are wider than some of their values: the order
    // number takes 16 characters here, yet the answer code starts only at 40.
    EXPECT_EQ(field(0, 16), kOrder);
    EXPECT_EQ(field(40, 2), "00");
    EXPECT_EQ(field(45, 12), "REF000000001");
    EXPECT_EQ(field(109, 15), "898310048161234");
    EXPECT_EQ(field(213, 6), "000001");
    EXPECT_EQ(field(223, 6), "000124");
    EXPECT_EQ(field(233, 6), "000123");
    EXPECT_EQ(field(243, 12), kAmount);
    EXPECT_EQ(printStates(), std::vector<std::string>{"0000"});
    // Neither the card number nor the relay packet reaches the event log.
    const std::string log = logText();
    EXPECT_EQ(log.find(kCard), std::string::npos);
    EXPECT_EQ(log.find("TransDataReq"), std::string::npos);
}

TEST_F(PospLibrary, AnswerTwentyGivesNineAndTheReversalThenReverses) {
    // The first command already ends the sale, so no relay takes place. Answer 20 leaves the
    // outcome open, which the caller sees as 9 and not as a plain failure.
    pad().script("9003", Refusal(20));
    EXPECT_EQ(sale(), 9);
    EXPECT_EQ(error(), "交易失败,该笔会冲正");
    EXPECT_EQ(std::string(block, sizeof block), std::string(sizeof block, '\0'));  // untouched on failure
    EXPECT_TRUE(printStates().empty());  // still "9999": nothing to upload

    // Forgets the sale's command and card read, so that the counts below belong to the reversal
    // alone.
    pad().clear();
    pad().script("9003", Step(3));
    ASSERT_EQ(longForm("POSP_reverse"), 1) << error();
    ASSERT_EQ(commands().size(), 1u);
    EXPECT_EQ(Tag(commands()[0], "<TsType"), "09");
    EXPECT_TRUE(pad().landiRequests("9005").empty());  // a reversal reads no card
    EXPECT_EQ(field(40, 2), "00");
}

TEST_F(PospLibrary, RelayLossEndsTheRunWithControlThree) {
    pad().script("9003", Step(2, "P1"));
    // A drop counts for one request unless told otherwise, so the refund further down has to set
    // its own.
    fe().drop("4001");
    EXPECT_EQ(sale(), 9);  // a sale that may have been charged is reversed
    auto cmds = commands();
    ASSERT_EQ(cmds.size(), 2u);
    EXPECT_EQ(Tag(cmds[1], "<TsCtrl"), std::string(1, '\x03'));
    EXPECT_FALSE(cmds[1].count("<ComMsg"));
    EXPECT_TRUE(printStates().empty());

    pad().clear();
    pad().script("9003", Step(2, "P1"));
    fe().drop("4001");
    EXPECT_EQ(refund(), -3);  // a refund's lost relay is a plain failure
    cmds = commands();
    ASSERT_EQ(cmds.size(), 2u);
    EXPECT_EQ(Tag(cmds[0], "<TsType"), "16");
    EXPECT_EQ(Tag(cmds[1], "<TsCtrl"), std::string(1, '\x03'));
    EXPECT_EQ(error(), "前置通讯错误");
}

// POSP_Void_IC is the void form that reads a card first; POSP_Void goes straight to the command,
// as the export table below shows. No command may follow a cancelled read.
TEST_F(PospLibrary, CancelledSwipeOfAnIcVoidGivesMinusFour) {
    sim::TerminalScript cancel;
    cancel.status = "01";
    pad().script("9005", cancel);
    EXPECT_EQ(voidForm("POSP_Void_IC"), -4);
    EXPECT_EQ(pad().landiRequests("9005").size(), 1u);  // a cancel ends the attempts
    EXPECT_TRUE(commands().empty());
    EXPECT_EQ(error(), "刷卡失败,取消交易");
}

// One row of the export table: the export, the adapter that calls it, the TsType its command must
// carry, and whether a 9005 card read comes before it.
struct ExportCase {
    const char* name;
    int (PospLibrary::*call)(const char*);
    const char* type;
    bool swipes;
};

// Runs each export with a terminal that ends the run at the first command, so one command and no
// relay is the expected course. A failed ASSERT leaves only this function and skips the remaining
// rows.
void PospLibrary::runExports(const std::vector<ExportCase>& cases) {
    for (const auto& c : cases) {
        pad().clear();
        pad().script("9003", Step(3));
        EXPECT_EQ((this->*c.call)(c.name), 1) << c.name << ": " << error();
        const auto cmds = commands();
        ASSERT_EQ(cmds.size(), 1u) << c.name;
        EXPECT_EQ(Tag(cmds[0], "<TsType"), c.type) << c.name;
        EXPECT_EQ(pad().landiRequests("9005").size(), c.swipes ? 1u : 0u) << c.name;
        // The short forms take neither order number nor amount, so the library must fill both with
        // zeros: twenty for the order, twelve for the amount.
        if (c.call == &PospLibrary::callShort) {
            EXPECT_EQ(Tag(cmds[0], "<OrderNo"), std::string(20, '0')) << c.name;
            EXPECT_EQ(Tag(cmds[0], "<Amount"), "000000000000") << c.name;
        }
        if (c.call == &PospLibrary::callVoid) {
            EXPECT_EQ(Tag(cmds[0], "<VOUCHER"), "000123");
        }
        if (c.call == &PospLibrary::callReturn) {
            EXPECT_EQ(Tag(cmds[0], "<ReferNo"), "REF000000001");
            EXPECT_EQ(Tag(cmds[0], "<OriDate"), "1221");
        }
    }
    // The terminal's records are cleared for each row but the front end's are not, so this one
    // check covers the whole table.
    EXPECT_TRUE(fe().requests("3001").empty());  // only the sale uploads its print state
}

TEST_F(PospLibrary, EachSaleAndVoidFormOnItsMainPath) {
    runExports({{"POSP_Sale_IC", &PospLibrary::callLong, "06", false},
                {"POSP_QuickPay", &PospLibrary::callLong, "05", false},
                {"POSP_Void", &PospLibrary::callVoid, "15", false},
                {"POSP_Void_IC", &PospLibrary::callVoid, "07", true},
                {"POSP_reverse", &PospLibrary::callLong, "09", false},
                {"POSP_Return", &PospLibrary::callReturn, "16", false}});
}

TEST_F(PospLibrary, EachShortFormOnItsMainPath) {
    runExports({{"POSP_Signin", &PospLibrary::callShort, "01", false},
                {"POSP_Query", &PospLibrary::callShort, "23", true},
                {"POSP_Query_IC", &PospLibrary::callShort, "08", false},
                {"POSP_Settle", &PospLibrary::callShort, "10", false}});
    // The connection stored the feature rows the print format comes from.
    EXPECT_EQ(terValue("ApFte_2_8"), "Z1");
    EXPECT_EQ(terValue("BiFte_2_2"), "Z1");
    EXPECT_EQ(terValue("CYTerminal"), "12345678");
}

TEST_F(PospLibrary, ArgumentOrderNumberAndTerminalFailures) {
    const std::string u = url();
    // A null address and a null result block are each turned down with -99, before the order
    // number is looked at or the terminal asked.
    EXPECT_EQ(fn<SaleFn>("POSP_Sale")(kOp, nullptr, kInst, kMerch, "0", kBiz, kAmount, "156", kOrder, kOrderText,
                                      block, 0),
              -99);
    EXPECT_EQ(fn<SaleFn>("POSP_Sale")(kOp, u.c_str(), kInst, kMerch, "0", kBiz, kAmount, "156", kOrder, kOrderText,
                                      nullptr, 0),
              -99);
    EXPECT_EQ(fn<ShortFn>("POSP_Signin")(nullptr, u.c_str(), kInst, kMerch, "0", nullptr, block), -99);
    EXPECT_EQ(sale("Z00000061VN1N1N"), -1);  // 15 characters
    EXPECT_TRUE(pad().frames().empty());     // the terminal was never asked
    // Lengths 14 and 20 are accepted as well as the usual 16.
    for (const char* order : {"20150101123456", "20150101123456000001"}) {
        pad().clear();
        pad().script("9003", Step(3));
        EXPECT_EQ(sale(order), 1) << order;
    }
    {
        // Overrides SUITE_COM1 to SUITE_COM99, after which no terminal is found and both forms
        // give -2. The guards live only to the end of this block, so the change must not be moved
        // out of it: later tests share the process.
        std::vector<std::unique_ptr<testkit::ScopedEnv>> none;
        for (int n = 1; n <= 99; ++n)
            none.push_back(std::make_unique<testkit::ScopedEnv>("SUITE_COM" + std::to_string(n), std::string()));
        EXPECT_EQ(sale(), -2);
        char a[8] = {}, b[8] = {}, m[512] = {};
        // Called directly because error() drops the return value, and here the export's own result
        // is what is checked.
        EXPECT_EQ(fn<int (*)(char*, char*, char*)>("GetPayError")(a, b, m), -1);
        EXPECT_EQ(shortForm("POSP_Signin"), -2);
    }
}

// The parameter picks a half of the case table: 0 for the first, 1 for the second.
class PospRelayFailures : public PospLibrary, public ::testing::WithParamInterface<int> {};

TEST_P(PospRelayFailures, OfARefund) {
    // Turns a small change into a reply builder. It starts from the default reply, so the one
    // altered member is the only reason for the refusal. The change is captured by value because
    // the builder runs later, when the request arrives.
    const auto spoil = [](std::function<void(Json::Value&)> f) {
        return [f](const Json::Value& m) {
            Json::Value v = pospt::FrontEnd::defaultReply("4001", m);
            f(v);
            return v;
        };
    };
    // Each spec spoils one thing inside the packet: a total length one too high, a receipt text
    // said to be 300 bytes longer than it is, or one number that differs from what the refund
    // sent. For example, the merchant number ends in 2 where kMerch ends in 1.
    sim::RelayAnswerSpec longer, overrun, merchant, terminal, business;
    longer.lengthSkew = 1;
    overrun.body = "BODY";
    overrun.bodyLengthSkew = 300;
    merchant.merchantNo = "898440153990002";
    terminal.terminalNo = "87654321";
    business.businessCode = "B2&3";
    struct Case {
        const char* what;
        std::function<void()> script;
        const char* text;
    } cases[] = {
        {"no answer", [&] { fe().drop("4001"); }, "前置通讯错误"},
        {"not JSON", [&] { fe().replyText("4001", "<html>"); }, "前置返回数据格式错误"},
        {"refused", [&] { fe().reply("4001", spoil([](Json::Value& v) { v["RetCode"] = "01", v["RetMessage"] = "拒绝交易"; })); },
         "拒绝交易"},
        {"serial", [&] { fe().reply("4001", spoil([](Json::Value& v) { v["AppHead"]["SerialNo"] = "999999"; })); },
         "前置返回流水号错误"},
        {"institution", [&] { fe().reply("4001", spoil([](Json::Value& v) { v["CYInstNo"] = "00000001"; })); },
         "前置返回机构号错误"},
        {"merchant echo", [&] { fe().reply("4001", spoil([](Json::Value& v) { v["CYMerchNo"] = "1"; })); },
         "前置返回商户号错误"},
        {"length field", [&] { fe().relayAnswer(longer); }, "报文长度异常"},
        {"receipt text past the end", [&] { fe().relayAnswer(overrun); }, "报文长度异常"},
        {"packet merchant", [&] { fe().relayAnswer(merchant); }, "透传返回的岑越商户号异常"},
        {"packet terminal", [&] { fe().relayAnswer(terminal); }, "透传返回的岑越终端号异常"},
        {"packet business code", [&] { fe().relayAnswer(business); }, "透传返回的岑越业务代码异常"},
    };
    // Eleven cases make half 5: parameter 0 runs indexes 0 to 4, up to the institution check, and
    // parameter 1 runs 5 to 10. With an odd count the second half gets the extra case.
    const std::size_t half = std::size(cases) / 2;
    const std::size_t from = GetParam() == 0 ? 0 : half, to = GetParam() == 0 ? half : std::size(cases);
    for (std::size_t i = from; i < to; ++i) {
        const Case& c = cases[i];
        pad().clear();
        fe().clear();
        // Only the opening command is scripted. Whatever is wrong with the answer, the refund must
        // give -3 with that case's text and still send the terminal a second command with control
        // 3.
        pad().script("9003", Step(2, "P1"));
        c.script();
        EXPECT_EQ(refund(), -3) << c.what;
        EXPECT_EQ(error(), c.text) << c.what;
        const auto cmds = commands();
        ASSERT_EQ(cmds.size(), 2u) << c.what;
        EXPECT_EQ(Tag(cmds[1], "<TsCtrl"), std::string(1, '\x03')) << c.what;
    }
}

// Two halves, so that each stays well inside a test's time limit on a loaded machine.
INSTANTIATE_TEST_SUITE_P(Halves, PospRelayFailures, ::testing::Values(0, 1));

TEST_F(PospLibrary, RelayFailuresOfASaleAndAnAnswerCodeThatContinues) {
    pad().script("9003", Step(2, "P1"));
    fe().replyText("4001", "not json");
    // An unreadable answer leaves open whether the host charged the card, so the sale is to be
    // reversed. The RetCode 96 that follows is a clear refusal and gives -4.
    EXPECT_EQ(sale(), 9);
    pad().clear();
    pad().script("9003", Step(2, "P1"));
    fe().reply("4001", [](const Json::Value& m) {
        Json::Value v = pospt::FrontEnd::defaultReply("4001", m);
        v["RetCode"] = "96";
        return v;
    });
    EXPECT_EQ(sale(), -4);

    // A refusal inside the answer goes on to the terminal, which has the last word.
    pad().clear();
    sim::RelayAnswerSpec refused;
    refused.code = "05";
    refused.text = "FE REFUSED";
    refused.terminalData = "FE-DATA";
    fe().relayAnswer(refused);
    pad().script("9003", Step(2, "P1"));
    pad().script("9003", Refusal(99));
    EXPECT_EQ(sale(), -4);
    std::string feCode;
    // Joins both sides: T99 is the terminal's final answer, and the code and text in the second
    // part come from the host's refusal.
    EXPECT_EQ(error(&feCode), "交易失败 [T99]:前置返回[05]FE REFUSED");
    EXPECT_EQ(feCode, "05");
    ASSERT_EQ(commands().size(), 2u);
    // The refused answer's data still reaches the terminal.
    EXPECT_EQ(Tag(commands()[1], "<ComMsg"), "FE-DATA");
}

TEST_F(PospLibrary, SignatureOfTwoHundredBytesInTheOldPrintFormat) {
    // Has to come before the sale, which picks the print format by this identity. In the old
    // format tags are removed, not added: the title <b>TITLE</b> arrives as TITLE.
    setIdentity(false);
    sim::RelayAnswerSpec a;
    a.title = "<b>TITLE</b>";
    a.body = "AMOUNT <b>12.34</b>";
    a.sign = std::string(200, 'S');
    a.footer = "FOOT";
    fe().relayAnswer(a);
    pad().script("9003", Step(2, "P1"));
    pad().script("9003", Step(3));
    ASSERT_EQ(sale(), 1) << error();
    const auto cmds = commands();
    ASSERT_EQ(cmds.size(), 2u);
    EXPECT_EQ(Tag(cmds[1], "<SpSign"), std::string(200, 'S'));
    EXPECT_EQ(Tag(cmds[1], "<SpFooter"), "FOOT");
    EXPECT_EQ(Tag(cmds[1], "<SpBody"), "AMOUNT 12.34");
    EXPECT_EQ(Tag(cmds[1], "<SpTitle"), "TITLE");
    // Without new terminal data the earlier cycle's stays in the command.
    EXPECT_FALSE(cmds[1].count("<ComMsg"));
}

TEST_F(PospLibrary, PrinterAnswersAfterTheBanksApproval) {
    // The terminal's answer to the first command decides both the caller's result and the uploaded
    // state. Answers 2 and 1 still count as paid, with 0002 and 0010; answer 3 gives -4 but
    // uploads 0003 all the same.
    struct Case {
        int answer;
        int result;
        const char* state;
    } cases[] = {{2, 1, "0002"}, {1, 1, "0010"}, {3, -4, "0003"}};
    for (const auto& c : cases) {
        pad().clear();
        fe().clear();
        pad().script("9003", Refusal(c.answer));
        EXPECT_EQ(sale(), c.result) << c.answer;
        EXPECT_EQ(printStates(), std::vector<std::string>{c.state}) << c.answer;
    }
}

TEST_F(PospLibrary, ReprintReversesRelaysTwentyTwoAndPrints) {
    // A reprint runs in three steps: a reversal command to the terminal, a relay of type 0022 for
    // the receipt text, then print command 1030. The checks below follow that order.
    pad().script("9003", Refusal(15));  // nothing to reverse: the reprint goes on
    ASSERT_EQ(reprint(), 1) << error();
    ASSERT_EQ(commands().size(), 1u);
    EXPECT_EQ(Tag(commands()[0], "<TsType"), "09");
    const auto relays = fe().requests("4001");
    ASSERT_EQ(relays.size(), 1u);
    const auto q = sim::decodeRelayRequest(relays[0].packet);
    EXPECT_EQ(q.transType, "0022");
    // No UnionPay numbers are sent for a reprint; the two fields keep their widths of 15 and 8,
    // filled with zeros.
    EXPECT_EQ(q.cupMerchantNo, std::string(15, '0'));
    EXPECT_EQ(q.cupTerminalNo, std::string(8, '0'));
    EXPECT_TRUE(q.extraText.empty());
    const auto prints = pad().landiRequests("1030");
    ASSERT_EQ(prints.size(), 1u);
    EXPECT_EQ(Tag(prints[0], "<SpFooter"), "<h6>本人确认以上交易</h6>");
    EXPECT_EQ(Tag(prints[0], "<SpBody"), "商户名称:测试商户\n金额:<b>RMB 12.34</b>\n");
    // Reprint states begin with 01 where those of a sale begin with 00, so a clean print is 0100
    // here and 0000 there.
    EXPECT_EQ(printStates(), std::vector<std::string>{"0100"});

    // The results do not follow the sale's table: there answer 1 is paid and 3 fails, while here
    // 01 fails and 03 succeeds. Keep the two tables apart.
    struct Case {
        const char* answer;
        int result;
        const char* state;
    } cases[] = {{"01", -4, "0110"}, {"03", 1, "0103"}, {"09", -4, "0101"}};
    for (const auto& c : cases) {
        pad().clear();
        fe().clear();
        pad().script("9003", Refusal(15));
        sim::TerminalScript printer;
        printer.status = c.answer;
        pad().script("1030", printer);
        EXPECT_EQ(reprint(), c.result) << c.answer;
        EXPECT_EQ(printStates(), std::vector<std::string>{c.state}) << c.answer;
        if (c.result != 1) {
            EXPECT_EQ(error(), "重打印失败");
        }
    }
}

TEST_F(PospLibrary, ReprintStopsOnALostReversalAndOnARefusal) {
    // This time the reversal has a packet for the host, and its relay is lost. The reprint stops
    // with -9 before asking for any receipt.
    pad().script("9003", Step(2, "P1"));
    fe().drop("4001");
    EXPECT_EQ(reprint(), -9);
    EXPECT_TRUE(pad().landiRequests("1030").empty());

    pad().clear();
    fe().clear();
    pad().script("9003", Refusal(15));
    // Here the reversal finds nothing to do and the relay is answered, but the code inside the
    // packet refuses. That gives -5, with nothing printed and no state uploaded.
    sim::RelayAnswerSpec refused;
    refused.code = "05";
    refused.text = "NO ORDER";
    fe().relayAnswer(refused);
    EXPECT_EQ(reprint(), -5);
    EXPECT_TRUE(pad().landiRequests("1030").empty());
    EXPECT_TRUE(printStates().empty());
}

TEST_F(PospLibrary, OfflineOrderNumbersAtFixedTimes) {
    auto make = fn<int (*)(char*)>("OfflineCreateOrder");
    char buf[32];
    // Makes a number at a fixed local time. Clearing the time before returning keeps it from later
    // calls.
    const auto at = [&](const platform::CalendarTime& t) {
        platform::SetLocalTimeForTests(&t);
        std::memset(buf, 0, sizeof buf);
        // The number is exactly 16 characters with no closing zero, so the byte behind it must
        // survive. It is replaced by a zero only after that check, to let the text comparisons
        // work.
        buf[16] = 'X';  // the caller's byte after the number stays
        const int r = make(buf);
        platform::SetLocalTimeForTests(nullptr);
        EXPECT_EQ(buf[16], 'X');
        buf[16] = '\0';
        return r;
    };
    setTer("CYTerminal", "");
    ASSERT_EQ(at({2016, 1, 0, 31, 23, 59, 59, 0}), 0);
    EXPECT_STREQ(buf, "Z00000061VN1N1N0");
    setTer("CYTerminal", "12345678");
    ASSERT_EQ(at({2015, 10, 0, 10, 14, 5, 9, 0}), 0);
    // Built from base-36 parts: Z, terminal number 12345678 as 07CLZI, year 2015 as 5, month 10 as
    // A, day 10 as A, hour 14 as E, minute 05, second 09 and a last 0. In the number before it, 59
    // minutes became 1N, which is 36 plus 23.
    EXPECT_STREQ(buf, "Z07CLZI5AAE05090");
    const std::string first = buf;
    ASSERT_EQ(at({2015, 10, 0, 10, 14, 5, 9, 0}), 0);
    EXPECT_EQ(first, buf);  // two in one second are the same number
    for (const char* bad : {"1234567", "123456789"}) {
        setTer("CYTerminal", bad);
        ASSERT_EQ(at({2015, 12, 0, 1, 0, 0, 0, 0}), 0);
        // Terminal numbers of 7 or 9 digits are not used: the six places after Z become zeros, as
        // they do with no number at all.
        EXPECT_STREQ(buf, "Z0000005C1000000") << bad;
    }
    EXPECT_EQ(make(nullptr), -1);
}

TEST_F(PospLibrary, T0QueryCodesAndItsOutput) {
    auto query = fn<int (*)(C, C, C, C, char*)>("do_T0Query");
    char out[1100];
    const std::string u = url();
    const auto run = [&] {
        std::memset(out, 0, sizeof out);
        // The merchant number passed here has 16 characters, one more than its field; the packet
        // must carry the first 15, which equal kMerch.
        return query("8984401539900012", "12345678", "12.34", u.c_str(), out);
    };
    ASSERT_EQ(run(), 0);
    EXPECT_STREQ(out, sim::kT0Data);
    const auto sent = fe().requests("3003");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].message["CYInstNo"].asString(), "00000000");
    EXPECT_EQ(sent[0].packet.size(), 104u);
    EXPECT_EQ(sent[0].packet.substr(65 + 4, 15), kMerch);
    // The amount fills the last 12 of the 104 bytes, with 12.34 turned into 1234 and padded with
    // zeros on the left.
    EXPECT_EQ(sent[0].packet.substr(92, 12), "000000001234");

    // Builds a reply around the request it answers, with the given code, text and data. Everything
    // is captured by value because it runs only when the request arrives.
    const auto packet = [](const std::string& code, const std::string& text, const std::string& data) {
        return [=](const Json::Value& m) {
            Json::Value v = pospt::FrontEnd::defaultReply("3003", m);
            const std::string req = sim::decodeHex(m["TransDataReq"].asString());
            v["TransDataRsp"] = sim::encodeHex(sim::t0ReplyPacket(req, code, text, data));
            return v;
        };
    };
    // Each kind of failure has its own code, and the output buffer then holds the error text in
    // place of the data. ABC fails as hex because its digit count is odd. Replies without a
    // RetCode are not taken as refused: they get as far as the length and type checks, -10 and
    // -11. Data of 2000 bytes is cut to 1023, which leaves room for the closing zero in 1024.
    struct Case {
        const char* what;
        std::function<void()> script;
        int code;
        std::string out;
    } cases[] = {
        {"no answer", [&] { fe().drop("3003"); }, -2, "前置通讯错误"},
        {"not JSON", [&] { fe().replyText("3003", "oops"); }, -3, "前置返回数据格式错误"},
        {"refused",
         [&] { fe().replyText("3003", "{\"RetCode\":\"01\",\"RetMessage\":\"商户未开通\"}"); }, -4, "商户未开通"},
        {"bad hex", [&] { fe().replyText("3003", "{\"RetCode\":\"00\",\"TransDataRsp\":\"ABC\"}"); }, -7,
         "交易前置数据转换错误"},
        {"103 bytes with 0100",
         [&] { fe().replyText("3003", "{\"TransDataRsp\":\"" + sim::encodeHex("0100" + std::string(99, 'x')) + "\"}"); },
         -10, "交易前置返回报文长度错误"},
        {"type", [&] { fe().replyText("3003", "{\"TransDataRsp\":\"" + sim::encodeHex("0040" + std::string(28, '0') + "0031" + std::string(8, 'x')) + "\"}"); },
         -11, "交易前置返回报文类型出错"},
        {"result code", [&] { fe().reply("3003", packet("001", "BALANCE TOO LOW!", "T0DATA")); }, -12, "BALANCE TOO LOW!"},
        {"long data", [&] { fe().reply("3003", packet("000", "OK", std::string(2000, 'D'))); }, 0, std::string(1023, 'D')},
    };
    for (const auto& c : cases) {
        // Drops the request and any script left from the case before, so that each row meets only
        // its own reply.
        fe().clear();
        c.script();
        EXPECT_EQ(run(), c.code) << c.what;
        EXPECT_EQ(std::string(out), c.out) << c.what;
    }
}

}  // namespace
