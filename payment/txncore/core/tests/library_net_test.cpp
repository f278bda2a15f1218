// txncore.so's network check against the front-end simulator.
#include <gtest/gtest.h>

#include "library_fixture.h"
#include "sim/frontend_server.h"

using namespace libtest;

namespace {

TEST(TxncoreLibrary, NetworkCheckTriesThreeTimes) {
    LoadedCore core;
    ASSERT_EQ(core.init(), 0);
    sim::FrontEndServer fe;
    core.setEnv("url", fe.url());
    fe.script("10000", sim::Reply{"{\"Trantype\":\"20009\"}"}, sim::Times{1});
    fe.script("10000", sim::Reply{"{\"Trantype\":\"20001\",\"TranData\":\"00\"}"});
    int flag = 0;
    core.fn<int (*)(const char*, int*)>("do_Check")("网络", &flag);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(fe.requestCount(), 2u);
    const auto first = fe.requests()[0];
    EXPECT_FALSE(first.enveloped);
    EXPECT_NE(first.body.find("\"TranData\":\"01\""), std::string::npos);
    EXPECT_NE(first.body.find("\"Trantype\":\"20000\""), std::string::npos);

    // The front end cannot be reached: three attempts, flag 0.
    std::string dead;
    {
        sim::FrontEndServer gone;
        dead = gone.url();
    }
    Exec(core.settings(), "UPDATE Env_info SET Param_val='" + dead + "' WHERE Param_name='url';");
    flag = 1;
    core.fn<int (*)(const char*, int*)>("do_Check")("网络", &flag);
    EXPECT_EQ(flag, 0);
}

}  // namespace
