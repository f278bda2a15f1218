#include <gtest/gtest.h>

#include <json/value.h>

#include <cstdlib>

#include "alertwindow/json_stream.h"
#include "alertwindow/notice_record.h"
#include "alertwindow/notice_store.h"
#include "alertwindow/push_channel.h"
#include "notice_test_util.h"

namespace {

TEST(NoticeRecord, ReadsTextMembersAndEmptiesTheRest) {
    Json::Value o(Json::objectValue);
    o["Id"] = "12";
    o["Type"] = "3";
    o["Title"] = "调单";
    o["Mark"] = "null";
    o["Url"] = "(null)";
    o["OrderNo"] = 42;  // not a text
    o["IsRead"] = "1";
    o["Content"] = std::string(60000, 'c');
    const NoticeRecord r = NoticeFromJson(o);
    EXPECT_EQ(r.Id, "12");
    EXPECT_EQ(r.Title, "调单");
    EXPECT_EQ(r.Mark, "");
    EXPECT_EQ(r.Url, "");
    EXPECT_EQ(r.OrderNo, "");
    EXPECT_EQ(r.ImgfilePath, "");  // missing
    EXPECT_TRUE(r.read);
    EXPECT_EQ(r.Content.size(), 51199u);
    EXPECT_FALSE(NoticeFromJson(Json::Value("text")).read);
}

TEST(NoticeRecord, CutsBetweenCharacters) {
    Json::Value o(Json::objectValue);
    o["Id"] = "1234567890123";                   // 9 bytes kept
    o["SendDate"] = "a" + std::string(20, '\xB0');  // 1 + 18 of 19 bytes: the half character goes
    const NoticeRecord r = NoticeFromJson(o);
    EXPECT_EQ(r.Id, "123456789");
    EXPECT_EQ(r.SendDate, "a" + std::string(18, '\xB0'));
    // Titles on the pop-up: 18 bytes whole, 19 cut to 18, a character never halved.
    const struct {
        std::string in, out;
    } titles[] = {{std::string(18, 'x'), std::string(18, 'x')},
                  {std::string(19, 'x'), std::string(18, 'x')},
                  {"x" + std::string(18, '\xB0'), "x" + std::string(16, '\xB0')},
                  {"", ""}};
    for (const auto& t : titles) EXPECT_EQ(PopupTitle(t.in), t.out) << t.in.size();
}

TEST(NoticeStore, KindsListsAndUnreadCounts) {
    NoticeStore s;
    for (const char* type : {"0", "1", "4", "2", "3", "5", ""}) EXPECT_EQ(s.InsertFront(Rec("1", type)), ListOfKind(std::atoi(type)) >= 0) << type;
    EXPECT_EQ(s.List(0).size(), 4u);  // "" reads as kind 0
    EXPECT_EQ(s.List(4).size(), 4u);
    EXPECT_EQ(s.CountAllUnread(), 6);
    s.InsertFront(Rec("7", "2"));
    s.InsertFront(Rec("8", "2"));
    EXPECT_EQ(s.List(2).at(0).Id, "8");
    EXPECT_EQ(s.List(2).at(1).Id, "7");
    EXPECT_TRUE(s.MarkRead(2, "7"));
    EXPECT_FALSE(s.MarkRead(2, "99"));
    EXPECT_EQ(s.CountUnread(2), 2);
    EXPECT_TRUE(s.SetContent(3, "1", "内容"));
    EXPECT_EQ(s.Find(3, "1")->Content, "内容");
    s.Clear();
    EXPECT_EQ(s.CountAllUnread(), 0);
}

TEST(JsonStream, CutsWholeValuesOutOfTheStream) {
    const std::string a = R"({"InfoData":{"Id":"1","Title":"a}\"b"}})", b = R"({"InfoData":{"Id":"2"}})";
    const struct {
        std::vector<std::string> reads;
        std::vector<std::string> texts;
    } cases[] = {
        {{a + b}, {a, b}},                                  // two in one read
        {{a.substr(0, 9), a.substr(9)}, {a}},               // one over two reads
        {{"  \r\n" + a + "\n"}, {a}},                       // blanks between
        {{"garbage\n", b}, {"garbage", b}},                 // junk comes out alone
        {{"xx" + b}, {"xx", b}},
    };
    for (const auto& c : cases) {
        JsonStreamSplitter s;
        std::vector<std::string> out;
        for (const auto& r : c.reads) ASSERT_TRUE(s.Feed(r.data(), r.size(), out));
        EXPECT_EQ(out, c.texts);
    }
    JsonStreamSplitter s;
    std::vector<std::string> out;
    for (const char ch : a) ASSERT_TRUE(s.Feed(&ch, 1, out));  // byte by byte
    EXPECT_EQ(out, std::vector<std::string>{a});
    const std::string huge = "{\"a\":\"" + std::string(JsonStreamSplitter::kMaxValue, 'x');
    EXPECT_FALSE(s.Feed(huge.data(), huge.size(), out));
    EXPECT_EQ(out.size(), 1u);
}

TEST(PushedNotice, StoresCountsAndPops) {
    NoticeStore store;
    std::atomic<int> counter{0};
    std::vector<std::string> popped;
    std::vector<int> captions;
    int reports = 0;
    PushEffects fx{[&](const NoticeRecord& r) { popped.push_back(r.Id); }, [&](int k) { captions.push_back(k); },
                   [&] { ++reports; }};
    const auto push = [&](const char* id, const char* type) {
        Json::Value v(Json::objectValue);
        v["InfoData"]["Id"] = id;
        v["InfoData"]["Type"] = type;
        v["InfoData"]["Title"] = "t";
        StorePushedNotice(v, store, counter, fx);
    };
    push("12", "3");  // the run's first pushed notice is an order document: no pop-up
    push("13", "3");
    push("0", "2");   // stored silently
    push(" ", "2");   // no id: dropped
    push("14", "4");
    EXPECT_EQ(popped, (std::vector<std::string>{"13", "14"}));
    EXPECT_EQ(captions, (std::vector<int>{3, 3, 4}));
    EXPECT_EQ(reports, 3);
    EXPECT_EQ(counter.load(), 3);
    EXPECT_EQ(store.List(3).size(), 2u);
    EXPECT_EQ(store.List(2).size(), 1u);
    EXPECT_EQ(store.List(2).at(0).Id, "0");
    EXPECT_EQ(store.Current().Id, "14");
}

}  // namespace
