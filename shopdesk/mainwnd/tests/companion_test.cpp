#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "base/daily_log.h"
#include "base/json_text.h"
#include "clientdb/client_db.h"
#include "commonui/ui_button.h"
#include "frame_fixture.h"
#include "mainwnd/background_work.h"
#include "mainwnd/companion_channels.h"
#include "mainwnd/url_listener.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/socket.h"
#include "testkit/temp_dir.h"
#include "sim/frontend_server.h"
#include "xml/xml_config.h"

namespace {

using namespace std::chrono_literals;

// Pumps the window's queue until `done` holds or the time is up.
template <class F>
bool PumpUntil(F done, std::chrono::milliseconds limit = 3000ms) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        platform::ui::PumpMessages();
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

TEST(WebLink, OrderNumberIsTheDigitsAfterTheFirstColon) {
    const struct {
        std::string in;
        std::optional<std::string> out;
    } cases[] = {
        {"briskoclient:123456", "123456"},
        {"123456", "123456"},  // no colon: the whole text
        {"briskoclient:12:34", std::nullopt},
        {"briskoclient:", std::nullopt},
        {"briskoclient:12a", std::nullopt},
        {"briskoclient:" + std::string(32, '7'), std::string(32, '7')},
        {"briskoclient:" + std::string(33, '7'), std::nullopt},
        {"briskoclient:1' or '1", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(WebOrderNumberOf(c.in), c.out);
    }
}

TEST(TerminalUpdate, DueOnlyForExactYesAndAnOlderTerminal) {
    const struct {
        const char *support, *pos, *last;
        bool due;
    } cases[] = {
        {"YES", "100", "101", true}, {"YES", "101", "101", false}, {"YES", "102", "101", false},
        {"yes", "100", "101", false}, {"NO", "100", "101", false},  {"YES", "9", "10", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.support) + " " + c.pos + " " + c.last);
        EXPECT_EQ(TerminalUpdateDue(c.support, c.pos, c.last), c.due);
    }
}

class CompanionFrame : public FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        ctx.m_strUrl = "http://127.0.0.1:1/";  // refused at once: the workers' posts end quickly
        Install({"txncore", "orderledger"});
        CompanionChannels::Options o;
        o.urlPort = 0;
        channels = std::make_shared<CompanionChannels>(o);
        FrameSteps steps = DefaultFrameSteps();
        AddCompanionSteps(steps, channels);
        Open(std::move(steps));
    }
    void TearDown() override {
        channels->StopAll();
        FrameFixture::TearDown();
    }
    // From one socket that stays open, as linkkeeper's does: the listener
    // takes only datagrams whose socket it sees to be of this account.
    void Send(const std::string& bytes) {
        ASSERT_EQ(sender.SendTo("127.0.0.1", channels->urlListener().port(), bytes.data(), bytes.size()),
                  platform::NetError::Ok);
    }
    platform::UdpSocket sender;
    bool LedgerOpenedWith(const std::string& number) {
        return PumpUntil([&] { return Log("orderledger").find("SetParam WEBNO=" + number) != std::string::npos; });
    }
    std::shared_ptr<CompanionChannels> channels;
    // The scheme's registration goes to folders of the test's own.
    testkit::TempDir session{"session"};
    testkit::ScopedEnv registry{"SUITE_REGISTRY_ROOT", (session.path() / "registry").string()};
    testkit::ScopedEnv config{"XDG_CONFIG_HOME", (session.path() / "config").string()};
    testkit::ScopedEnv data{"XDG_DATA_HOME", (session.path() / "data").string()};
};

TEST_F(CompanionFrame, DatagramOpensTheOrderLedgerButNotWhileLockedNorForBadData) {
    ASSERT_TRUE(channels->urlListener().listening());
    Send(std::string("briskoclient:123456\0", 20));
    EXPECT_TRUE(LedgerOpenedWith("123456"));
    // Bad number, oversize datagram, locked screen: nothing opens.
    Reset("orderledger");
    Send("briskoclient:12ab");
    Send("briskoclient:" + std::string(600, '1'));
    frame->m_locked = true;
    Send("briskoclient:777");
    std::this_thread::sleep_for(200ms);
    platform::ui::PumpMessages();
    EXPECT_EQ(Log("orderledger").find("WEBNO"), std::string::npos);
    frame->m_locked = false;
    Send("654321");  // without a colon the whole text
    EXPECT_TRUE(LedgerOpenedWith("654321"));
}

