#include "base/server_request.h"

#include <atomic>
#include <map>
#include <random>
#include <thread>

#include "base/debug_out.h"
#include "base/json_text.h"
#include "net_fixture.h"

namespace {

using namespace std::chrono_literals;

const std::string kHead =
    "{\"AppHead\":{\"DataTime\":\"2026-03-07 08:05:09\",\"HardVer\":\"V1.0.0\",\"SerialNo\":\"080509\","
    "\"SoftVer\":\"V1.0.20\",\"TransType\":\"7012\"}";
const std::string kTransData =
    "\"TransData\":{\"CYInstNo\":\"00000000\",\"CYMerchNo\":\"898440153990001\",\"CYUserName\":\"cashier01\","
    "\"ReqType\":\"C\"";

using ServerRequest = FrontEndTest;

TEST_F(ServerRequest, BodyHasSortedMembersStringValuesAndNullSections) {
    CServerRequest r;
    r.FillHeadFromConfig("7012", "080509", 1);
    EXPECT_EQ(r.ComposeRequestText(), kHead + "}\n");

    r.FillHeadFromConfig("7012", "080509", 2);
    EXPECT_EQ(r.ComposeRequestText(), kHead + "," + kTransData + "}}\n");

    r.FillHeadFromConfig("7012", "080509", 3);
    r.AddRequestField(2, "Type", "1");
    r.AddRequestField(2, "Type", "3");  // replaces
    r.AddRequestField(2, "Name", "岑越\"商户\\");
    r.AddTopLevelField("Zeta", "z");
    r.AddTopLevelField("Alpha", "a");
    EXPECT_EQ(
        r.ComposeRequestText(),
        "{\"Alpha\":\"a\"," + kHead.substr(1) +
            ",\"TransData\":{\"CYInstNo\":\"00000000\",\"CYMerchNo\":\"898440153990001\","
            "\"CYUserName\":\"cashier01\",\"Name\":\"岑越\\\"商户\\\\\",\"ReqType\":\"C\",\"Type\":\"3\"},"
            "\"Zeta\":\"z\",\"userData\":null}\n");

    r.FillHeadFromConfig("7012", "080509", 7);  // more than three behaves as three
    r.AddRequestField(2, "Type", "1");
    r.AddRequestField(3, "Type", "2");
    EXPECT_EQ(r.ComposeRequestText(),
              kHead + "," + kTransData + ",\"Type\":\"1\"},\"userData\":{\"Type\":\"2\"}}\n");
    EXPECT_EQ(fe_.requestCount(), 0u);
}

// Random names and values of every byte, repeated names, top-level pairs that
// replace a section and renamed sections: the text reads back as a tree that
// jsoncpp writes to the very same bytes, and holds what was added.
TEST_F(ServerRequest, BodyIsWhatTheJsonWriterMakesOfItsTree) {
    std::mt19937 rng(7);
    const auto text = [&](std::size_t most) {
        std::string s(rng() % most, '\0');
        for (auto& c : s) c = static_cast<char>(rng() % 4 ? 'A' + rng() % 6 : rng() % 256);
        return s;
    };
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        CServerRequest r;
        if (round % 5 == 0) r.SetSectionName(3, round % 10 ? "TransData" : "AppHead");
        r.FillHeadFromConfig("7012", text(8), 1 + round % 3);
        const int fields = static_cast<int>(rng() % 12);
        for (int i = 0; i < fields; ++i) r.AddRequestField(1 + static_cast<int>(rng() % 3), text(4), text(20));
        std::map<std::string, std::string> pairs;  // the last value of each top-level name
        for (int i = 0; i < static_cast<int>(rng() % 3); ++i) {
            const std::string name = rng() % 2 ? r.SectionName(1 + static_cast<int>(rng() % 3)) : text(4);
            pairs[name] = text(10);
            r.AddTopLevelField(name, pairs[name]);
        }
        const std::string body = r.ComposeRequestText();
        Json::Value tree;
        ASSERT_TRUE(ParseJsonText(body, tree));
        ASSERT_EQ(WriteJsonCompact(tree), body);
        for (const auto& [name, value] : pairs) EXPECT_EQ(tree[name].asString(), value);
    }
    // Each byte at the edges of the writer's 16-byte steps, in names and values.
    for (const char c : {'"', '\\', '\x01', '\x1f', ' ', '\x7f', '\x80', '\xff'})
        for (std::size_t at = 0; at < 34; ++at) {
            SCOPED_TRACE(at);
            const std::string value = std::string(at, 'a') + c + "b";
            CServerRequest r;
            r.FillHeadFromConfig("7012", "080509", 2);
            r.AddRequestField(2, value, value);
            const std::string body = r.ComposeRequestText();
            Json::Value tree;
            ASSERT_TRUE(ParseJsonText(body, tree));
            EXPECT_EQ(WriteJsonCompact(tree), body);
            EXPECT_EQ(tree["TransData"][value].asString(), value);
        }
}

