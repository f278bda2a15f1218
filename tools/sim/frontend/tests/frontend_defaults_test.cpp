#include <gtest/gtest.h>
#include <json/value.h>

#include <set>
#include <string>

#include "post.h"
#include "sim/frontend_defaults.h"
#include "sim/frontend_server.h"

TEST(FrontEndDefaults, OneRowPerTransType) {
    std::set<std::string> seen;
    for (const auto& d : sim::defaultReplies()) {
        SCOPED_TRACE(d.transType);
        EXPECT_EQ(d.transType.size(), 4u);
        EXPECT_TRUE(seen.insert(d.transType).second);
        EXPECT_TRUE(d.build);
    }
}

// Every default answers with success and echoes what callers check.
TEST(FrontEndDefaults, EveryDefaultSucceedsAndEchoesTheHead) {
    sim::FrontEndServer fe;
    for (const auto& d : sim::defaultReplies()) {
        SCOPED_TRACE(d.transType);
        const std::string body = "{\"AppHead\":{\"SerialNo\":\"123456\",\"TransType\":\"" + d.transType +
                                 "\"},\"CYInstNo\":\"00000000\",\"CYMerchNo\":\"898440153990001\"}\n";
        const PostResult r = post(fe.url(), body);
        ASSERT_EQ(r.code, CURLE_OK);
        EXPECT_EQ(r.status, 200);
        const auto v = sim::parseJson(r.body);
        ASSERT_TRUE(v) << r.body;
        const std::string code = (*v)["RetCode"].asString();
        EXPECT_TRUE(code == "00" || code == d.transType + "_00") << code;
        EXPECT_EQ((*v)["AppHead"]["SerialNo"].asString(), "123456");
        EXPECT_EQ((*v)["CYMerchNo"].asString(), "898440153990001");
    }
}
