// bankall as a cashier program sees it: bankgate.so loaded by file name from a
// program folder with the real txncore.so and padlink.so beside it, the Landi
// terminal simulator on a pseudo-terminal and the front-end simulator on
// loopback. The terminal link's waits are scaled as on the pass-through road's
// own tests, so that a silent terminal costs seconds.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "base/host_context.h"
#include "platform/module.h"
#include "platform/ui/app.h"
#include "posp_frontend.h"
#include "posp_program.h"
#include "sim/terminal_sim.h"
#include "testkit/temp_dir.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

const std::string kSale = "123456789012345" "ABCDEFGH" "IJKLMNOP" "00" "000000001250" "XYZ";
const std::string kSignIn = "123456789012345" "ABCDEFGH" "IJKLMNOP" "05" "000000000000" "XYZ";

using pospt::Refusal;
using pospt::Step;
using pospt::Tag;

// The caller's output: result, card number, message (behind its two length digits), date and time.
struct Out {
    std::string result, card, message, date, time;
    explicit Out(const std::string& s) {
        result = s.substr(0, 2);
        card = s.substr(6, 20);
        const std::size_t n = std::stoul(s.substr(44, 2));
        message = s.substr(46, n);
        const std::size_t at = 46 + n + 29;
        const std::size_t dateWidth = s.size() - at == 37 ? 6 : 4;
        date = s.substr(at, dateWidth);
        time = s.substr(at + dateWidth, 6);
    }
};

class BankallCore : public ::testing::Test {
public:
    struct Env {
        testkit::ScopedEnv scale{"SUITE_PADLINK_TIME_SCALE", "0.02"};  // before the link loads
        testkit::TempDir dir{"bankall-core"};
        sim::TerminalSim pad{sim::Protocol::Landi};
        pospt::FrontEnd fe;
        testkit::ScopedEnv registry{"SUITE_REGISTRY_ROOT", (dir.path() / "registry").string()};
        testkit::ScopedEnv com1{"SUITE_COM1", pad.devicePath()};
        testkit::ScopedEnv lock{"SUITE_PORT_LOCK_NAME", "BANKALL_TEST_" + std::to_string(::getpid())};
        fs::path prog = dir.path() / "prog";
        platform::Module bankgate;
        platform::Module core;
        int (*bankall)(const char*, char*) = nullptr;
        Env() {
            (void)platform::ui::IsUiThread();
            pospt::MakeProgramFolder(prog, {"bankgate.so", "txncore.so", "padlink.so"});
            // The engine hands the terminal number as the track command's key material.
            pad.setKeyMaterial({'1', '2', '3', '4', '5', '6', '7', '8'});
            if (bankgate.Load(prog / "bankgate.so") != platform::ModuleError::Ok) return;
            bankall = bankgate.FindAs<int (*)(const char*, char*)>("bankall");
            // The library takes its addresses and operator from a caller's record.
            auto qr = bankgate.FindAs<int (*)(const char*, char*, const char*, const char*, const HostContext*)>(
                "QRSaleEx");
            HostContext ctx;
            ctx.m_strUrl = fe.url();
            ctx.m_strDownUrl = fe.url();
            ctx.m_strUserId = "op1";
            ctx.m_strTermNo = "T0000001";
            char out[1300] = {};
            if (qr) (void)qr("99", out, nullptr, nullptr, &ctx);
        }
        ~Env() {
            if (core.Load(prog / "txncore.so") == platform::ModuleError::Ok) pospt::ReleaseCore(core);
        }
    };
    static inline Env* env_ = nullptr;
    static void SetUpTestSuite() { env_ = new Env(); }
    static void TearDownTestSuite() {
        delete env_;
        env_ = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(env_ && env_->bankall) << "bankgate.so did not load";
        fe().clear();
        pad().clear();
        pad().clearScripts();  // a case that ended early leaves its answers unused
    }
    sim::TerminalSim& pad() { return env_->pad; }
    pospt::FrontEnd& fe() { return env_->fe; }
    std::string run(const std::string& input) {
        char out[512] = {};
        rc_ = env_->bankall(input.c_str(), out);
        return out;
    }
    std::vector<std::map<std::string, sim::Bytes>> commands() { return pad().landiRequests("9003"); }
    std::vector<pospt::Seen> sent(const std::string& transType) { return fe().requests(transType); }
    int rc_ = 0;
};

