#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/host_context.h"
#include "base/module_dir.h"
#include "base/request_head.h"
#include "delivered_db.h"
#include "platform/module.h"
#include "shell/login_exchange.h"
#include "shell/shell_globals.h"
#include "sim/frontend_cipher.h"
#include "sim/frontend_defaults.h"
#include "sim/frontend_server.h"
#include "testkit/temp_dir.h"

namespace login_test {

namespace fs = std::filesystem;

// config.ini's fourth value: the simulator's working key under the master key.
inline std::string EncryptedWorkingKey() {
    namespace c = sim::cipher;
    const auto key = *c::fromHex(sim::DemoAccount::kLoginMasterKey);
    return c::toHex(*c::tripleDesEcb(key, *c::fromHex(sim::DemoAccount::kLoginWorkingKey), true));
}

inline std::string ConfigIni(const std::string& colon = ":") {
    return "商户号" + colon + sim::DemoAccount::kMerchNo + "\r\n终端号" + colon + "12345678\r\n客户端" +
           colon + sim::DemoAccount::kClientId + "\r\nT1" + colon + EncryptedWorkingKey() + "\r\nT2" + colon +
           "\r\n商户名" + colon + "测试商户";
}

inline std::string AddrXml(int type, const std::vector<std::string>& urls) {
    std::string x =
        "<?xml version=\"1.0\" encoding=\"GBK\"?>\n<Info>\n<type>" + std::to_string(type) + "</type>\n";
    for (std::size_t i = 0; i < urls.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        x += "<ip" + n + ">" + urls[i] + "</ip" + n + ">\n<ipdown" + n + ">" + urls[i] + "</ipdown" + n +
             ">\n";
    }
    return x + "</Info>\n";
}

inline std::string ConfigXml(const std::string& extra = "") {
    return "<?xml version=\"1.0\" "
           "encoding=\"GBK\"?>\n<Info>\n<WetherBind>1</WetherBind>\n<VERIFYED>1</VERIFYED>\n" +
           extra + "</Info>\n";
}

// A program directory with the settings documents, client.db, brisko.sqlite
// and the validation scripts, and a host record pointing at it.
struct ProgramDir {
    testkit::TempDir dir{"login"};
    HostContext host;
    std::string appDir;

    explicit ProgramDir(const std::string& url = "") {
        appDir = dir.str() + "/";
        host.m_strAppDir = appDir;
        host.m_strUrl = url;
        host.m_strDownUrl = url;
        host.m_strAppOS = "WIN";
        host.m_strHeadSoftVer = "1.0.20+LFT+WIN+test";
        g_pubdata = &host;
        SetModuleDirOverride(dir.str());
        EXPECT_EQ(clientdb::fixture::MakeDeliveredDb(dir.path() / "client.db"), "");
        dir.write("config/config.ini", ConfigIni());
        dir.write("config.xml", ConfigXml());
        dir.write("config/autoupdate.xml",
                  "<?xml version=\"1.0\"?>\n<Info>\n<ShowUpdHints>0</ShowUpdHints>\n</Info>\n");
        dir.write("addr.xml", AddrXml(1, {url, url, url}));
        fs::create_directories(dir.path() / "image");
        fs::create_directories(dir.path() / "log");
        fs::create_directories(dir.path() / "lua");
        fs::create_directories(dir.path() / "Lua");
        fs::copy_file(fs::path(SUITE_SOURCE_DIR) / "resources/Lua/validation.lua",
                      dir.path() / "Lua/validation.lua");
        const LoginConfigIni ini = ReadLoginConfigIni(appDir);
        host.m_strInstNo = "00000000";
        host.m_strMerchNo = ini.merchNo;
        host.m_strTermNo = ini.termNo;
        host.m_strClientId = ini.clientId;
    }
    ~ProgramDir() {
        FlushBugInfo();  // the diagnostic rows go to this folder, not the next test's
        g_pubdata = nullptr;
        SetModuleDirOverride("");
    }
    void Param(const std::vector<std::pair<std::string, std::string>>& rows) {
        EXPECT_EQ(clientdb::fixture::MakeParamStore(dir.path() / "brisko.sqlite", rows), "");
    }
    LoginRequest Request(const std::string& password = sim::DemoAccount::kPassword) const {
        LoginRequest r;
        r.userName = "operator1";
        r.password = password;
        r.programDir = appDir;
        r.encWorkingKey = EncryptedWorkingKey();
        r.automaticDelay = std::chrono::milliseconds(0);
        r.httpTimeoutSeconds = 2;
        return r;
    }
};

// The exchange's effects, recorded; questions answered from `yes`.
struct RecordingView : LoginView {
    std::vector<std::string> events;
    std::vector<std::string> messages;
    bool yes = true;
    std::string auth;
    std::optional<int> sendFlag;
    void StopWait() override { events.push_back("stop"); }
    void ShowMessage(const std::string& text, HintKind) override {
        events.push_back("message");
        messages.push_back(text);
    }
    bool AskYesNo(const std::string& text) override {
        events.push_back("ask");
        messages.push_back(text);
        return yes;
    }
    void PasswordRefused() override { events.push_back("wrong"); }
    void HideStartWindow() override { events.push_back("hide"); }
    void RunGoodsDownload(bool all) override { events.push_back(all ? "goods-all" : "goods-changes"); }
    void SignedIn(const std::string& a, std::optional<int> f) override {
        events.push_back("signed-in");
        auth = a;
        sendFlag = f;
    }
    void EndNotSignedIn() override { events.push_back("end"); }
    bool Saw(const std::string& e) const {
        return std::find(events.begin(), events.end(), e) != events.end();
    }
};

// A closed loopback port: a listening server that went away.
inline std::string ClosedUrl() {
    int port = 0;
    {
        sim::FrontEndServer gone;
        port = gone.port();
    }
    return "http://127.0.0.1:" + std::to_string(port) + "/cgi-bin/entrans";
}

}  // namespace login_test
