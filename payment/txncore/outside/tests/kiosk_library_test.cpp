// The self-service kiosk through txncore.so loaded by file name, with
// CardReader.so and ESAM.so beside it talking to the reader and module
// simulators on pseudo-terminals (COM3 and COM5), and the front-end simulator.

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "kiosk_fe.h"
#include "outside/records.h"
#include "outside_fe.h"
#include "platform/module.h"
#include "platform/ui/app.h"
#include "platform/ui/messages.h"
#include "platform/ui/window.h"
#include "sim/kiosk_sim.h"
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

using CardFn = int (*)(const char*, const char*, const char*, const char*, char*);
using PayFn = int (*)(const char*, const char*, const char*, const char*, const char*, const OnewayOrderInfo*,
                      PayBckInfo*);

constexpr const char* kInst = "00010001";
constexpr const char* kMerch = "898440153990001";

template <std::size_t N>
void Put(char (&field)[N], const std::string& s) {
    std::memset(field, 0, N);
    std::memcpy(field, s.data(), std::min(N, s.size()));
}

// Records the characters the library posts to the keypad window.
class Keypad : public platform::ui::Window {
public:
    std::string keys;
    void OnChar(unsigned ch, unsigned, unsigned) override { keys += static_cast<char>(ch); }
};

// Whether a library is mapped into this process. Under AddressSanitizer a
// freed library stays mapped on purpose (platform::Module), so there nothing
// can be told.
bool Mapped(const char* name) {
#if defined(__SANITIZE_ADDRESS__)
    (void)name;
    return false;
#endif
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find(name) != std::string::npos) return true;
    return false;
}

class KioskLibrary : public ::testing::Test {
protected:
    testkit::TempDir dir;
    sim::KioskReaderSim reader;
    sim::KioskModuleSim module;
    outsidetest::FrontEnd fe;
    testkit::ScopedEnv registry{"SUITE_REGISTRY_ROOT", (dir.path() / "registry").string()};
    std::vector<std::unique_ptr<testkit::ScopedEnv>> ports;
    fs::path prog = dir.path() / "prog";
    platform::Module lib;
    OnewayOrderInfo order{};
    OrderGoodsEntry goods[1]{};

    // Every COM number maps to nothing but the two devices' (when attached).
    void attach(bool devices) {
        ports.clear();
        for (int n = 1; n <= 99; ++n) {
            std::string value;
            if (devices && n == 3) value = reader.devicePath();
            if (devices && n == 5) value = module.devicePath();
            ports.push_back(std::make_unique<testkit::ScopedEnv>("SUITE_COM" + std::to_string(n), value));
        }
    }
    void SetUp() override {
        testkit::LayOutProgram(prog, {"txncore.so", "padlink.so", "CardReader.so", "ESAM.so"});
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((prog / "Se.sqlite").string().c_str(), &db), SQLITE_OK);
        const std::string sql = "CREATE TABLE Env_info(Param_name TEXT,Param_type TEXT,Param_val TEXT);"
                                "INSERT INTO Env_info VALUES('url','text','" + fe.url() + "');";
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        ASSERT_EQ(lib.Load(prog / "txncore.so"), platform::ModuleError::Ok);
        Put(order.OrderCreator, "kiosk");
        Put(order.OutOrderNo, "KIOSK0001");
        Put(order.OrderType, "1");
        Put(order.OrderSrc, "3");
        Put(order.goodkindes, "1");
        Put(order.TotalPrice, "2500");
        Put(order.TotalNum, "1");
        Put(goods[0].OutGoodsID, "G1");
        Put(goods[0].GoodsName, "票");
        order.GoodsList = goods;
    }
    void TearDown() override {
        if (auto release = lib.FindAs<int (*)()>("Release_brisko_SelfService")) release();
    }
    int start(std::uint64_t keypad = 0, bool fullName = false) {
        PaySessionInit in{};
        if (fullName)
            std::memset(in.softVer, 'S', sizeof in.softVer);
        else
            std::strcpy(in.softVer, "KSW");
        std::strcpy(in.hardVer, "KHW");
        in.pinEchoWindow = keypad;
        return lib.FindAs<int (*)(const PaySessionInit*)>("init_brisko_SelfService")(&in);
    }
    int cardIn(char* card) {
        return lib.FindAs<CardFn>("CardInOut_SelfService")(kInst, kMerch, "12345678", "in", card);
    }
    int pay(PayBckInfo* out) {
        return lib.FindAs<PayFn>("OnewayPayment_SelfService")(kInst, kMerch, "12345678", "2500", "156", &order, out);
    }
    std::string error(int* state = nullptr) {
        char a[8] = {}, b[8] = {}, m[512] = {};
        const int s = lib.FindAs<int (*)(char*, char*, char*)>("GetPayError")(a, b, m);
        if (state) *state = s;
        return m;
    }
    void digits(const std::string& pin) {
        std::vector<sim::KeyStroke> s;
        for (char d : pin) s.push_back({10, sim::KioskKey::Digit, d});
        s.push_back({10, sim::KioskKey::Enter});
        module.script(s);
    }
};

