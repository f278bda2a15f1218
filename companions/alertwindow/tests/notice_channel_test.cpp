#include <gtest/gtest.h>

#include <json/value.h>

#include <thread>

#include "alertwindow/notice_requests.h"
#include "alertwindow/push_channel.h"
#include "base/json_text.h"
#include "base/public_data.h"
#include "base/server_request.h"
#include "sim/frontend_defaults.h"
#include "sim/frontend_server.h"
#include "sim/notice_book.h"
#include "sim/push_server.h"
#include "notice_test_util.h"

namespace {

using namespace std::chrono_literals;

class NoticeRequests : public ::testing::Test {
protected:
    void SetUp() override {
        ClearPublicData();
        SetNamedValue("CYMERCHID", "898000000000001");
        SetNamedValue("USERID", "cashier01");
        SetNamedValue("URL", fe.url());
        book.Serve(fe);
    }
    std::vector<std::string> StartNums() const {
        std::vector<std::string> out;
        for (const auto& r : fe.requests())
            if (r.transType == "7021") {
                Json::Value m;
                ParseJsonText(r.body, m);
                out.push_back(m["UserData"]["StartNum"].asString());
            }
        return out;
    }
    sim::FrontEndServer fe;
    sim::NoticeBook book;
    NoticeStore store;
    CServerRequest request;
    std::vector<std::string> popped;
    std::function<void(const NoticeRecord&)> popup = [this](const NoticeRecord& r) { popped.push_back(r.Id); };
};

TEST_F(NoticeRequests, PagesFromStartNumByTwentyUpToNum) {
    for (int i = 1; i <= 45; ++i) book.Add({std::to_string(i), "2", "新闻" + std::to_string(i)});
    FetchNoticeList(request, store, popup);
    EXPECT_EQ(StartNums(), (std::vector<std::string>{"0", "20", "40"}));
    ASSERT_EQ(store.List(2).size(), 45u);
    EXPECT_EQ(store.List(2).front().Id, "45");  // each one in front of the ones before
    EXPECT_EQ(store.List(2).back().Id, "1");
    // The body is "UserData" with the merchant; the head carries the operator.
    Json::Value m;
    ParseJsonText(fe.requests().at(0).body, m);
    EXPECT_EQ(m["UserData"]["MerchNo"].asString(), "898000000000001");
    EXPECT_EQ(m["TransData"]["CYUserName"].asString(), "cashier01");
    EXPECT_EQ(request.SectionName(3), "userData");
}

TEST_F(NoticeRequests, NumZeroEndsAfterTheFirstPage) {
    FetchNoticeList(request, store, popup);
    EXPECT_EQ(StartNums(), std::vector<std::string>{"0"});
    EXPECT_EQ(store.CountAllUnread(), 0);
}

TEST_F(NoticeRequests, KindsTitlesAndOrderDocumentPopups) {
    book.Add({"7", "0", "续费"});
    book.Add({"8", "0", "又一条"});
    book.Add({"9", "5", "未知类别"});
    book.Add({"10", "1", "   "});
    book.Add({"11", "3", "已读调单", "1"});
    book.Add({"12", "3", "未读调单", "0"});
    sim::BookNotice nulls{"13", "4", "null标题"};
    nulls.nullFields = true;
    book.Add(nulls);
    store.InsertFront(Rec("1", "0"));
    FetchNoticeList(request, store, popup);
    const auto system = store.List(0);
    ASSERT_EQ(system.size(), 3u);  // emptied first, then 13, 8, 7
    EXPECT_EQ(system[0].Id, "13");
    EXPECT_EQ(system[0].Url, "");
    EXPECT_EQ(system[1].Id, "8");
    EXPECT_EQ(system[2].Id, "7");
    EXPECT_EQ(store.List(3).size(), 2u);
    EXPECT_EQ(popped, std::vector<std::string>{"12"});
}

TEST_F(NoticeRequests, AFailedPageIsRetriedAtTheSameOffset) {
    for (int i = 1; i <= 25; ++i) book.Add({std::to_string(i), "2", "t"});
    fe.clearScripts();
    fe.script("7021", sim::Reply{R"({"RetCode":"99","RetMessage":"忙"})"}, sim::Times{1});
    book.Serve(fe);
    FetchNoticeList(request, store, popup);
    // The first page failed: the page count stayed 1, so nothing more was asked.
    EXPECT_EQ(StartNums(), std::vector<std::string>{"0"});
    EXPECT_EQ(store.List(2).size(), 0u);
}

// Replies whose counts lie: the paging ends on what the replies hold, within
// a bounded number of pages, and a failed page ends it.
TEST_F(NoticeRequests, HostileCountsEndThePagingSoon) {
    const struct {
        const char* name;
        std::string num, batch;
        int held;                 // notices each reply holds
        bool laterPagesFail;
        std::size_t maxRequests;
    } cases[] = {
        {"huge Num, one notice a page", "2147483647", "1", 1, false, 200},
        {"huge batch in one reply", "1", "2000000000", 2, false, 1},
        {"huge batch and Num", "2147483647", "2147483647", 3, false, 200},
        {"negative counts", "-5", "-7", 1, false, 1},
        {"empty pages", "2147483647", "20", 0, false, 1},
        {"a later page fails", "45", "20", 20, true, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fe.clearScripts();
        fe.clearRequests();
        int served = 0;
        fe.script("7021", sim::ReplyWith{[&c, &served](const sim::RecordedRequest&, const Json::Value& m) {
                      if (c.laterPagesFail && served++ > 0) return sim::echoReply(m, "99", "忙");
                      Json::Value v = sim::echoReply(m, "00", "交易成功");
                      v["Num"] = c.num;
                      v["ThisBatchTotal"] = c.batch;
                      for (int i = 0; i < c.held; ++i) {
                          Json::Value o(Json::objectValue);
                          o["Id"] = std::to_string(i + 1);
                          o["Type"] = "2";
                          o["Title"] = "t";
                          v["InfomationData" + std::to_string(i)] = o;
                      }
                      return v;
                  }});
        FetchNoticeList(request, store, popup);
        EXPECT_LE(StartNums().size(), c.maxRequests);
        EXPECT_GE(StartNums().size(), 1u);
    }
}

TEST_F(NoticeRequests, StopIsSeenWithinAPage) {
    for (int i = 1; i <= 20; ++i) book.Add({std::to_string(i), "2", "t"});
    int asked = 0;
    FetchNoticeList(request, store, popup, [&asked] { return ++asked > 3; });
    EXPECT_EQ(StartNums().size(), 1u);
    EXPECT_LT(store.List(2).size(), 20u);
}

TEST_F(NoticeRequests, ContentFillsTheRecordAndMarksItReadOnTheServer) {
    sim::BookNotice n{"7", "0", "续费"};
    n.Content = "正文";
    book.Add(n);
    FetchNoticeList(request, store, popup);
    EXPECT_EQ(FetchNoticeContent(request, store, 0, "7"), "正文");
    EXPECT_EQ(store.Find(0, "7")->Content, "正文");
    EXPECT_EQ(FetchNoticeContent(request, store, 0, "99"), "");  // unknown: empty, still marked
    EXPECT_EQ(book.readMarks(), (std::vector<std::string>{"7", "99"}));
}

// The push channel on its own thread against the push server.
class PushChannel : public NoticeRequests {
protected:
    void Run(std::uint32_t retryMs = 60000) {
        PushOptions o;
        o.host = "127.0.0.1";
        o.port = push.port();
        o.retryMs = retryMs;
        o.maxText = 50000;
        PushEffects fx;
        fx.popup = [this](const NoticeRecord& r) {
            std::lock_guard lock(m);
            popped.push_back(r.Id);
        };
        fx.reportUnread = [this] { ++reports; };
        worker = platform::JoiningThread(
            [this, o, fx](const platform::StopFlag& stop) { RunPushChannel(o, request, store, counter, fx, stop); });
    }
    bool WaitCount(int kind, std::size_t n) {
        for (int i = 0; i < 500 && store.List(kind).size() < n; ++i) std::this_thread::sleep_for(10ms);
        return store.List(kind).size() >= n;
    }
    sim::PushServer push;
    std::mutex m;
    std::atomic<int> counter{0}, reports{0};
    platform::JoiningThread worker;  // last: stopped first
};

TEST_F(PushChannel, AnnouncesWith7022ThenStoresWholeTexts) {
    Run();
    ASSERT_TRUE(push.WaitForLogins(1, 5s));
    Json::Value login;
    ASSERT_TRUE(ParseJsonText(push.logins().at(0), login));
    EXPECT_EQ(login["AppHead"]["TransType"].asString(), "7022");
    EXPECT_EQ(login["TransData"]["ReqType"].asString(), "C");
    EXPECT_EQ(login["UserData"]["MerchNo"].asString(), "898000000000001");
    EXPECT_EQ(push.logins().at(0).find("\": "), std::string::npos);  // compact
    const std::string a = sim::InfoDataText({{"Id", "1"}, {"Type", "2"}, {"Title", "新闻"}});
    const std::string b = sim::InfoDataText({{"Id", "2"}, {"Type", "2"}, {"Title", "两条一起"}});
    ASSERT_TRUE(push.Push(a + b));
    ASSERT_TRUE(WaitCount(2, 2));
    ASSERT_TRUE(push.Push("{not json}"));
    const std::string c = sim::InfoDataText({{"Id", "3"}, {"Type", "0"}, {"Title", "分两次"}});
    ASSERT_TRUE(push.PushSplit(c, 10, 150ms));
    ASSERT_TRUE(WaitCount(0, 1));
    EXPECT_EQ(store.List(0).at(0).Title, "分两次");
    std::lock_guard lock(m);
    EXPECT_EQ(popped, (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(reports.load(), 3);
}

TEST_F(PushChannel, ABrokenOrRefusedConnectionIsTriedAgainAndAnnouncedAgain) {
    push.Refuse();
    Run(300);
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(push.connections(), 0u);
    push.AcceptAgain();
    ASSERT_TRUE(push.WaitForLogins(1, 5s));
    push.CloseClient();
    ASSERT_TRUE(push.WaitForLogins(2, 5s));
    EXPECT_EQ(push.connections(), 2u);
    // A value past the ceiling drops the connection; the next one announces again.
    ASSERT_TRUE(push.Push("{\"a\":\"" + std::string(50010, 'x')));
    ASSERT_TRUE(push.WaitForLogins(3, 5s));
}

}  // namespace