// Lines of the daily logs in the program folder that hold `part`.
int LogLinesWith(const std::filesystem::path& dir, const std::string& part) {
    int n = 0;
    std::error_code ec;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir, ec)) {
        if (e.path().filename().string().find("PClog") == std::string::npos) continue;
        std::ifstream in(e.path());
        for (std::string line; std::getline(in, line);) n += line.find(part) != std::string::npos;
    }
    return n;
}

// A flood of links while a link's ledger is open: none opens inside it, the
// window goes on, the refusals make a line a second at most.
TEST_F(CompanionFrame, AFloodOfLinksNeverNestsLedgers) {
    Script("orderledger", "hold", "400");
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 300; ++i) {
        Send("briskoclient:" + std::to_string(1000 + i));
        if (i % 50 == 49) platform::ui::PumpMessages();
    }
    for (int i = 0; i < 100; ++i) Send("briskoclient:bad");
    ASSERT_TRUE(PumpUntil([&] { return Log("orderledger").find("depth 1") != std::string::npos; }, 5000ms));
    // Whatever the flood left in the socket is taken or dropped, one at a time.
    PumpUntil([] { return false; }, 1500ms);
    const std::string log = Log("orderledger");
    EXPECT_EQ(log.find("depth 2"), std::string::npos) << "a ledger opened inside another";
    std::size_t shows = 0;
    for (std::size_t at = 0; (at = log.find("ShowOrderLedgerForm", at)) != std::string::npos; ++at) ++shows;
    EXPECT_GE(shows, 1u);
    EXPECT_LE(shows, 10u);  // one per hold, not one per link
    EXPECT_LE(LogLinesWith(dir, "不处理"), 4);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 15s);
    // The window still takes a link.
    Reset("orderledger");
    PumpUntil([] { return false; }, 600ms);
    Send("briskoclient:4242");
    EXPECT_TRUE(LedgerOpenedWith("4242"));
}

TEST_F(CompanionFrame, ADatagramOfAnotherAccountOpensNothing) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to send as another account";
    int release[2];
    ASSERT_EQ(::pipe(release), 0);
    const std::uint16_t port = channels->urlListener().port();
    const pid_t child = ::fork();
    if (child == 0) {
        // As "nobody", system calls only; the socket stays open until released.
        ::close(release[1]);
        if (::setgid(65534) == 0 && ::setuid(65534) == 0) {
            const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_port = htons(port);
            to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            static const char kLink[] = "briskoclient:5555";
            (void)!::sendto(fd, kLink, sizeof kLink, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
            char done;
            (void)!::read(release[0], &done, 1);
        }
        ::_exit(0);
    }
    ::close(release[0]);
    ASSERT_TRUE(PumpUntil([&] { return LogLinesWith(dir, "非本用户程序发送") == 1; }, 3000ms));
    ::close(release[1]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(Log("orderledger").find("WEBNO"), std::string::npos);
    // The own account still gets through.
    Send("briskoclient:6666");
    EXPECT_TRUE(LedgerOpenedWith("6666"));
}

// Whether the socket bound to 127.0.0.1:`port` has no datagram left unread.
bool SocketDrained(std::uint16_t port) {
    std::ifstream in("/proc/net/udp");
    std::string line;
    char local[16];
    std::snprintf(local, sizeof local, "0100007F:%04X", unsigned(port));
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string slot, address, remote, state, queues;
        if (fields >> slot >> address >> remote >> state >> queues && address == local)
            return queues.substr(queues.find(':') + 1) == "00000000";
    }
    return false;
}