TEST_F(KioskLibrary, StartUpFindsBothDevicesAndWithoutThemLeavesNothingLoaded) {
    attach(false);
    EXPECT_EQ(start(), -24);
    EXPECT_FALSE(Mapped("CardReader.so"));
    EXPECT_FALSE(Mapped("ESAM.so"));

    attach(true);
    ASSERT_EQ(start(0, true), 0);
    EXPECT_EQ(reader.count(0x10), 1u);  // the reader answered on COM3
    EXPECT_EQ(module.count(0x20), 1u);  // the module, after COM1 to COM4, on COM5
    auto status = lib.FindAs<int (*)(int)>("GetCardStatus_SelfService");
    EXPECT_EQ(status(0), -1);
    EXPECT_EQ(reader.count(0x11), 0u);
    reader.setStatus(-3);
    EXPECT_EQ(status(7), -3);
    EXPECT_EQ(reader.lastStatusArgument(), 7);

    // A name without a zero inside its 32 bytes is sent as "default".
    fe.reply("3000", [](const Json::Value& m) { return outsidetest::KioskSignInReply(m); });
    reader.insert({});
    char card[32] = {};
    ASSERT_EQ(cardIn(card), 0);
    EXPECT_EQ(fe.of("3000").at(0).message["AppHead"]["SoftVer"].asString(), "default");
    EXPECT_EQ(lib.FindAs<int (*)()>("Release_brisko_SelfService")(), 0);
    EXPECT_FALSE(Mapped("CardReader.so"));
}

TEST_F(KioskLibrary, PaysWithThePinAndMacsOfTheModule) {
    attach(true);
    platform::ui::InitUi();
    Keypad keypad;
    ASSERT_TRUE(keypad.Create("", platform::ui::WS_POPUP, {0, 0, 10, 10}, nullptr));
    ASSERT_EQ(start(keypad.GetSafeHwnd()), 0);
    fe.reply("3000", [](const Json::Value& m) { return outsidetest::KioskSignInReply(m); });
    fe.reply("3001", [](const Json::Value& m) { return outsidetest::KioskSaleReply(m); });
    sim::KioskCard c;
    c.insertAfterMs = 300;
    reader.insert(c);
    char card[32] = {};
    ASSERT_EQ(cardIn(card), 0);
    EXPECT_STREQ(card, "622202*********0123");

    using K = sim::KioskKey;
    module.script({{10, K::Digit, '1'}, {10, K::Digit, '2'}, {10, K::Digit, '9'}, {10, K::Backspace},
                   {10, K::Digit, '3'}, {10, K::Digit, '4'}, {10, K::Digit, '5'}, {10, K::Digit, '6'},
                   {10, K::Enter}});
    // The order's sale parameters without additional data.
    fe.edit("1001", [](Json::Value& v) {
        std::string p = v["PrintData"].asString();
        const std::string tail = "|0|0| | |00000000|";
        p.replace(p.rfind(tail), tail.size(), "||0| | |00000000|");
        v["PrintData"] = p;
    });
    PayBckInfo out{};
    int r = 99;
    std::thread payer([&] { r = pay(&out); });
    platform::ui::PumpMessagesUntil([&] { return keypad.keys.find('\r') != std::string::npos; }, 10s);
    payer.join();
    ASSERT_EQ(r, 0) << error();
    EXPECT_EQ(keypad.keys, "***\b****\r");
    const auto sale = fe.of("3001").at(0);
    const auto proof = outsidetest::CheckKioskSale(sale.packet);
    ASSERT_TRUE(proof.found);
    EXPECT_TRUE(proof.macOk);
    EXPECT_EQ(proof.pin, "123456");
    EXPECT_TRUE(proof.extraZero);  // no additional data: three zero bytes
    EXPECT_EQ(proof.amount, "000000002500");
    EXPECT_EQ(std::string(out.Amount), "000000002500");
    EXPECT_EQ(std::string(out.RespCode), "000");
    EXPECT_FALSE(fe.of("1001").empty());
    ASSERT_TRUE(fe.of("1004").size() <= 1u);

    // The card goes back and the objects with it.
    EXPECT_EQ(lib.FindAs<CardFn>("CardInOut_SelfService")(kInst, kMerch, "12345678", "out", card), 0);
    EXPECT_EQ(reader.count(0x13), 1u);
    EXPECT_EQ(pay(&out), -99);
}

