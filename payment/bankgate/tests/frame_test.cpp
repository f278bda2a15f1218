#include <gtest/gtest.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "bankgate/frame.h"
#include "bankgate/posting.h"
#include "base/local_time.h"
#include "platform/host_address.h"
#include "platform/module.h"
#include "platform/registry.h"
#include "testkit/temp_dir.h"

namespace {

namespace reg = platform::reg;
namespace fs = std::filesystem;

// A private registry and a current directory of its own for the day's log.
class BankgateFrame : public ::testing::Test {
protected:
    void SetUp() override {
        old_ = fs::current_path();
        fs::current_path(cwd_.path());
        SetLocalClock([] { return LocalTime{2024, 1, 31, 9, 5, 7, 0}; });
    }
    void TearDown() override {
        SetLocalClock({});
        bankgate::SetLogSwitch(0);
        fs::current_path(old_);
    }
    // InitInstance's registry steps.
    void startSwitch() {
        bool needsDefault = false;
        (void)bankgate::ReadLogFlag(needsDefault);
        if (needsDefault) (void)bankgate::WriteLogFlagDefault();
    }
    std::string logText() const {
        std::ifstream in(cwd_.path() / "bankgate_log20240131.log");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    testkit::ProgramDirFixture program_;
    testkit::TempDir cwd_{"bankgate-cwd"};
    fs::path old_;
};

TEST_F(BankgateFrame, AbsentSwitchIsCreatedAsZeroAndNothingIsLogged) {
    startSwitch();
    EXPECT_FALSE(bankgate::LogEnabled());
    reg::Key key;
    ASSERT_EQ(key.Open(reg::Root::ClassesRoot, "briskoclient"), reg::kSuccess);
    std::uint32_t v = 99;
    EXPECT_EQ(key.QueryDword("WritLogFlag", v), reg::kSuccess);
    EXPECT_EQ(v, 0u);
    bankgate::WriteDailyLog("x", "y");
    EXPECT_FALSE(fs::exists(cwd_.path() / "bankgate_log20240131.log"));
}

TEST_F(BankgateFrame, SwitchValuesAndTheirLowSixteenBits) {
    struct Case {
        reg::ValueType type;
        std::uint32_t value;
        bool on;
        bool rewritten;
    } cases[] = {
        {reg::ValueType::Dword, 0, false, false},
        {reg::ValueType::Dword, 1, true, false},
        {reg::ValueType::Dword, 65536, false, false},
        {reg::ValueType::Dword, 0xFFFF, true, false},
        // Another type reads its first bytes, and the value is then set back to 0.
        {reg::ValueType::Binary, 1, true, true},
    };
    for (const Case& c : cases) {
        reg::Key key;
        ASSERT_EQ(key.Create(reg::Root::ClassesRoot, "briskoclient"), reg::kSuccess);
        ASSERT_EQ(key.Set("WritLogFlag", c.type, std::string(reinterpret_cast<const char*>(&c.value), 4)),
                  reg::kSuccess);
        startSwitch();
        EXPECT_EQ(bankgate::LogEnabled(), c.on) << c.value;
        reg::ValueType type{};
        std::string bytes;
        ASSERT_EQ(key.Query("WritLogFlag", type, bytes), reg::kSuccess);
        const std::uint32_t kept = c.rewritten ? 0u : c.value;
        EXPECT_EQ(type, reg::ValueType::Dword) << c.value;
        EXPECT_EQ(bytes, std::string(reinterpret_cast<const char*>(&kept), 4)) << c.value;
    }
}

TEST_F(BankgateFrame, LogLinesOfTheDayWithPlaceholdersForEmptyTexts) {
    bankgate::SetLogSwitch(1);
    bankgate::WriteDailyLog("内容", "标题");
    bankgate::WriteDailyLog("", "");
    EXPECT_EQ(logText(), "2024-01-31 09:05:07 标题  内容\n2024-01-31 09:05:07 空  空内容\n");
}

// Without txncore.so beside the library: its failure code as a number under
// the Part's title, the loader's words on a line of their own.
TEST_F(BankgateFrame, AMissingPaymentLibraryLogsItsCode) {
    ASSERT_FALSE(fs::exists(fs::path(SUITE_TEST_DIR) / "txncore.so"));
    bankgate::SetLogSwitch(1);
    EXPECT_EQ(bankgate::LoadPaymentLibrary(), -1);
    const std::string log = logText();
    EXPECT_EQ(log.rfind("2024-01-31 09:05:07 txncore加载失败，错误码  " +
                            std::to_string(static_cast<int>(platform::ModuleError::NotFound)) + "\n",
                        0),
              0u)
        << log;
    EXPECT_NE(log.find("LoadDll  "), std::string::npos);
}

TEST(TillNumber, EightCharactersFromTheSerial) {
    EXPECT_EQ(bankgate::TillNumberFromSerial(123456u), "12345600");
    EXPECT_EQ(bankgate::TillNumberFromSerial(4123456789u), "41234567");
    EXPECT_EQ(bankgate::TillNumberFromSerial(0u), "00000000");
    EXPECT_EQ(bankgate::MakeTillNumber().size(), 8u);
}

TEST(TextHelpers, HexPairsSplitPiecesAndSixDigitTime) {
    unsigned char out[4] = {};
    EXPECT_EQ(bankgate::HexTextToBin(4, out, 4, "0aFF"), 2);
    EXPECT_EQ(out[0], 0x0A);
    EXPECT_EQ(out[1], 0xFF);
    EXPECT_EQ(bankgate::HexTextToBin(4, out, 4, "G012"), 0);
    EXPECT_EQ(bankgate::HexTextToBin(4, out, 4, "0G12"), 0);
    EXPECT_EQ(bankgate::HexTextToBin(8, out, 2, "01020304"), 2);  // capacity bounds it
    EXPECT_EQ(bankgate::HexTextToBin(1, out, 4, "0"), 0);
    std::vector<std::string> pieces;
    bankgate::SplitText("a|b||c|", pieces, '|');
    EXPECT_EQ(pieces, (std::vector<std::string>{"a", "b", "", "c"}));
    SetLocalClock([] { return LocalTime{2024, 1, 31, 9, 5, 7, 0}; });
    EXPECT_EQ(bankgate::NowHhmmss(), "090507");
    Json::Value head;
    bankgate::MakeAppHead("1001", head);
    EXPECT_EQ(head["SerialNo"].asString(), "090507");
    EXPECT_EQ(head["DataTime"].asString(), "2024-01-31 09:05:07");
    EXPECT_EQ(head["HardVer"].asString(), "V1.0.0");
    EXPECT_EQ(head["SoftVer"].asString(), "V1.0.20");
    EXPECT_EQ(head["TransType"].asString(), "1001");
    SetLocalClock({});
    EXPECT_FALSE(bankgate::GetLocalIp().empty());
}

// A workstation whose own name has no address: the loopback address stands in.
// The name is changed in a private host-name namespace of a child process.
TEST(BankgateLocalIp, AHostNameThatDoesNotResolveGivesTheLoopbackAddress) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        std::string report = "no-namespace";
        static const char kName[] = "bankgate-no-such-host.invalid";
        if (unshare(CLONE_NEWUTS) == 0 && sethostname(kName, sizeof kName - 1) == 0)
            report = (platform::HostNameFirstIpv4() ? "resolved " : "none ") + bankgate::GetLocalIp();
        (void)!write(fds[1], report.data(), report.size());
        _exit(0);
    }
    close(fds[1]);
    char buf[128] = {};
    const ssize_t n = read(fds[0], buf, sizeof buf - 1);
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_GT(n, 0);
    if (std::string(buf) == "no-namespace") GTEST_SKIP() << "no right to change the host name here";
    EXPECT_STREQ(buf, "none 127.0.0.1");
}

}  // namespace