// A link whose sender closes its socket while the window is still busy with
// the last one is its user's own all the same: it was checked on arrival.
TEST_F(CompanionFrame, ALinkSentWhileTheWindowIsBusyIsStillTaken) {
    Send("briskoclient:1111");
    {
        platform::UdpSocket brief;
        ASSERT_EQ(brief.SendTo("127.0.0.1", channels->urlListener().port(), "briskoclient:2222", 18),
                  platform::NetError::Ok);
        // Once the one after it is read, its sender has been looked up. The
        // window is not pumped meanwhile: the links wait for it.
        Send("briskoclient:3333");
        const auto end = std::chrono::steady_clock::now() + 3s;
        while (!SocketDrained(channels->urlListener().port()) && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(5ms);
    }
    EXPECT_TRUE(LedgerOpenedWith("1111"));
    EXPECT_TRUE(LedgerOpenedWith("2222"));
    EXPECT_TRUE(LedgerOpenedWith("3333"));
    EXPECT_EQ(LogLinesWith(dir, "非本用户程序发送"), 0);
}

TEST_F(CompanionFrame, TheRealRelayHandsALinkOver) {
    testkit::ScopedEnv port{"SUITE_LINKKEEPER_PORT", std::to_string(channels->urlListener().port())};
    platform::Process relay;
    ASSERT_EQ(relay.Start(std::string(SUITE_BIN_DIR) + "/linkkeeper", {"briskoclient:8899"}), platform::ProcessError::Ok);
    EXPECT_TRUE(LedgerOpenedWith("8899"));
    int status = -1;
    EXPECT_EQ(relay.Wait(std::chrono::seconds(10), &status), platform::ProcessError::Ok);
    EXPECT_EQ(status, 0);
}

TEST_F(CompanionFrame, CopyDataIsTheDatagramsTwin) {
    const std::string text = "briskoclient:42";
    std::vector<std::uint8_t> data(text.begin(), text.end());
    data.push_back(0);
    data.push_back('9');  // past the zero: not part of the text
    platform::ui::SendCopyData(frame->GetSafeHwnd(), 0, 0, data);
    EXPECT_TRUE(LedgerOpenedWith("42"));
    Reset("orderledger");
    platform::ui::SendCopyData(frame->GetSafeHwnd(), 0, 0, std::vector<std::uint8_t>(513, '1'));
    platform::ui::PumpMessages();
    EXPECT_EQ(Log("orderledger").find("WEBNO"), std::string::npos);
}

TEST_F(CompanionFrame, ListenerStopsAtOnceAtExit) {
    const auto start = std::chrono::steady_clock::now();
    frame->OnExit();
    // The whole exit, with its workers; the listener itself wakes at once (UdpListener tests).
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3000ms);
    EXPECT_FALSE(channels->urlListener().listening());
}

TEST_F(CompanionFrame, SchemeIsRegisteredForTheRelay) {
    platform::reg::Key command;
    ASSERT_EQ(command.Open(platform::reg::Root::ClassesRoot, "briskoclient\\Shell\\open\\command"),
              platform::reg::kSuccess);
    std::string value;
    ASSERT_EQ(command.QueryString("", value), platform::reg::kSuccess);
    EXPECT_EQ(value, "\"" + ctx.m_strAppDir + "linkkeeper\" %1");
    platform::reg::Key scheme;
    ASSERT_EQ(scheme.Open(platform::reg::Root::ClassesRoot, "briskoclient"), platform::reg::kSuccess);
    EXPECT_EQ(scheme.QueryString("URL Protocol", value), platform::reg::kSuccess);
    EXPECT_EQ(value, "");
}

TEST_F(CompanionFrame, UnreadCountComesOnTheMessageButton) {
    sim::FrontEndServer fe;
    fe.script("7024", sim::ReplyWith{[](const sim::RecordedRequest&, const Json::Value&) {
        Json::Value v;
        v["RetCode"] = "00";
        v["RetMessage"] = "";
        v["Num"] = "12";
        return v;
    }});
    ctx.m_strUrl = fe.url();
    channels->StartUnreadCount(*frame);
    auto* button = dynamic_cast<CUIButton*>(frame->control(1078));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(PumpUntil([&] { return button->GetCaption() == "   12"; }));
    Json::Value sent;
    ASSERT_TRUE(ParseJsonText(fe.requests().at(0).body, sent));
    EXPECT_EQ(sent["UserData"]["MerchNo"].isString(), true);
    // A failed exchange leaves the caption.
    fe.script("7024", sim::Drop{});
    channels->StartUnreadCount(*frame);
    channels->JoinWorkers();
    platform::ui::PumpMessages();
    EXPECT_EQ(button->GetCaption(), "   12");
}

