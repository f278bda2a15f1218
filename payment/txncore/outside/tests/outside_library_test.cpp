// The outside-cashier interface as an outside program sees it: txncore.so
// loaded by file name from a program folder, padlink.so beside it talking to
// the terminal simulator on a pseudo-terminal, the front-end simulator on
// loopback and its address in the settings store.

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "outside/records.h"
#include "outside_fe.h"
#include "platform/module.h"
#include "sim/terminal_sim.h"
#include "testkit/temp_dir.h"
#include "testkit/program_files.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using txncore::outside::OnewayOrderInfo;
using txncore::outside::OrderGoodsEntry;
using txncore::outside::PayBckInfo;

namespace {

struct PaySessionInit {
    char softVer[32];
    char hardVer[32];
    std::uint64_t pinEchoWindow, cardNumberWindow, messageWindow;
};

using CardInOutFn = int (*)(const char*, const char*, const char*, const char*, const char*, char*);
using CardInOutCharFn = const char* (*)(const char*, const char*, const char*, const char*, const char*);
using CreateOrderFn = int (*)(const char*, const char*, const char*, const OnewayOrderInfo*);
using OnewayFn = int (*)(const char*, const char*, const char*, const char*, const char*, const OnewayOrderInfo*,
                         PayBckInfo*);
using OnewayCharFn = const char* (*)(const char*, const char*, const char*, const char*, const char*, const char*,
                                     const char*);
using PayCashFn = int (*)(const char*, const char*, const char*, const char*, const char*, const OnewayOrderInfo*);
using InquireFn = int (*)(const char*, const char*, const char*, const char*, const char*, const char*, PayBckInfo*);
using InquireCharFn = const char* (*)(const char*, const char*, const char*, const char*, const char*, const char*,
                                      const char*);
using ConfirmFn = int (*)(const char*, const char*, const char*, const char*, const char*, int);

constexpr const char* kInst = "00010001";
constexpr const char* kMerch = "898440153990001";

void WriteUrlRow(const fs::path& store, const std::string& url) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(store.string().c_str(), &db), SQLITE_OK);
    const std::string sql =
        "CREATE TABLE IF NOT EXISTS Env_info(Param_name TEXT,Param_type TEXT,Param_val TEXT);"
        "INSERT INTO Env_info VALUES('url','text','" + url + "');";
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

template <std::size_t N>
void Put(char (&field)[N], const std::string& s) {
    std::memset(field, 0, N);
    std::memcpy(field, s.data(), std::min(N, s.size()));
}

class OutsideLibrary : public ::testing::Test {
protected:
    struct Env {
        testkit::TempDir dir;
        sim::TerminalSim pad{sim::Protocol::Plain};
        outsidetest::FrontEnd fe;
        testkit::ScopedEnv registry{"SUITE_REGISTRY_ROOT", (dir.path() / "registry").string()};
        testkit::ScopedEnv com1{"SUITE_COM1", pad.devicePath()};
        testkit::ScopedEnv printer{"SUITE_PRINTER", (dir.path() / "ticket.raw").string()};
        platform::Module lib;
        bool ready = false;
        int (*release)() = nullptr;
        Env() {
            const fs::path prog = dir.path() / "prog";
            testkit::LayOutProgram(prog, {"txncore.so", "padlink.so"});
            WriteUrlRow(prog / "Se.sqlite", fe.url());
            pad.setKeyMaterial({'1', '2', '3', '4', '5', '6', '7', '8'});
            if (lib.Load(prog / "txncore.so") != platform::ModuleError::Ok) return;
            auto init = lib.FindAs<int (*)(const PaySessionInit*)>("init_brisko");
            release = lib.FindAs<int (*)()>("Release_brisko");
            PaySessionInit in{};
            std::strcpy(in.softVer, "SW1");
            std::strcpy(in.hardVer, "HW1");
            ready = init && init(&in) == 0;
        }
        ~Env() {
            if (release) release();
        }
    };
    static Env* env_;
    static void SetUpTestSuite() { env_ = new Env(); }
    static void TearDownTestSuite() {
        delete env_;
        env_ = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(env_ && env_->ready) << "txncore.so did not load or start";
        env_->fe.clear();
        env_->pad.clear();
    }
    template <class Fn>
    Fn fn(const char* name) {
        auto f = env_->lib.FindAs<Fn>(name);
        EXPECT_NE(f, nullptr) << name;
        return f;
    }
    int cardInOut(const char* amount, char* card) {
        return fn<CardInOutFn>("CardInOut")(kInst, kMerch, "12345678", "0", amount, card);
    }
    int payError(std::string* text = nullptr) {
        char a[8] = {}, b[8] = {}, m[512] = {};
        const int state = fn<int (*)(char*, char*, char*)>("GetPayError")(a, b, m);
        if (text) *text = m;
        return state;
    }
    // An order of one goods line, as an outside cashier fills it.
    struct Order {
        OnewayOrderInfo info{};
        OrderGoodsEntry goods[2]{};
        Order() {
            Put(info.OrderCreator, "cashier");
            Put(info.OutOrderNo, "OUT2026122700000001");
            Put(info.OrderType, "1");
            Put(info.OrderSrc, "2");
            Put(info.goodkindes, "1");
            Put(info.TotalPrice, "1000");
            Put(info.MarketPrice, "1200");
            Put(info.TotalNum, "1");
            Put(goods[0].OutGoodsID, "G1");
            Put(goods[0].GoodsName, "茶");
            Put(goods[0].Price, "1000");
            Put(goods[0].Num, "1");
            info.GoodsList = goods;
        }
    };
    static std::string td(const outsidetest::Seen& s, const char* key) {
        return s.message["TransData"][key].asString();
    }
};
OutsideLibrary::Env* OutsideLibrary::env_ = nullptr;