TEST_F(BankallCore, SaleCreatesItsOrderRelaysAndDownloadsTheCardData) {
    pad().script("9003", Step(2, "TERM-PACKET-1"));
    pad().script("9003", Step(3));
    fe().replyText("1003", "{\"RetCode\":\"00\",\"OrderTotalNum\":\"1\",\"OrderData1\":{\"TransData\":"
                                   "{\"CardNo\":\"6222021234567890123\",\"OrderDate\":\"2024-01-31\","
                                   "\"OrderTime\":\"09:05:07\"}}}");
    const Out o(run(kSale));
    EXPECT_EQ(rc_, 0);
    EXPECT_EQ(o.result, "00") << o.message;
    EXPECT_EQ(o.message, "支付成功");
    EXPECT_EQ(o.card, "06222021234567890123");
    EXPECT_EQ(o.date, "240131");
    EXPECT_EQ(o.time, "090507");

    // The order number comes from the core, travels in the relay and names the download.
    const auto relays = sent("4001");
    ASSERT_EQ(relays.size(), 1u);
    const Json::Value& relay = relays[0].message;
    const std::string order = relay["CYOrderNo"].asString();
    EXPECT_EQ(order.size(), 16u) << order;
    EXPECT_EQ(relay["CYMerchNo"].asString(), "123456789012345");
    const auto downloads = sent("1003");
    ASSERT_EQ(downloads.size(), 1u);
    EXPECT_EQ(downloads[0].message["OrderId"].asString(), order);
    EXPECT_EQ(downloads[0].message["UserName"].asString(), "op1");
    ASSERT_EQ(commands().size(), 2u);
    EXPECT_EQ(Tag(commands()[0], "<TsType"), "14");
    EXPECT_EQ(Tag(commands()[0], "<OrderNo").substr(0, 16), order);
    EXPECT_EQ(Tag(commands()[0], "<Amount"), "");  // the entry hands the core no amount (kept)
    EXPECT_EQ(pad().landiRequests("9005").size(), 1u);  // the card was read
}

TEST_F(BankallCore, ANineFromTheSaleIsReversedAtOnce) {
    pad().script("9003", Refusal(20));
    pad().script("9003", Step(3));
    const Out o(run(kSale));
    EXPECT_EQ(o.result, "09");
    EXPECT_EQ(o.message, "交易失败,该笔会冲正");
    const auto cmds = commands();
    ASSERT_EQ(cmds.size(), 2u);
    EXPECT_EQ(Tag(cmds[0], "<TsType"), "14");
    EXPECT_EQ(Tag(cmds[1], "<TsType"), "09");  // the reversal
    EXPECT_EQ(Tag(cmds[1], "<OrderNo"), Tag(cmds[0], "<OrderNo"));
    EXPECT_TRUE(sent("1003").empty());
}

TEST_F(BankallCore, SignInThroughTheCore) {
    pad().script("9003", Step(3));
    const Out o(run(kSignIn));
    EXPECT_EQ(rc_, 0);
    EXPECT_EQ(o.result, "00");
    EXPECT_EQ(o.message, "签到成功");
    ASSERT_EQ(commands().size(), 1u);
    EXPECT_EQ(Tag(commands()[0], "<TsType"), "01");
    EXPECT_TRUE(pad().landiRequests("9005").empty());  // a sign-in reads no card

    pad().clear();
    pad().script("9003", Refusal(99));
    const Out refused(run(kSignIn));
    EXPECT_NE(refused.result, "00");
    EXPECT_FALSE(refused.message.empty());
}

