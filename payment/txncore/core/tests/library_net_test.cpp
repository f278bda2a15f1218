// txncore.so's network check against the front-end simulator.
#include <gtest/gtest.h>
#include <httplib.h>

#include <thread>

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
    // The all-zero start record: empty version names.
    EXPECT_NE(
        first.body.find("\"HardVer\":\"\",\"SerialNo\":\"000001\",\"SoftVer\":\"\",\"TransType\":\"10000\""),
        std::string::npos)
        << first.body;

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

TEST(TxncoreLibrary, SelfTestsWriteIntoTheTemporaryFolder) {
    testkit::TempDir tmp("tmp");
    testkit::ScopedEnv tmpEnv("TMPDIR", tmp.str());
    httplib::Server page;
    page.Get("/", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("page body", "text/plain");
    });
    const int port = page.bind_to_any_port("127.0.0.1");
    std::thread server([&] { page.listen_after_bind(); });
    LoadedCore core;
    ASSERT_STREQ(
        core.fn<const char* (*)(const char*)>("init_brisko_char")("|soft|hard|00000000|00000000|00000000|"),
        "0");
    core.setEnv("TestCurlUrl", "http://127.0.0.1:" + std::to_string(port) + "/");
    EXPECT_EQ(core.fn<int (*)()>("test_curl")(), 0);
    EXPECT_EQ(tmp.read("curl.txt"), "page body");
    EXPECT_EQ(core.fn<int (*)()>("test_json")(), 1);
    EXPECT_EQ(
        tmp.read("json.txt"),
        "{\"array\":[{\"key\":0},{\"key\":1},{\"key\":2},{\"key\":3},{\"key\":4},{\"key\":5},{\"key\":6},"
        "{\"key\":7},{\"key\":8},{\"key\":9}],\"key1\":\"测试中文\",\"key2\":\"value2\"}\n");
    EXPECT_STREQ(core.fn<const char* (*)()>("Release_brisko_char")(), "0");
    page.stop();
    server.join();
}

}  // namespace