TEST_F(OutsideLibrary, AnAmountOfThirteenDigitsFailsBeforeTheTerminal) {
    char card[32] = {};
    EXPECT_EQ(cardInOut("1000000000000", card), -1);
    std::string text;
    EXPECT_EQ(payError(&text), -2);
    EXPECT_EQ(text, "传入金额有误");
    EXPECT_TRUE(env_->pad.frames().empty());
    EXPECT_STREQ(fn<CardInOutCharFn>("CardInOut_char")(kInst, kMerch, "", "", "-1"), "-1");
}

TEST_F(OutsideLibrary, CallsWithoutTransactionObjectsFailCleanly) {
    char card[32] = {};
    ASSERT_EQ(cardInOut("abc", card), -1);  // a failure releases the objects
    Order o;
    PayBckInfo out{};
    EXPECT_EQ(fn<OnewayFn>("OnewayPayment")(kInst, kMerch, "", "1000", "156", &o.info, &out), -99);
    EXPECT_STREQ(fn<OnewayCharFn>("OnewayPayment_char")(kInst, kMerch, "", "1000", "156", "|a|b|1|1|0|1|1|1|", ""),
                 "-99");
    EXPECT_EQ(fn<CreateOrderFn>("CreateOrder_Client")(kInst, kMerch, "1000", &o.info), -99);
    EXPECT_EQ(fn<InquireFn>("PaymentInquire")(kInst, kMerch, "", "", "", "OUT1", &out), -99);
    EXPECT_EQ(fn<ConfirmFn>("PaymentConfirm")(kInst, kMerch, "12345678", "0001", "1000", 0), -99);
    EXPECT_TRUE(env_->fe.requests().empty());
}

TEST_F(OutsideLibrary, OneStepPaymentRunsTheWholeRoad) {
    char card[32] = {};
    ASSERT_EQ(cardInOut("1000", card), 0);
    EXPECT_STREQ(card, "622202*********0123");  // 19 digits: six, nine stars, four
    Order o;
    Put(o.info.OutOrderNo, "OUT20261227000000019999");  // 23 characters: 16 go out
    PayBckInfo out{};
    // The amount argument does not change the sale's amount: the order's does.
    ASSERT_EQ(fn<OnewayFn>("OnewayPayment")(kInst, kMerch, "12345678", "5", "156", &o.info, &out), 0);
    EXPECT_EQ(payError(), 0);
    EXPECT_EQ(std::string(out.Amount), "000000001000");
    EXPECT_EQ(std::string(out.OrderNo).size(), 20u);
    EXPECT_EQ(std::string(out.RespCode), "000");
    EXPECT_EQ(out.Reserved1[0], '\0');
    std::vector<std::string> types;
    for (const auto& s : env_->fe.requests()) types.push_back(s.transType);
    ASSERT_GE(types.size(), 5u);
    EXPECT_EQ(types[0], "3000");
    EXPECT_EQ(types[1], "1001");
    EXPECT_EQ(types[2], "3001");
    const auto order = env_->fe.of("1001").at(0);
    EXPECT_EQ(td(order, "OutOrderNo"), "OUT2026122700000");
    EXPECT_EQ(order.message["GoodsData"]["MarketPrice"].asString(), "1000");
    EXPECT_EQ(order.message["GoodsData"]["Goods1"]["GoodsName"].asString(), "茶");
    const auto notify = env_->fe.of("1004");
    ASSERT_EQ(notify.size(), 1u);
    // The print state went up after the sale (a second 3001).
    EXPECT_EQ(env_->fe.of("3001").size(), 2u);

    // The payment is found again by its order, and confirming with a merchant
    // number of 14 characters uploads nothing.
    PayBckInfo again{};
    ASSERT_EQ(fn<InquireFn>("PaymentInquire")(kInst, kMerch, "", "", "", "OUT2026122700000", &again), 0);
    const std::string paid = out.OrderNo, found = again.OrderNo;  // the order, right-aligned in 20
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(paid.substr(20 - found.size()), found);
    env_->fe.clear();
    EXPECT_EQ(fn<ConfirmFn>("PaymentConfirm")(kInst, "89844015399000", "12345678", out.OrderNo, "1000", 0), 0);
    EXPECT_TRUE(env_->fe.of("3001").empty());
}