TEST_F(CompanionFrame, TrayMarkFollowsWhatWasWritten) {
    std::string command;
    frame->steps().autoStartCommand = [&] { return command; };
    frame->steps().setAutoStart = [&](bool on) { (void)on; };  // nothing written
    frame->SendMessage(platform::ui::WM_COMMAND, 1239, 0);
    EXPECT_EQ(frame->m_bAutoRun, 0);
    frame->steps().setAutoStart = [&](bool on) { command = on ? "/opt/suite/Automatic" : ""; };
    frame->SendMessage(platform::ui::WM_COMMAND, 1239, 0);
    EXPECT_EQ(frame->m_bAutoRun, 1);
    frame->SendMessage(platform::ui::WM_COMMAND, 1239, 0);
    EXPECT_EQ(frame->m_bAutoRun, 0);
}

TEST(AdvertSwitch, KeysAndTheTimer) {
    const struct {
        const char* keys;
        int result;
    } cases[] = {
        {"", -1},
        {"<switch>0</switch>", -1},
        {"<switch>1</switch><localswitch>0</localswitch><addr>x</addr>", -1},  // no timer
        {"<switch>1</switch><localswitch>0</localswitch><timer>0</timer><addr>x</addr>", 10},
        {"<switch>1</switch><localswitch>0</localswitch><timer>abc</timer><addr>x</addr>", 10},
        {"<switch>1</switch><localswitch>0</localswitch><timer>3</timer><addr>x</addr><transactionsw>1</transactionsw>", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        testkit::TempDir dir{"adv"};
        dir.write("adv.xml", std::string("<?xml version=\"1.0\" encoding=\"gb2312\"?>\n<Info>") + c.keys + "</Info>\n");
        platform::StopFlag stop;
        stop.request();  // the wait itself is not what is tested
        EXPECT_EQ(AdvertSwitch(dir.str() + "/", stop), c.result);
    }
}

// ---- diagnostic upload ----

class DiagnosticUploadTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(store.Open(dir.str() + "/client.db"));
        store.CreateTablesIfMissing("buginfo");
        up.url = fe.url();
        up.merchNo = "898440358120001";
        up.termNo = "12345678";
        up.clientId = "ID";
        up.post = FrontEndPost(up.url, 5);
    }
    void AddRows(int n) {
        for (int i = 0; i < n; ++i)
            store.InsertBugInfo("261227", "101010" + std::to_string(100 + i), "t", "a&b=" + std::to_string(i), "");
    }
    void ReplyFlag(const char* flag) {
        fe.script("2022", sim::ReplyWith{[flag](const sim::RecordedRequest&, const Json::Value& m) {
                      Json::Value v;
                      v["RetCode"] = "00";
                      v["SendFlag"] = flag;
                      return v;
                  }});
    }
    Json::Value Message(std::size_t i) {
        Json::Value v;
        ParseJsonText(fe.requests().at(i).body, v);
        return v;
    }
    int Left() { return store.CountRows("buginfo"); }

    testkit::TempDir dir{"upload"};
    CClientDb store;
    sim::FrontEndServer fe;
    DiagnosticUpload up;
    platform::StopFlag stop;
};

TEST_F(DiagnosticUploadTest, TwentyFiveRowsGoAsTenTenFiveAndAreDeleted) {
    AddRows(25);
    ReplyFlag("1");
    EXPECT_EQ(RunDiagnosticUpload(up, dir.str() + "/", stop), 25);
    ASSERT_EQ(fe.requests().size(), 3u);
    EXPECT_EQ(Message(0)["sum"], Json::Value("10"));
    EXPECT_EQ(Message(1)["sum"], Json::Value("10"));
    EXPECT_EQ(Message(2)["sum"], Json::Value("5"));
    EXPECT_EQ(Message(1)["TransDataReq"]["log0"], Json::Value("261227101010110=t=a&b=10="));  // table order kept
    EXPECT_EQ(Message(2)["TransDataReq"].size(), 5u);
    EXPECT_EQ(Message(0)["CYappId"], Json::Value("CYPCID"));
    EXPECT_EQ(Left(), 0);
}