// The head's time is zero-padded to four and two digits, and a field too wide for
// its place is written whole, as the formatted print writes it.
TEST_F(ServerRequest, HeadTimeIsPaddedAndWideFieldsAreWrittenWhole) {
    const struct {
        LocalTime t;
        const char* text;
    } cases[] = {
        {{2026, 12, 31, 23, 59, 59, 999}, "2026-12-31 23:59:59"},
        {{7, 1, 2, 0, 0, 0, 0}, "0007-01-02 00:00:00"},
        {{10000, 100, 1, 24, 60, 61, 0}, "10000-100-01 24:60:61"},
        {{2026, -1, 7, 8, 5, 9, 0}, "2026--01-07 08:05:09"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        SetLocalClock([t = c.t] { return t; });
        CServerRequest r;
        r.FillHeadFromConfig("7012", "1", 1);
        Json::Value body;
        ASSERT_TRUE(ParseJsonText(r.ComposeRequestText(), body));
        EXPECT_EQ(body["AppHead"]["DataTime"].asString(), c.text);
    }
}

TEST_F(ServerRequest, HeadPrefersPublicDataAndFallsBackToTheHostRecord) {
    SetNamedValue("CYMERCHID", "123456789012345678901");
    SetNamedValue("CYINSTID", "12345678901");
    SetNamedValue("USERID", "op");
    SetNamedValue("SOFTVER", "V9");
    CServerRequest r;
    r.FillHeadFromConfig("7012", "1", 2);
    Json::Value body;
    ASSERT_TRUE(ParseJsonText(r.ComposeRequestText(), body));
    EXPECT_EQ(body["TransData"]["CYMerchNo"].asString(), "12345678901234567");  // 17 characters
    EXPECT_EQ(body["TransData"]["CYInstNo"].asString(), "123456789");
    EXPECT_EQ(body["TransData"]["CYUserName"].asString(), "op");
    EXPECT_EQ(body["AppHead"]["SoftVer"].asString(), "V9");
    EXPECT_EQ(body["AppHead"]["HardVer"].asString(), "");  // published empty, not taken from the record
}

TEST_F(ServerRequest, ResultCodesFollowTheParsedCodeThenTheTextCheck) {
    const struct {
        const char* name;
        const char* reply;
        int plain;
        int withItems;
        const char* message;
    } cases[] = {
        {"00", "{\"RetCode\":\"00\",\"RetMessage\":\"交易成功\"}", 0, 0, "交易成功"},
        {"00 before a brace", "{\"RetMessage\":\"ok\",\"RetCode\":\"00\"}", 0, 0, "ok"},
        {"code_00", "{\"RetCode\":\"7012_00\",\"RetMessage\":\"ok\"}", 0, 0, "ok"},
        {"code_01 with message", "{\"RetCode\":\"7012_01\",\"RetMessage\":\"拒绝\"}", 1, 1, "拒绝"},
        {"01 with message", "{\"RetCode\":\"01\",\"RetMessage\":\"失败\"}", -1, 1, "失败"},
        {"01 without message", "{\"RetCode\":\"01\"}", 1, 1, ""},
        {"(null) message", "{\"RetCode\":\"01\",\"RetMessage\":\"(null)\"}", 1, 1, "(null)"},
        {"null message is a message", "{\"RetCode\":\"01\",\"RetMessage\":\"null\"}", -1, 1, "null"},
        {"not JSON with RetCode:00,", "RetCode:00,RetMessage:好}", 0, 0, "好"},
        // what the tree reader made of a cut reply is read
        {"cut after the message", "{\"RetCode\":\"7012_00\",\"RetMessage\":\"ok\",\"Data\":{", 0, 0, "ok"},
        {"sResMsg", "{\"sResMsg\":\"余额不足\",\"RetCode\":\"99\"}", 1, 1, "余额不足"},
        {"array", "[1,2]", 1, 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fe_.clearScripts();
        fe_.script("7012", sim::Reply{c.reply}, sim::Raw{});
        CServerRequest r;
        char message[kRequestMessageSize] = {};
        r.FillHeadFromConfig("7012", "080509", 2);
        EXPECT_EQ(r.SendAndUnpack(message), c.plain);
        EXPECT_STREQ(message, c.message);

        char itemsMessage[kRequestMessageSize] = {};
        r.FillHeadFromConfig("7012", "080509", 2);
        EXPECT_EQ(r.SendWithItemsAndUnpack(itemsMessage), c.withItems);
        r.Lock(false);
    }
}

TEST_F(ServerRequest, NoReplyKeepsTheTopLevelPairsExceptInTheFlatForm) {
    const struct {
        const char* name;
        int (CServerRequest::*send)(char*);
        bool kept;
    } forms[] = {
        {"plain", &CServerRequest::SendAndUnpack, true},
        {"keep lock", &CServerRequest::SendAndUnpackKeepLock, true},
        {"flat", &CServerRequest::SendFlatAndUnpack, false},
    };
    for (const auto& f : forms) {
        SCOPED_TRACE(f.name);
        fe_.clearScripts();
        fe_.script("7012", sim::Reply{""}, sim::Times{1});
        fe_.script("7012", sim::Reply{"{\"RetCode\":\"00\"}"});
        CServerRequest r;
        r.FillHeadFromConfig("7012", "080509", 2);
        r.AddTopLevelField("Extra", "1");
        char message[kRequestMessageSize] = {};
        EXPECT_EQ((r.*f.send)(message), -1);
        r.FillAppHeadOnly("7012", "080510");  // leaves the top-level list alone
        char again[kRequestMessageSize] = {};
        EXPECT_EQ(r.SendAndUnpack(again), 0);
        r.Lock(false);
        EXPECT_EQ(lastBody().find("\"Extra\":\"1\"") != std::string::npos, f.kept);
        // A reply clears them in every form but the one with items.
        EXPECT_EQ(r.ComposeRequestText().find("Extra"), std::string::npos);
    }
}

TEST_F(ServerRequest, TooDeepANestingIsNotJsonInEverySendForm) {
    const std::string deep(1000, '[');
    Json::Value v;
    for (const std::string& text :
         {deep, std::string(100000, '{'), std::string(2000, '[') + std::string(2000, ']')}) {
        SCOPED_TRACE(text.size());
        EXPECT_FALSE(ParseJsonText(text, v));
    }
    EXPECT_TRUE(ParseJsonText(std::string(500, '[') + std::string(500, ']'), v));

    fe_.script("7012", sim::Reply{deep}, sim::Raw{});
    CServerRequest r;
    for (auto send : {&CServerRequest::SendAndUnpack, &CServerRequest::SendFlatAndUnpack}) {
        r.FillHeadFromConfig("7012", "080509", 2);
        char message[kRequestMessageSize] = {};
        EXPECT_EQ((r.*send)(message), 1);  // the text check decides, as for any text that is not JSON
    }
}

TEST_F(ServerRequest, CheckReplyCodeWantsACommaAfterTheCode) {
    CServerRequest r;
    char message[kRequestMessageSize] = {};
    EXPECT_EQ(r.CheckReplyCode("{\"RetMessage\":\"ok\",\"RetCode\":\"00\"}", message), 1);
    EXPECT_STREQ(message, "ok");
    EXPECT_EQ(r.CheckReplyCode("{\"RetCode\":\"00\",\"X\":1}", message), 0);
    EXPECT_EQ(r.CheckReplyCode("", message), 1);
}

TEST_F(ServerRequest, NoReplyGivesMinusOneTheConnectionTextAndOneLogLine) {
    fe_.script("7012", sim::Reply{""});
    CServerRequest r;
    char message[kRequestMessageSize] = {};
    r.FillHeadFromConfig("7012", "080509", 2);
    EXPECT_EQ(r.SendAndUnpack(message), -1);
    EXPECT_STREQ(message, "连接失败,请检查本地网络或者稍候再试!");
    EXPECT_EQ(r.ReplyTextLength(), 0);
    EXPECT_TRUE(r.ParsedReply().isNull());
    EXPECT_EQ(logLines(), std::vector<std::string>{"cashier01 连接失败,请检查本地网络或者稍候再试!  (null)"});

    char itemsMessage[kRequestMessageSize] = {};
    r.FillHeadFromConfig("7012", "080509", 2);
    EXPECT_EQ(r.SendWithItemsAndUnpack(itemsMessage), -1);
    EXPECT_STREQ(itemsMessage, "连接失败,请检查本地网络或者稍候再试！");
    r.Lock(false);
    EXPECT_EQ(logLines().size(), 1u);
}

TEST_F(ServerRequest, GbkBodyArrivesByteForByteAndReadersSeeTheReply) {
    fe_.script("7012", sim::Reply{"{\"RetCode\":\"7012_00\",\"Num\":\"12\",\"Nil\":\"null\",\"N\":5,"
                                  "\"bankData0\":{\"cityId\":\"1100\",\"bankName\":\"北京市\"}}"});
    CServerRequest r;
    r.FillHeadFromConfig("7012", "080509", 2);
    r.AddRequestField(2, "MerchName", "岑越商户");
    const std::string expected = r.ComposeRequestText();
    r.FillHeadFromConfig("7012", "080509", 2);
    r.AddRequestField(2, "MerchName", "岑越商户");
    char message[kRequestMessageSize] = {};
    ASSERT_EQ(r.SendAndUnpack(message), 0);
    EXPECT_EQ(lastBody(), expected);
    EXPECT_NE(expected.find("岑越商户"), std::string::npos);

    char buf[8] = {};
    EXPECT_EQ(r.JsonFieldText("Num", buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "12");
    EXPECT_EQ(r.JsonFieldText("Nil", buf, sizeof buf), -1);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(r.JsonFieldText("Missing", buf, sizeof buf), -1);
    EXPECT_EQ(r.JsonFieldString("N"), "5");
    EXPECT_EQ(r.JsonMemberFieldString("bankData0", "bankName"), "北京市");
    EXPECT_EQ(r.JsonFieldTextOrNull("bankData0", "cityId", buf, 3), 0);
    EXPECT_STREQ(buf, "11");
    EXPECT_EQ(r.JsonFieldTextOrNull("bankData1", "cityId", buf, sizeof buf), -1);
    EXPECT_EQ(r.ParsedReply()["bankData0"]["bankName"].asString(), "北京市");
    EXPECT_EQ(r.ParsedReply()["N"].asInt(), 5);

    std::string kept(static_cast<std::size_t>(r.ReplyTextLength()) + 1, '\0');
    r.GetReplyText(kept.data());
    EXPECT_EQ(kept.find('"'), std::string::npos);
    EXPECT_EQ(r.ReplyTextValue(kept, "Num", ":", ","), "12");
}

// The kept text is made only when read: it must still be the last exchange's.
TEST_F(ServerRequest, TheKeptReplyIsAlwaysTheLastExchanges) {
    const auto kept = [](const CServerRequest& r) {
        std::string text(static_cast<std::size_t>(r.ReplyTextLength()), '\0');
        r.GetReplyText(text.data());
        return text;
    };
    CServerRequest r;
    char message[kRequestMessageSize] = {};
    fe_.script("7012", sim::Reply{"{\"RetCode\":\"7012_00\",\"A\":\"x\\\"y\",\"\":\"\"}"}, sim::Times{1});
    fe_.script("7012", sim::Reply{"{\"RetCode\":\"00\",\"B\":\"\"\"}"}, sim::Times{1});
    fe_.script("7012", sim::Reply{""});
    r.FillHeadFromConfig("7012", "080509", 2);
    ASSERT_EQ(r.SendAndUnpack(message), 0);
    EXPECT_EQ(kept(r), "{RetCode:7012_00,A:x\\y,:}");
    r.FillHeadFromConfig("7012", "080509", 2);
    (void)r.SendAndUnpack(message);  // a text that is no JSON, kept all the same
    EXPECT_EQ(kept(r), "{RetCode:00,B:}");
    r.FillHeadFromConfig("7012", "080509", 2);
    EXPECT_EQ(r.SendAndUnpack(message), -1);
    EXPECT_EQ(kept(r), "");
}

TEST_F(ServerRequest, ItemsBecomeObjectsAndAnEmptyThirdSectionIsLeftOut) {
    fe_.script("7012", sim::Reply{"{\"RetCode\":\"00\"}"});
    CServerRequest r;
    r.FillHeadFromConfig("7012", "080509", 3);
    r.AddSecondaryField(0, "GoodsId", "1");
    r.AddSecondaryField(0, "GoodsId", "2");
    r.CloseItemRecord("Goods0");
    r.AddSecondaryField(0, "GoodsId", "3");
    r.CloseItemRecord("Goods1");
    char message[kRequestMessageSize] = {};
    EXPECT_EQ(r.SendWithItemsAndUnpack(message), 0);
    r.Lock(false);
    EXPECT_EQ(lastBody(), kHead + ",\"Goods0\":{\"GoodsId\":\"2\"},\"Goods1\":{\"GoodsId\":\"3\"}," +
                              kTransData + "}}\n");
}

TEST_F(ServerRequest, FlatFormPutsEveryFieldIntoTheHead) {
    fe_.script("*", sim::Reply{"{\"RetCode\":\"00\"}"});
    CServerRequest r;
    r.FillHeadFromConfig("7012", "080509", 2);
    r.AddRequestField(2, "Type", "1");
    char message[kRequestMessageSize] = {};
    EXPECT_EQ(r.SendFlatAndUnpack(message), 0);
    Json::Value body;
    ASSERT_TRUE(ParseJsonText(lastBody(), body));
    EXPECT_EQ(body.getMemberNames(), std::vector<std::string>{"AppHead"});
    EXPECT_EQ(body["AppHead"]["Type"].asString(), "1");
    EXPECT_EQ(body["AppHead"]["CYMerchNo"].asString(), "898440153990001");
}

TEST_F(ServerRequest, OneExchangeAtATimePerObject) {
    fe_.script("7012", sim::Reply{"{\"RetCode\":\"00\"}"}, sim::Delay{300ms});
    CServerRequest r;
    std::atomic<bool> secondFilled{false};
    r.FillHeadFromConfig("7012", "1", 2);
    std::thread second([&] {
        r.FillHeadFromConfig("7012", "2", 2);
        secondFilled = true;
        char m[kRequestMessageSize] = {};
        r.SendAndUnpack(m);
    });
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(secondFilled.load());
    char message[kRequestMessageSize] = {};
    EXPECT_EQ(r.SendAndUnpack(message), 0);
    second.join();
    EXPECT_TRUE(secondFilled.load());
    const auto all = fe_.requests();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_NE(all[0].body.find("\"SerialNo\":\"1\""), std::string::npos);
    EXPECT_NE(all[1].body.find("\"SerialNo\":\"2\""), std::string::npos);
}

TEST_F(ServerRequest, TracesNeverShowPasswords) {
    std::string traced;
    SetDebugOutputSink([&](const std::string& line) { traced += line; });
    fe_.script("*", sim::Reply{"{\"RetCode\":\"00\",\"PassWord\":\"echoed-secret\"}"});
    CServerRequest r;
    r.FillHeadFromConfig("8011", "1", 2);
    r.AddRequestField(2, "PassWord", "s3cret-pw");
    char message[kRequestMessageSize] = {};
    EXPECT_EQ(r.SendAndUnpack(message), 0);
    SetDebugOutputSink(nullptr);
    EXPECT_NE(lastBody().find("s3cret-pw"), std::string::npos);  // the server gets it
    EXPECT_NE(traced.find("\"PassWord\":\"***\""), std::string::npos);
    EXPECT_EQ(traced.find("s3cret-pw"), std::string::npos);
    EXPECT_EQ(traced.find("echoed-secret"), std::string::npos);
}

}  // namespace

namespace {

TEST_F(ServerRequest, KeepLockHoldsTheObjectUntilReleased) {
    fe_.script("7012", sim::Reply{"{\"RetCode\":\"00\"}"});
    CServerRequest r;
    r.FillHeadFromConfig("7012", "1", 2);
    char message[kRequestMessageSize] = {};
    EXPECT_EQ(r.SendAndUnpackKeepLock(message), 0);
    std::atomic<bool> filled{false};
    std::thread other([&] {
        r.FillHeadFromConfig("7012", "2", 2);
        filled = true;
        r.Lock(false);
    });
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(filled.load());
    r.Lock(false);
    other.join();
    EXPECT_TRUE(filled.load());
    r.Lock(false);  // not held: ignored
}

}  // namespace

namespace {

TEST_F(ServerRequest, LongRepliesAreCutAtTheReplyCeiling) {
    const std::string big = "{\"RetCode\":\"00\",\"Pad\":\"" + std::string(900000, 'x') + "\"}";
    fe_.script("7012", sim::Reply{big});
    CServerRequest r;
    r.FillHeadFromConfig("7012", "1", 2);
    char message[kRequestMessageSize] = {};
    // The cut reply is no JSON any more; the text check still finds the code.
    EXPECT_EQ(r.SendAndUnpack(message), 0);
    EXPECT_EQ(static_cast<std::size_t>(r.ReplyTextLength()), kReplyMax - 7);  // its seven quotes removed
}

}  // namespace