// One bank sale per fault at the terminal's packets and at the front end's
// relay 4001 and order download 1003: shown paid only when the host's approval
// reached the terminal, reversed at once when the host answered but the
// terminal's end or the answer was lost, and a paid sale stays paid whatever
// befalls the download of its card data.
struct BankFault {
    const char* name;
    bool atPad;        // else the front end
    const char* code;  // TransType, the card read 9005, or the terminal's packet (0 its packet, 1 its end)
    int skip;
    const char* script;
    const char* result;  // the caller's result field
    int times = 1;       // card reads in a row that meet the fault
};

void PrintTo(const BankFault& c, std::ostream* os) { *os << c.name; }

const BankFault kBankFaults[] = {
    {"CardSilentOnce", true, "9005", 0, "silent", "00"},
    {"CardSilent", true, "9005", 0, "silent", "-4", 3},
    {"PacketSilent", true, "9003", 0, "silent", "-4"},
    {"PacketGarbled", true, "9003", 0, "garble", "-4"},
    {"PacketCut", true, "9003", 0, "cut=20", "-4"},
    {"EndSilent", true, "9003", 1, "silent", "09"},
    {"EndGarbled", true, "9003", 1, "garble", "09"},
    {"EndCut", true, "9003", 1, "cut=20", "09"},
    {"RelayDropped", false, "4001", 0, "drop", "09"},
    {"RelayGarbled", false, "4001", 0, "garble", "09"},
    {"RelayCut", false, "4001", 0, "cut=60", "09"},
    {"RelayTwice", false, "4001", 0, "twice", "00"},
    {"DownloadDropped", false, "1003", 0, "drop", "00"},
    {"DownloadGarbled", false, "1003", 0, "garble", "00"},
    {"DownloadCut", false, "1003", 0, "cut=30", "00"},
    {"DownloadTwice", false, "1003", 0, "twice", "00"},
};

class BankallFaults : public BankallCore, public ::testing::WithParamInterface<BankFault> {};

TEST_P(BankallFaults, OneSaleMeetsTheFault) {
    const BankFault& c = GetParam();
    sim::TerminalScript answers[] = {Step(2, "TERM-PACKET-1"), Step(3)};
    if (c.atPad) {
        const auto f = sim::parseTerminalFault(c.script);
        ASSERT_TRUE(f) << c.script;
        if (std::string(c.code) == "9003") {
            sim::TerminalScript& a = answers[c.skip];
            a.silent = f->silent;
            a.garble = f->garble;
            a.cutAfter = f->cutAfter;
        } else {
            for (int i = 0; i < c.times; ++i) pad().script(c.code, *f);
        }
    } else {
        ASSERT_TRUE(fe().fault(c.code, c.script)) << c.script;
    }
    for (const auto& a : answers) pad().script("9003", a);
    pad().script("9003", Step(3));  // the reversal's end, when one is sent

    const auto t0 = std::chrono::steady_clock::now();
    const Out o(run(kSale));
    const auto took = std::chrono::steady_clock::now() - t0;
    EXPECT_EQ(o.result, c.result) << o.message;
    EXPECT_FALSE(o.message.empty());
    EXPECT_LT(took, 60s);
    const auto relays = sent("4001");
    const bool approvedAndDelivered = !relays.empty() && relays[0].answeredOk && relays[0].delivered;
    if (o.result == "00") {
        EXPECT_TRUE(approvedAndDelivered) << "paid without the host's approval at the terminal";
    }
    if (o.result == "09" || (!relays.empty() && relays[0].answeredOk && o.result != "00")) {
        // The host may have charged: the sale is reversed on the terminal at once.
        const auto cmds = commands();
        ASSERT_FALSE(cmds.empty());
        EXPECT_EQ(Tag(cmds.back(), "<TsType"), "09") << "an approval left standing";
    }
    // The terminal and the port are free: the next sale is paid.
    fe().clear();
    pad().clear();
    pad().script("9003", Step(2, "TERM-PACKET-2"));
    pad().script("9003", Step(3));
    EXPECT_EQ(Out(run(kSale)).result, "00");
}

INSTANTIATE_TEST_SUITE_P(Steps, BankallFaults, ::testing::ValuesIn(kBankFaults),
                         [](const ::testing::TestParamInfo<BankFault>& i) { return std::string(i.param.name); });

}  // namespace
