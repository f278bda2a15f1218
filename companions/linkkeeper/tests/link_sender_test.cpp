#include "linkkeeper/link_sender.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "linkkeeper/link_log.h"
#include "linkkeeper/linkkeeper_dlg.h"
#include "platform/socket.h"
#include "platform/ui/app.h"
#include "platform/ui/messages.h"
#include "platform/ui/window.h"
#include "testkit/temp_dir.h"

namespace {

using namespace std::chrono_literals;

struct LogDir {
    testkit::TempDir dir{"linkkeeper"};
    LogDir() {
        std::filesystem::create_directories(dir.path() / "log");
        linkkeeper::SetLogBaseDirectory(dir.path());
    }
    ~LogDir() { linkkeeper::SetLogBaseDirectory({}); }
    std::string text() const {
        for (const auto& e : std::filesystem::directory_iterator(dir.path() / "log")) {
            std::ifstream f(e.path(), std::ios::binary);
            std::stringstream s;
            s << f.rdbuf();
            return s.str();
        }
        return {};
    }
};

std::string link(std::size_t size) {
    std::string s(linkkeeper::kScheme);
    s.resize(size, 'a');
    return s;
}

TEST(LinkSender, SendsOurLinksAsOneZeroEndedDatagramAndRefusesTheRest) {
    const struct {
        const char* name;
        std::string text;
        bool sent;
        const char* logged;
    } cases[] = {
        {"short link", "briskoclient:order=20261221001", true, "向客户端发送数据:briskoclient:order=20261221001"},
        {"upper-case scheme", "BriskoClient:x", true, "向客户端发送数据:BriskoClient:x"},
        {"GBK bytes kept as they are", "briskoclient:\xC9\xCC\xBB\xA7", true, "向客户端发送数据:"},
        {"511 bytes: the longest", link(511), true, "向客户端发送数据:"},
        {"512 bytes", link(512), false, "发送数据过长"},
        {"empty", "", false, "要传送的数据为空!"},
        {"other scheme", "http://example.com/", false, "不是briskoclient链接,不转发:"},
        {"scheme only in the middle", "xbriskoclient:1", false, "不是briskoclient链接,不转发:"},
        {"line break", "briskoclient:a\nforged line", false, "链接含有控制字符,不转发"},
        {"NUL inside", std::string("briskoclient:a\0b", 16), false, "链接含有控制字符,不转发"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogDir log;
        platform::UdpSocket client;
        ASSERT_EQ(client.Bind(0), platform::NetError::Ok);
        EXPECT_EQ(linkkeeper::SendToClient(c.text, client.port()), c.sent);
        char buf[2048] = {};
        std::size_t got = 0;
        const auto e = client.Receive(buf, sizeof buf, got, c.sent ? 2000ms : 100ms);
        if (c.sent) {
            ASSERT_EQ(e, platform::NetError::Ok);
            ASSERT_EQ(got, c.text.size() + 1);
            EXPECT_EQ(std::string(buf, got), c.text + std::string(1, '\0'));
        } else {
            EXPECT_NE(e, platform::NetError::Ok);
        }
        EXPECT_NE(log.text().find(c.logged), std::string::npos) << log.text();
        if (!c.sent && c.text.find('\n') != std::string::npos) {
            EXPECT_EQ(log.text().find("forged"), std::string::npos);
        }
    }
}

TEST(LinkSender, PortComesFromTheSettingWith6780AsDefault) {
    const struct {
        std::optional<std::string> env;
        std::uint16_t port;
    } cases[] = {{std::nullopt, 6780}, {"7001", 7001}, {"", 6780}, {"0", 6780}, {"70000", 6780}, {"12x", 6780}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.env.value_or("(unset)"));
        testkit::ScopedEnv env("SUITE_LINKKEEPER_PORT", c.env);
        EXPECT_EQ(linkkeeper::ClientPort(), c.port);
    }
}

TEST(LinkkeeperDlg, ForwardLogsTheCommandThenTheSendWithAnEmptyDetail) {
    LogDir log;
    platform::UdpSocket client;
    ASSERT_EQ(client.Bind(0), platform::NetError::Ok);
    testkit::ScopedEnv env("SUITE_LINKKEEPER_PORT", std::to_string(client.port()));
    CLinkkeeperDlg dlg;
    EXPECT_EQ(dlg.ForwardCommand("briskoclient:42"), 0);
    EXPECT_EQ(dlg.command(), "briskoclient:42");
    const std::string text = log.text();
    // "yyyy-mm-dd hh:mm:ss Cmd Param: briskoclient:42\n", then the send with a blank before the line end.
    ASSERT_GE(text.size(), 20u);
    EXPECT_EQ(text[4], '-');
    EXPECT_EQ(text[19], ' ');
    EXPECT_EQ(text.substr(20, 27), "Cmd Param: briskoclient:42\n");
    EXPECT_NE(text.find(" 向客户端发送数据:briskoclient:42 \n"), std::string::npos) << text;
}

TEST(LinkSender, NoLogFolderNoLogAndStillSent) {
    testkit::TempDir dir("linkkeeper-nolog");
    linkkeeper::SetLogBaseDirectory(dir.path());
    platform::UdpSocket client;
    ASSERT_EQ(client.Bind(0), platform::NetError::Ok);
    EXPECT_TRUE(linkkeeper::SendToClient("briskoclient:1", client.port()));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "log"));
    linkkeeper::SetLogBaseDirectory({});
}

}  // namespace

namespace {

TEST(LinkkeeperDlg, WithoutALinkAnEmptyWindowTitledLinkkeeperStaysUntilClosed) {
    platform::UdpSocket client;
    ASSERT_EQ(client.Bind(0), platform::NetError::Ok);
    testkit::ScopedEnv env("SUITE_LINKKEEPER_PORT", std::to_string(client.port()));
    CLinkkeeperDlg dlg;
    ASSERT_TRUE(dlg.ShowEmptyWindow());
    EXPECT_EQ(dlg.GetWindowText(), "linkkeeper");
    EXPECT_TRUE(dlg.IsWindowVisible());
    platform::ui::PumpMessagesFor(std::chrono::milliseconds(50));
    EXPECT_TRUE(dlg.IsWindow());
    dlg.SendMessage(platform::ui::WM_CLOSE);
    EXPECT_FALSE(dlg.IsWindow());
    char buf[16];
    std::size_t got = 0;
    EXPECT_NE(client.Receive(buf, sizeof buf, got, std::chrono::milliseconds(50)), platform::NetError::Ok);
}

}  // namespace