TEST_F(OutsideLibrary, APinCancelledOnTheTerminalAndALostConfirmationAreReported) {
    char card[32] = {};
    ASSERT_EQ(cardInOut("1000", card), 0);
    sim::TerminalScript cancel;
    cancel.status = "01";
    env_->pad.script("1007", cancel);
    Order o;
    PayBckInfo out{};
    EXPECT_EQ(fn<OnewayFn>("OnewayPayment")(kInst, kMerch, "", "1000", "156", &o.info, &out), -3);
    std::string text;
    EXPECT_EQ(payError(&text), -1);
    EXPECT_EQ(text, "T09 用户取消输密");
    EXPECT_TRUE(env_->fe.of("3001").empty());  // no sale went out

    // The objects stay after a failed step; a confirmation whose upload is
    // lost still answers 0 and leaves the failure for GetPayError.
    env_->fe.drop("3001");
    EXPECT_EQ(fn<ConfirmFn>("PaymentConfirm")(kInst, kMerch, "12345678", "00000000000000000001", "1000", 0), 0);
    EXPECT_EQ(payError(&text), -1);
    EXPECT_EQ(text, "T14 网络错误");
}

TEST_F(OutsideLibrary, AChangedAmountRestartsTheReadAndZeroCancelsIt) {
    sim::TerminalScript late;
    late.delayMs = 1500;
    env_->pad.script("1005", late);
    char amount[16] = "1000";
    // Changed while the first read waits for the card.
    const auto whenReading = [] {
        for (int i = 0; i < 1000 && env_->pad.framesWith("1005").empty(); ++i) std::this_thread::sleep_for(10ms);
        std::this_thread::sleep_for(200ms);
    };
    std::thread changer([&] {
        whenReading();
        for (const char* p = "2000"; *p; ++p) __atomic_store_n(amount + (p - "2000"), *p, __ATOMIC_RELAXED);
    });
    char card[32] = {};
    const int r = cardInOut(amount, card);
    changer.join();
    ASSERT_EQ(r, 0);
    const auto reads = env_->pad.framesWith("1005");
    ASSERT_EQ(reads.size(), 2u);
    const std::string first(reads[0].bytes.begin(), reads[0].bytes.end());
    const std::string second(reads[1].bytes.begin(), reads[1].bytes.end());
    EXPECT_NE(first.find("1000TK20150601"), std::string::npos);
    EXPECT_NE(second.find("2000TK20150601"), std::string::npos);

    env_->pad.clear();
    env_->pad.script("1005", late);
    char cancel[16] = "1000";
    std::thread zero([&] {
        whenReading();
        __atomic_store_n(cancel + 1, '\0', __ATOMIC_RELAXED);
        __atomic_store_n(cancel, '0', __ATOMIC_RELAXED);
    });
    EXPECT_EQ(cardInOut(cancel, card), -4);
    zero.join();
    std::string text;
    EXPECT_EQ(payError(&text), -1);
    EXPECT_EQ(text, "T06 用户取消刷卡");
    EXPECT_EQ(env_->pad.framesWith("1005").size(), 1u);
    EXPECT_EQ(env_->pad.framesWith("1018").size(), 1u);  // the welcome screen
}

TEST_F(OutsideLibrary, ATimedOutReadIsTriedThreeTimes) {
    sim::TerminalScript timeout;
    timeout.status = "03";
    for (int i = 0; i < 3; ++i) env_->pad.script("1005", timeout);
    char card[32] = {};
    EXPECT_EQ(cardInOut("1000", card), -4);
    EXPECT_EQ(env_->pad.framesWith("1005").size(), 3u);
    std::string text;
    EXPECT_EQ(payError(&text), -1);
    EXPECT_EQ(text, "T46 刷卡超时间");
    EXPECT_EQ(card[0], '\0');
}

