#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/background_requests.h"
#include "base/host_context.h"
#include "base/request_head.h"
#include "countertill/till_state.h"
#include "counter_goods.h"
#include "platform/ui/msgbox.h"
#include "plughost/plug_host.h"
#include "sim/frontend_server.h"

// The counter cashier over the test host with the simulated front end: the
// goods of counter_goods.h, a profile of its own, the agreement signed, the
// message boxes recorded and answered OK.
struct CounterHostTest : ::testing::Test {
    PlugHost host{SUITE_BIN_DIR "/countertill.so"};
    sim::FrontEndServer fe;
    std::vector<std::string> boxes;

    void SetUp() override {
        setenv("SUITE_REGISTRY_ROOT", (host.programDir() / "registry").c_str(), 1);
        ASSERT_EQ(MakeCounterGoodsDb(Db()), "");
        ResetCounter();
        HostContext& c = host.context();
        c.m_strUserId = "op";
        c.m_strSpare47 = "1";
        c.m_strUrl = fe.url();
        c.m_strDownUrl = fe.url();
        platform::ui::SetMessageBoxHook([this](const platform::ui::MessageBoxCall& m) {
            boxes.push_back(m.text);
            return platform::ui::IDOK;
        });
    }
    void TearDown() override {
        // The address report and the diagnostic rows read the host record on their own threads.
        FlushBugInfo();
        WaitForBackgroundRequests();
        platform::ui::SetMessageBoxHook({});
        Counter().txnCore = nullptr;
    }
    std::string Db() const { return (host.programDir() / "client.db").string(); }
};