TEST_F(DiagnosticUploadTest, SevenRowsAreOneMessageWithANumberSum) {
    AddRows(7);
    ReplyFlag("1");
    EXPECT_EQ(RunDiagnosticUpload(up, dir.str() + "/", stop), 7);
    ASSERT_EQ(fe.requests().size(), 1u);
    EXPECT_EQ(Message(0)["sum"], Json::Value(7));
    EXPECT_EQ(Left(), 0);
}

TEST_F(DiagnosticUploadTest, SendFlagZeroStopsAfterTheAcceptedBatch) {
    AddRows(25);
    ReplyFlag("0");
    EXPECT_EQ(RunDiagnosticUpload(up, dir.str() + "/", stop), 10);
    EXPECT_EQ(fe.requests().size(), 1u);
    EXPECT_EQ(Left(), 15);
}

TEST_F(DiagnosticUploadTest, FailedPostsKeepEveryRow) {
    AddRows(25);
    const struct {
        const char* what;
        std::function<void()> script;
        std::size_t posts;
    } cases[] = {
        {"no answer", [&] { fe.script("2022", sim::Drop{}); }, 2},
        {"not JSON", [&] { fe.script("2022", sim::Reply{"<html>"}); }, 2},
        {"too long", [&] { fe.script("2022", sim::Reply{"{\"RetCode\":\"00\",\"X\":\"" + std::string(1100, 'x') + "\"}"}); }, 2},
        {"refused", [&] { fe.script("2022", sim::Reply{"{\"RetCode\":\"01\",\"RetMessage\":\"no\",\"SendFlag\":\"1\"}"}); }, 2},
    };
    std::size_t before = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.script();
        EXPECT_EQ(RunDiagnosticUpload(up, dir.str() + "/", stop), 0);
        EXPECT_EQ(fe.requests().size() - before, c.posts);
        before = fe.requests().size();
        EXPECT_EQ(Left(), 25);
    }
}

// ---- server check ----

TEST(ServerCheck, ListeningPortSwitchesToTheFirstAddressClosedOneDoesNot) {
    int server = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(server, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    socklen_t len = sizeof a;
    ::getsockname(server, reinterpret_cast<sockaddr*>(&a), &len);
    const int open = ntohs(a.sin_port);
    ::listen(server, 4);
    int closedSock = ::socket(AF_INET, SOCK_STREAM, 0);  // bound, never listening: refused
    sockaddr_in b{};
    b.sin_family = AF_INET;
    b.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(closedSock, reinterpret_cast<sockaddr*>(&b), sizeof b);
    len = sizeof b;
    ::getsockname(closedSock, reinterpret_cast<sockaddr*>(&b), &len);
    const int closed = ntohs(b.sin_port);

    const struct {
        std::string type, ip1;
        int result;
        const char* typeAfter;
    } cases[] = {
        {"2", "http://127.0.0.1:" + std::to_string(open) + "/fe/", 0, "1"},
        {"2", "http://127.0.0.1:" + std::to_string(closed) + "/fe/", 1, "2"},
        {"2", "http://127.0.0.1/fe/", 1, "2"},  // no port
        {"2", "127.0.0.1:80/fe/", 1, "2"},      // no "//"
        {"1", "http://127.0.0.1:" + std::to_string(closed) + "/fe/", 0, "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ip1);
        testkit::TempDir dir{"check"};
        dir.write("addr.xml", "<?xml version=\"1.0\" encoding=\"gb2312\"?>\n<Info>\n<type>" + c.type +
                                  "</type>\n<ip1>" + c.ip1 + "</ip1>\n</Info>\n");
        EXPECT_EQ(ServerCheck(dir.str() + "/"), c.result);
        char type[10] = {};
        CXmlConfig().GetValue((dir.str() + "/addr.xml").c_str(), "Info", "type", type);
        EXPECT_STREQ(type, c.typeAfter);
    }
    ::close(server);
    ::close(closedSock);
}

}  // namespace
