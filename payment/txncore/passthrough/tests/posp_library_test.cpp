// The pass-through road as a host sees it: txncore.so loaded by file name from
// a program folder, padlink.so beside it talking to the Landi terminal
// simulator on a pseudo-terminal, the front-end simulator on loopback.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/module.h"
#include "posp_frontend.h"
#include "sim/terminal_sim.h"
#include "testkit/temp_dir.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

struct PaySessionInit {
    char softVer[32];
    char hardVer[32];
    std::uint64_t pinEchoWindow, cardNumberWindow, messageWindow;
};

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
constexpr C kOrder = "Z00000061VN1N1N0";
constexpr C kOrderText = "{\"OrderNo\":\"Z00000061VN1N1N0\",\"Total\":\"12.34\"}";
constexpr C kCard = "6222021234567890123";

std::string Str(const sim::Bytes& b) {
    return std::string(b.begin(), b.end());
}

std::string Tag(const std::map<std::string, sim::Bytes>& tags, const char* name) {
    const auto it = tags.find(name);
    return it == tags.end() ? std::string() : Str(it->second);
}

sim::TerminalScript Step(std::uint8_t control, std::optional<std::string> data = std::nullopt) {
    sim::PassThroughStep s;
    s.control = control;
    s.terminalData = std::move(data);
    return sim::passThroughAnswer(s);
}

[[maybe_unused]] sim::TerminalScript Refusal(int result) {
    sim::PassThroughStep s;
    s.result = result;
    return sim::passThroughAnswer(s);
}

class PospLibrary : public ::testing::Test {
protected:
    struct Env {
        testkit::TempDir dir{"posp-lib"};
        sim::TerminalSim pad{sim::Protocol::Landi};
        pospt::FrontEnd fe;
        testkit::ScopedEnv registry{"SUITE_REGISTRY_ROOT", (dir.path() / "registry").string()};
        testkit::ScopedEnv com1{"SUITE_COM1", pad.devicePath()};
        testkit::ScopedEnv lock{"SUITE_PORT_LOCK_NAME", "POSP_TEST_" + std::to_string(::getpid())};
        fs::path prog = dir.path() / "prog";
        platform::Module lib;
        bool started = false;
        Env() {
            fs::create_directories(prog);
            const fs::path bin = SUITE_BIN_DIR;
            for (const char* f : {"txncore.so", "padlink.so"}) fs::copy_file(bin / f, prog / f);
            for (const char* f : {"libplatform_sys.so", "libplatform_ui.so"})
                if (fs::exists(bin / f)) fs::create_symlink(bin / f, prog / f);
            // The engine hands the terminal number as the track command's key material.
            pad.setKeyMaterial({'1', '2', '3', '4', '5', '6', '7', '8'});
            if (lib.Load(prog / "txncore.so") != platform::ModuleError::Ok) return;
            auto init = lib.FindAs<int (*)(const PaySessionInit*)>("init_brisko");
            PaySessionInit in{};
            std::strcpy(in.softVer, "SW1");
            std::strcpy(in.hardVer, "HW1");
            started = init && init(&in) == 0;
        }
        ~Env() {
            if (auto release = lib.FindAs<int (*)()>("Release_brisko")) release();
        }
    };
    static inline Env* env_ = nullptr;
    static void SetUpTestSuite() { env_ = new Env(); }
    static void TearDownTestSuite() {
        delete env_;
        env_ = nullptr;
    }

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
    template <class Fn>
    Fn fn(const char* name) {
        Fn f = env_->lib.FindAs<Fn>(name);
        EXPECT_NE(f, nullptr) << name;
        return f;
    }

    // ApFte bit 0x80 of byte 2: the terminal prints the new receipt format.
    void setIdentity(bool newFormat) {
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
    int voidForm(const char* name) {
        const std::string u = url();
        return fn<LongFn>(name)(kOp, u.c_str(), kInst, kMerch, "00000000", "156", kBiz, "000123", kOrder,
                                kOrderText, block);
    }
    int refund() {
        const std::string u = url();
        return fn<ReturnFn>("POSP_Return")(kOp, u.c_str(), kInst, kMerch, "00000000", "156", kBiz, kAmount,
                                           "REF000000001", "1221", kOrder, kOrderText, block);
    }
    int shortForm(const char* name) {
        const std::string u = url();
        return fn<ShortFn>(name)(kOp, u.c_str(), kInst, kMerch, "00000000", kBiz, block);
    }
    int reprint() {
        const std::string u = url();
        return fn<ReprintFn>("POSP_RePrint")(kOp, u.c_str(), kInst, kMerch, "00000000", kBiz, "000000", kOrder,
                                             block);
    }
    std::string error(std::string* feCode = nullptr) {
        char a[8] = {}, b[8] = {}, m[512] = {};
        fn<int (*)(char*, char*, char*)>("GetPayError")(a, b, m);
        if (feCode) *feCode = b;
        return m;
    }
    std::vector<std::map<std::string, sim::Bytes>> commands() { return pad().landiRequests("9003"); }
    std::vector<std::string> printStates() {
        std::vector<std::string> out;
        for (const auto& r : fe().requests("3001")) out.push_back(sim::printStateOf(r.packet));
        return out;
    }
    std::string field(std::size_t at, std::size_t width) const { return std::string(block + at, width); }
    std::string logText() {
        sqlite3* db = nullptr;
        std::string out;
        if (sqlite3_open_v2((env_->prog / "brisko.sqlite").string().c_str(), &db, SQLITE_OPEN_READONLY,
                            nullptr) == SQLITE_OK) {
            sqlite3_stmt* s = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT event FROM Log2;", -1, &s, nullptr) == SQLITE_OK)
                while (sqlite3_step(s) == SQLITE_ROW)
                    out += std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))) + "\n";
            sqlite3_finalize(s);
        }
        sqlite3_close(db);
        return out;
    }
    void setTer(const std::string& name, const std::string& value) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((env_->prog / "brisko.sqlite").string().c_str(), &db), SQLITE_OK);
        const std::string sql = "DELETE FROM Ter_information WHERE Param_name='" + name +
                                "'; INSERT INTO Ter_information VALUES('" + name + "','N','" + value + "');";
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }

    char block[257] = {};
};

TEST_F(PospLibrary, SaleRelaysTheTerminalsPacketsAndFillsTheResultBlock) {
    pad().script("9003", Step(2, "TERM-PACKET-1"));
    pad().script("9003", Step(3));
    ASSERT_EQ(sale(), 1) << error();

    // The card was read before the run, then two commands around one relay.
    EXPECT_EQ(pad().landiRequests("9005").size(), 1u);
    const auto cmds = commands();
    ASSERT_EQ(cmds.size(), 2u);
    EXPECT_EQ(Tag(cmds[0], "<TsType"), "14");
    EXPECT_EQ(Tag(cmds[0], "<TsCtrl"), std::string(1, '\x01'));
    EXPECT_EQ(Tag(cmds[0], "<Amount"), kAmount);
    EXPECT_EQ(Tag(cmds[0], "<Operator"), "01");
    EXPECT_FALSE(cmds[0].count("<ComMsg"));
    EXPECT_EQ(Tag(cmds[1], "<TsCtrl"), std::string(1, '\x02'));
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
    const auto q = sim::decodeRelayRequest(relays[0].packet);
    ASSERT_TRUE(q.ok);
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

}  // namespace