TEST_F(KioskLibrary, SignInRepliesAndSaleRepliesAreChecked) {
    attach(true);
    ASSERT_EQ(start(), 0);
    reader.insert({});
    char card[32] = {};
    const struct {
        const char* what;
        outsidetest::KioskSignIn answer;
        int result;
        const char* error;
    } signIns[] = {
        {"keys", {}, 0, ""},
        {"a wrong check value keeps the old keys", {"0011", true, 24}, -2, "T04签到失败：主密钥不匹配"},
        {"23 key bytes", {"0011", false, 23}, -2, "T04 签到失败：工作密钥长度错误"},
        {"no keys", {"0111", false, 24}, 0, ""},
    };
    for (const auto& c : signIns) {
        SCOPED_TRACE(c.what);
        fe.reply("3000", [&c](const Json::Value& m) { return outsidetest::KioskSignInReply(m, c.answer); }, 1);
        EXPECT_EQ(cardIn(card), c.result);
        if (c.result != 0) {
            EXPECT_EQ(error(), c.error);
        }
    }
    // The keys of the first sign-in still serve: the sale's MAC proves it.
    digits("123456");
    fe.reply("3001", [](const Json::Value& m) { return outsidetest::KioskSaleReply(m, {true, "000"}); }, 1);
    PayBckInfo out{};
    EXPECT_EQ(pay(&out), -3);  // a reply MAC in lower case fails
    EXPECT_EQ(error(), "T15 返回报文mac校验错");
    const auto proof = outsidetest::CheckKioskSale(fe.of("3001").at(0).packet);
    EXPECT_TRUE(proof.macOk);

    fe.reply("3000", [](const Json::Value& m) { return outsidetest::KioskSignInReply(m); }, 1);
    ASSERT_EQ(cardIn(card), 0);
    digits("654321");
    fe.reply("3001", [](const Json::Value& m) { return outsidetest::KioskSaleReply(m, {false, "051"}); }, 1);
    EXPECT_EQ(pay(&out), -3);
    EXPECT_EQ(error(), "T47 消费，银联返回码错误");
    EXPECT_EQ(std::string(out.RefNo), "123456789012");  // a refused sale still shows its reference

    // The body carries 32 bits of the amount: 2^32 fen is refused before it goes.
    digits("654321");
    fe.edit("1001", [](Json::Value& v) {
        std::string p = v["PrintData"].asString();
        const std::size_t a = p.find('|', p.find('|') + 1) + 1;
        p.replace(a, p.find('|', a) - a, "4294967296");
        v["PrintData"] = p;
    }, 1);
    const std::size_t sales = fe.of("3001").size();
    EXPECT_EQ(pay(&out), -3);
    EXPECT_EQ(error(), "T01 交易金额错误");
    EXPECT_EQ(fe.of("3001").size(), sales);

    module.script({{10, sim::KioskKey::Cancel}});
    EXPECT_EQ(pay(&out), -1);
    EXPECT_EQ(error(), "T11 获取个人密码失败");
}

TEST_F(KioskLibrary, NoCardWithinTenSecondsCancelsTheRead) {
    attach(true);
    ASSERT_EQ(start(), 0);
    fe.reply("3000", [](const Json::Value& m) { return outsidetest::KioskSignInReply(m); });
    sim::KioskCard shortCard;
    shortCard.track2 = "622202123456=2512101";  // 12 digits before '='
    reader.insert(shortCard);
    char card[32] = {};
    EXPECT_EQ(cardIn(card), -3);
    reader.insert({"", "", "", 60000});  // arrives too late
    const auto begun = std::chrono::steady_clock::now();
    EXPECT_EQ(cardIn(card), -3);
    EXPECT_GE(std::chrono::steady_clock::now() - begun, 10s);
    EXPECT_EQ(reader.count(0x14), 1u);
    int state = 0;
    error(&state);
    EXPECT_EQ(state, -1);
}

}  // namespace
