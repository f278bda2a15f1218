#include "sim/stub_txncore.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/module.h"
#include "testkit/temp_dir.h"
#include "txncore/exports.h"

namespace {

using InitFn = int (*)(const PaySessionInit*);
using PayErrorFn = int (*)(char*, char*, char*);
using PosBusinessFn = int (*)(unsigned char*, int);
using T0Fn = int (*)(const char*, const char*, const char*, const char*, char*);

TEST(StubTxnCore, AnswersFromTheScriptInOrderAndRecordsEveryCall) {
    testkit::TempDir dir("stubtxn");
    sim::StubTxnCore stub(dir.path());
    stub.Script("init_brisko", 7);
    stub.Script("init_brisko", 9);
    stub.Script("checkPosBusiness", 1, std::string("\x00\x02\x00", 3));
    stub.Script("do_T0Query", 0, "T+0 答复\t第二段");

    platform::Module core;
    ASSERT_EQ(core.Load(dir.path() / "txncore.so"), platform::ModuleError::Ok) << core.lastError();
    auto init = core.FindAs<InitFn>("init_brisko");
    ASSERT_NE(init, nullptr);
    PaySessionInit zero{};
    EXPECT_EQ(init(&zero), 7);
    PaySessionInit named{};
    std::strcpy(named.softVer, "1.2.3");
    named.messageWindow = 42;
    EXPECT_EQ(init(&named), 9);
    EXPECT_EQ(init(&zero), 9) << "the last line repeats";

    unsigned char pos[3] = {9, 9, 9};
    EXPECT_EQ(core.FindAs<PosBusinessFn>("checkPosBusiness")(pos, 3), 1);
    EXPECT_EQ(pos[0], 0);
    EXPECT_EQ(pos[1], 2);

    char answer[1024] = {};
    EXPECT_EQ(core.FindAs<T0Fn>("do_T0Query")("898440153990001", "12345678", "0.00", "http://x/", answer), 0);
    EXPECT_STREQ(answer, "T+0 答复\t第二段");

    // Unscripted: 0, buffers untouched.
    char code1[6] = "xxxxx", code2[6] = "yyyyy", message[512] = "none";
    EXPECT_EQ(core.FindAs<PayErrorFn>("GetPayError")(code1, code2, message), 0);
    EXPECT_STREQ(message, "none");

    auto inits = stub.Calls("init_brisko");
    ASSERT_EQ(inits.size(), 3u);
    EXPECT_EQ(inits[0].args, "zero");
    EXPECT_EQ(inits[1].args, "1.2.3||0|0|42");
    EXPECT_EQ(stub.Calls("do_T0Query").at(0).args, "898440153990001|12345678|0.00|http://x/");
    EXPECT_EQ(stub.Calls().size(), 6u);
}

TEST(StubTxnCore, SplitsThePayErrorIntoCodeAndMessage) {
    testkit::TempDir dir("stubtxn");
    sim::StubTxnCore stub(dir.path());
    stub.Script("GetPayError", 1, "T0001终端未连接");
    platform::Module core;
    ASSERT_EQ(core.Load(dir.path() / "txncore.so"), platform::ModuleError::Ok);
    char code1[6] = {}, code2[6] = {}, message[512] = {};
    EXPECT_EQ(core.FindAs<PayErrorFn>("GetPayError")(code1, code2, message), 1);
    EXPECT_STREQ(code1, "T0001");
    EXPECT_STREQ(code2, "T0001");
    EXPECT_STREQ(message, "终端未连接");
}

}  // namespace