TEST_F(OutsideLibrary, OrderCreationCutsFieldsAndChecksTheEchoes) {
    Order cash;
    ASSERT_EQ(fn<PayCashFn>("PayCash")(kInst, kMerch, "", "1000", "156", &cash.info), 0);  // objects for the calls
    auto create = fn<CreateOrderFn>("CreateOrder_Client");
    Order o;
    Put(o.goods[0].Remark, std::string(40, 'r'));
    env_->fe.clear();
    ASSERT_EQ(create("0001000199", kMerch, "1000", &o.info), 1);
    const auto sent = env_->fe.of("1001").at(0);
    EXPECT_EQ(td(sent, "CYInstNo"), "00010001");
    EXPECT_EQ(sent.message["GoodsData"]["Goods1"]["Remark"].asString(), std::string(14, 'r'));
    EXPECT_EQ(sent.message["ThirdData"].asString(), "");

    Put(o.info.goodkindes, "0");
    ASSERT_EQ(create(kInst, kMerch, "1000", &o.info), 1);
    EXPECT_FALSE(env_->fe.of("1001").back().message["GoodsData"].isMember("Goods1"));

    struct Case {
        const char* what;
        std::function<void(Json::Value&)> edit;
        int result;
    } cases[] = {
        {"no RetCode", [](Json::Value& v) { v.removeMember("RetCode"); }, 1},
        {"another merchant", [](Json::Value& v) { v["CYMerchNo"] = "898440153990002"; }, -4},
        {"no order echo", [](Json::Value& v) { v.removeMember("OutOrderNo"); }, -4},
        {"refused", [](Json::Value& v) { v["RetCode"] = "12", v["RetMessage"] = "拒绝"; }, -5},
        {"serial", [](Json::Value& v) { v["AppHead"]["SerialNo"] = "999999x"; }, -4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        env_->fe.edit("1001", c.edit, 1);
        EXPECT_EQ(create(kInst, kMerch, "1000", &o.info), c.result);

    }
    env_->fe.raw("1001", "not json", 1);
    EXPECT_EQ(create(kInst, kMerch, "1000", &o.info), -3);
    o.info.GoodsList = nullptr;
    Put(o.info.goodkindes, "1");
    EXPECT_EQ(create(kInst, kMerch, "1000", &o.info), -1);
}

TEST_F(OutsideLibrary, CashPaymentChecksTheAmountAndReportsARefusedOrder) {
    Order o;
    auto pay = fn<PayCashFn>("PayCash");
    for (const char* bad : {"-1", "1000000000000"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(pay(kInst, kMerch, "", bad, "156", &o.info), -1);
        std::string text;
        EXPECT_EQ(payError(&text), -2);
        EXPECT_EQ(text, "T01 传入金额有误");
    }
    EXPECT_TRUE(env_->fe.requests().empty());
    ASSERT_EQ(pay(kInst, kMerch, "", "999999999999", "156", &o.info), 0);
    const auto notify = env_->fe.of("1004");
    ASSERT_EQ(notify.size(), 1u);
    EXPECT_EQ(notify[0].message["PaymentType"].asString(), "现金");

    env_->fe.refuse("1001", "05", "订单重复");
    EXPECT_EQ(pay(kInst, kMerch, "", "1000", "156", &o.info), -1);
    const char* order = "|cashier|OUT1|1|2|1|1000|1000|1|";
    const char* goods = "|G1|茶|1000|1|1000|1000|1000|无|";
    EXPECT_STREQ(fn<OnewayCharFn>("PayCash_char")(kInst, kMerch, "", "1000", "156", order, goods), "-2");
    std::string text;
    EXPECT_EQ(payError(&text), -1);
    EXPECT_EQ(text, "订单生成,前置返回错误：订单重复");
}

TEST_F(OutsideLibrary, TextTwinsTakeBarTextsAndGiveSeventeenFields) {
    const char* read = fn<CardInOutCharFn>("CardInOut_char")(kInst, kMerch, "", "", "1000");
    ASSERT_STREQ(read, "|622202*********0123|");
    auto pay = fn<OnewayCharFn>("OnewayPayment_char");
    const char* goods = "|G1|茶|1000|1|1000|1000|1000|无|";
    // Without its last bar the order text has seven fields.
    EXPECT_STREQ(pay(kInst, kMerch, "", "1000", "156", "|cashier|OUT2|1|2|1|1000|1000|1", goods), "-99");
    EXPECT_STREQ(pay(kInst, kMerch, "", "1000", "156", "|cashier|OUT2|1|2|2|1000|1000|1|", goods), "-99");
    const std::string result = pay(kInst, kMerch, "", "1000", "156", "|cashier|OUT2|1|2|1|1000|1000|1|", goods);
    ASSERT_GE(result.size(), 2u);
    EXPECT_EQ(result.front(), '|');
    EXPECT_EQ(result.back(), '|');
    EXPECT_EQ(std::count(result.begin(), result.end(), '|'), 18);
    EXPECT_NE(result.find("||"), std::string::npos);  // the reserved fields are empty
    EXPECT_NE(result.find("|000000001000|"), std::string::npos);
}

}  // namespace
