#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/background_requests.h"
#include "base/function_lists.h"
#include "base/hint_box.h"
#include "base/host_context.h"
#include "base/request_head.h"
#include "bind/terminal_binding.h"
#include "clientdb/client_db.h"
#include "delivered_db.h"
#include "sim/frontend_server.h"
#include "testkit/temp_dir.h"

namespace bindtest {

// The boxes a binding showed and the answers it gets.
struct FakePrompts : bind::BindPrompts {
    std::vector<std::pair<std::string, int>> hints;
    std::vector<std::string> questions;
    bool confirm = true;
    bool yes = true;
    int downloads = 0;
    void Hint(const std::string& text, int kind) override { hints.emplace_back(text, kind); }
    bool Confirm(const std::string& text) override {
        questions.push_back(text);
        return confirm;
    }
    bool AskYesNo(const std::string& text) override {
        questions.push_back(text);
        return yes;
    }
    void RunDataDownload() override { ++downloads; }
    std::vector<std::string> texts() const {
        std::vector<std::string> t;
        for (const auto& h : hints) t.push_back(h.first);
        return t;
    }
};

// A program folder with the delivered client.db, config.xml and addr.xml, a host
// record pointing at the simulator, and a fixed volume serial.
struct ProgramFolder : ::testing::Test {
    static constexpr std::uint32_t kSerial = 0x1A2B3C4D;  // 439041101: nine digits
    testkit::TempDir dir{"bind"};
    sim::FrontEndServer fe;
    HostContext ctx;
    HostContext* saved = nullptr;
    std::vector<std::string> boxes;  // boxes of the shared requests (1010)

    void SetUp() override {
        ASSERT_EQ(clientdb::fixture::MakeDeliveredDb(dir.path() / "client.db"), "");
        {
            clientdb::CClientDb store;
            ASSERT_TRUE(store.Open((dir.path() / "client.db").string()));
            store.CreateTablesIfMissing("buginfo");
        }
        std::filesystem::create_directories(dir.path() / "log");
        std::filesystem::create_directories(dir.path() / "config");
        dir.write("config.xml",
                  "<?xml version=\"1.0\" "
                  "encoding=\"gb2312\"?>\r\n<Info>\r\n<WetherBind>0</WetherBind>\r\n</Info>\r\n");
        ctx.m_strAppDir = dir.str() + "/";
        ctx.m_strUrl = fe.url();
        ctx.m_strHeadSoftVer = "V1.0.20+LFT+WIN+test";
        ctx.m_strAppOS = "WIN";
        saved = g_pubdata;
        g_pubdata = &ctx;
        bind::TerminalBinding::SetVolumeSerialOverride([] { return kSerial; });
        SetHintBoxHandler([this](const std::string& text, HintKind) { boxes.push_back(text); });
        ClearFunctionLists();
    }
    void TearDown() override {
        WaitForBackgroundRequests();
        FlushBugInfo();  // the diagnostic rows go to this folder, not the next test's
        SetHintBoxHandler(nullptr);
        bind::TerminalBinding::SetVolumeSerialOverride(nullptr);
        g_pubdata = saved;
    }
    std::string read(const std::string& relative) const {
        std::ifstream in(dir.path() / relative, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Every log line written under the program folder.
    std::string allLogs() const {
        std::string all;
        for (const auto& e : std::filesystem::directory_iterator(dir.path() / "log"))
            all += read("log/" + e.path().filename().string());
        return all;
    }
};

inline bind::BindFields DemoFields() {
    bind::BindFields f;
    f.userName = "cashier";
    f.password = "123456";
    f.webId = "898440153990001";
    f.termNo = "43904110";
    f.agreement = true;
    return f;
}

}  // namespace bindtest
