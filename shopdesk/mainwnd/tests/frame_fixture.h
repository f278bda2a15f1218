#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/daily_log.h"
#include "base/host_context.h"
#include "base/module_dir.h"
#include "base/request_head.h"
#include "mainwnd/main_frame.h"
#include "platform/module.h"
#include "platform/ui/app.h"
#include "platform/ui/msgbox.h"
#include "sim/stub_txncore.h"

namespace fs = std::filesystem;

// A program directory with stub plug-ins, a filled host context and a main
// window made the way the start-up makes it (modeless here, so a test drives it).
class FrameFixture : public ::testing::Test {
protected:
    static inline const std::vector<std::string> kAll = {"txncore",      "quicktill",     "countertill",
                                                         "expodesk",     "orderledger",   "procureledger",
                                                         "orderdetail",  "remitdesk",     "homepanel",
                                                         "noticeboard"};

    void SetUp() override {
        // A name a test sets is there before any thread: one added later can
        // move the environment under a thread that reads it.
        setenv("HOST_STUB_EVENTS", "", 0);
        platform::ui::InitUi();
        std::random_device rd;
        dir = fs::temp_directory_path() / ("mainwnd-" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(dir / "log");
        fs::create_directories(dir / "image");
        ctx.m_strAppDir = dir.string() + "/";
        ctx.m_strMerchNo = "898440358120001";
        ctx.m_strUserId = "cashier01";
        ctx.m_strFormsLogin = "http://portal.example/";
        ctx.m_strUrl = "http://fe.example/";
        ctx.m_strTelephone = "13800000000";  // no protection reminder
        ctx.m_strDefaultPwd = "0";
        ctx.m_strMerPreGenerate = "0";
        g_pubdata = &ctx;
        SetModuleDirOverride(dir.string());
        platform::ui::SetMessageBoxHook([this](const platform::ui::MessageBoxCall& c) {
            boxes.push_back(c.text);
            return platform::ui::IDOK;
        });
        // Groups and entries of the function list.
        top = {Entry("0", "0", "00"), Entry("1", "0", "01"), Entry("14", "0", "03"), Entry("8", "0", "02")};
        sub = {Entry("2", "1", "2"), Entry("17", "14", "1"), Entry("15", "14", "2")};
        payWays = {"6", "9", "8"};
    }

    void TearDown() override {
        frame.reset();
        for (auto& [name, m] : probes) m.Free();
        txn.Free();
        platform::ui::SetMessageBoxHook(nullptr);
        g_nExitGuard = 0;
        FlushBugInfo();  // the diagnostic rows go to this folder, not the next test's
        SetModuleDirOverride("");
        g_pubdata = nullptr;
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    static MenuEntry Entry(const std::string& id, const std::string& father, const std::string& number) {
        MenuEntry e;
        e.id = id;
        e.father = father;
        e.number = number;
        e.value = "f" + id;
        return e;
    }

    // Copies stubs into the program directory (variant "full" or "noshow").
    void Install(const std::vector<std::string>& names, const std::string& variant = "full") {
        for (const auto& n : names) {
            if (n == "txncore") {
                core = std::make_unique<sim::StubTxnCore>(dir);
                continue;
            }
            fs::copy_file(fs::path(HOST_STUB_DIR) / variant / (n + ".so"), dir / (n + ".so"),
                          fs::copy_options::overwrite_existing);
        }
    }

    // The stub's own copy, reached through the same loaded library.
    platform::Module& Probe(const std::string& name) {
        auto& m = probes[name];
        if (!m.loaded()) {
            EXPECT_EQ(m.Load(dir / (name + ".so")), platform::ModuleError::Ok) << name;
        }
        return m;
    }
    std::string Log(const std::string& name) {
        auto fn = Probe(name).FindAs<int (*)(char*, int)>("StubLog");
        std::string out(size_t(fn(nullptr, 0)) + 1, '\0');
        fn(out.data(), int(out.size()));
        out.resize(out.size() - 1);
        return out;
    }
    void Reset(const std::string& name) { Probe(name).FindAs<void (*)()>("StubReset")(); }
    void Script(const std::string& name, const char* key, const char* value) {
        Probe(name).FindAs<void (*)(const char*, const char*)>("StubScript")(key, value);
    }

    // Makes and initialises the main window.
    CMainFrame& Open(FrameSteps steps = DefaultFrameSteps()) {
        if (fs::exists(dir / "txncore.so")) {
            EXPECT_EQ(txn.Load(dir / "txncore.so"), platform::ModuleError::Ok);
        }
        MainFrameEnv env;
        env.ctx = &ctx;
        env.txncore = &txn;
        env.terminalEvent = &event;
        env.closeTerminalEvent = [this] { order.push_back("close event"); };
        env.topMenu = &top;
        env.subMenu = &sub;
        env.payWays = &payWays;
        env.payWaysFromServer = true;
        env.checkPos = 1;
        env.limitIp = 1;
        steps.postNotifier = [this](std::uint32_t w, std::int64_t l) {
            notifier.push_back(std::to_string(w) + "," + std::to_string(l));
        };
        steps.confirmExit = [this] {
            ++confirmations;
            return confirmAnswer;
        };
        frame = std::make_unique<CMainFrame>(env, std::move(steps));
        frame->SetAuth(auth);
        EXPECT_TRUE(frame->CreateModeless());
        platform::ui::PumpMessages();
        return *frame;
    }

    fs::path dir;
    HostContext ctx;
    platform::Module txn;
    std::unique_ptr<sim::StubTxnCore> core;
    platform::Event event{platform::Event::Reset::Manual, true};
    std::vector<MenuEntry> top, sub;
    PayWayList payWays;
    std::string auth;
    std::unique_ptr<CMainFrame> frame;
    std::map<std::string, platform::Module> probes;
    std::vector<std::string> boxes, notifier, order;
    int confirmations = 0;
    bool confirmAnswer = true;
};
