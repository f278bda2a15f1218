// The navigation window, the picture's status lines and the dispatch surface.
#include <json/json.h>

#include "control/automation.h"
#include "control/txncore_binder.h"
#include "ctrl_fixture.h"
#include "ctrl_text.h"

using namespace brisko;
using namespace brisko::test;

TEST_F(CtrlFixture, NavigatesOnceThenAgainAfterTheWindow) {
    std::uint64_t now = 1000;
    ctrl->tickSource = [&] { return now; };
    const auto step = [&](std::uint64_t t) {
        now = t;
        ctrl->NavigateToResult("http://shop/r?result=fail&order=1");
        return record.seen().size();
    };
    EXPECT_EQ(step(1000), 1u);
    EXPECT_EQ(record.seen()[0].flags, kNavigateNoCache);
    EXPECT_EQ(step(2000), 1u);
    EXPECT_EQ(step(15999), 1u);
    EXPECT_EQ(step(16000), 1u);  // closes the window
    EXPECT_EQ(step(16001), 1u);  // clears the pending navigation
    EXPECT_EQ(step(16002), 2u);  // navigates again
    EXPECT_TRUE(HasRow(LogRows(store()), "页面跳转", "信息"));
}

TEST_F(CtrlFixture, NothingNavigatesWithoutABrowserOrAUrl) {
    ctrl->NavigateToResult("");
    ctrl->OnSetClientSite(false);
    ctrl->NavigatePending = false;
    ctrl->NavigateToResult("http://shop/r?");
    EXPECT_TRUE(record.seen().empty());
}

namespace {

// Rows holding yellow pixels (the status colour).
std::vector<int> YellowRows(const std::vector<std::uint32_t>& px) {
    std::vector<int> rows;
    for (int y = 0; y < kCtrlHeight; ++y)
        for (int x = 0; x < kCtrlWidth; ++x) {
            const std::uint32_t p = px[static_cast<std::size_t>(y * kCtrlWidth + x)];
            if (((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) > 200 && (p & 0xFF) < 90) {
                rows.push_back(y);
                break;
            }
        }
    return rows;
}

}  // namespace

TEST_F(CtrlFixture, StatusOfTwentyCharactersTakesOneLineAndTwentyOneTwo) {
    ctrl->SetWebctl(1);  // no worker
    std::vector<std::uint32_t> px(kCtrlWidth * kCtrlHeight);
    ctrl->SetStatusText("一二三四五六七八九十一二三四五六七八九十");
    ctrl->OnDraw(px.data(), kCtrlWidth, kCtrlHeight, kCtrlWidth * 4);
    auto rows = YellowRows(px);
    ASSERT_FALSE(rows.empty());
    EXPECT_GE(rows.front(), 146);  // glyphs may reach a pixel or two above their line

    ctrl->SetStatusText("一二三四五六七八九十一二三四五六七八九十一");
    ctrl->OnDraw(px.data(), kCtrlWidth, kCtrlHeight, kCtrlWidth * 4);
    rows = YellowRows(px);
    ASSERT_FALSE(rows.empty());
    EXPECT_GE(rows.front(), 128);
    EXPECT_LT(rows.front(), 146);
    EXPECT_EQ(ctrl->m_bThreadAlive, 0);
    // Every status is a log row, except the one shown while the page leaves.
    ctrl->ShowStatusText(u"页面跳转中...");
    const auto log = LogRows(store());
    EXPECT_TRUE(HasRow(log, "一二三四五六七八九十一二三四五六七八九十", "网页提示"));
    for (const auto& r : log) EXPECT_EQ(r.first.find("页面跳转中"), std::string::npos);
}

TEST(TradeTitles, KnownTypesAndTheRest) {
    EXPECT_STREQ(CtellixCtrl::TradeTitle(0), "消费交易");
    EXPECT_STREQ(CtellixCtrl::TradeTitle(17), "初始化中...");
    EXPECT_STREQ(CtellixCtrl::TradeTitle(204), "获取卡号");
    EXPECT_STREQ(CtellixCtrl::TradeTitle(301), "银行卡转账充值");
    EXPECT_STREQ(CtellixCtrl::TradeTitle(50), "未定义交易");
}

TEST(Safety, AnswersByInterface) {
    const char* const kDispatch = "{00020400-0000-0000-C000-000000000046}";
    const char* const kBag = "37D84F60-42CB-11CE-8135-00AA004BB851";
    const char* const kOleObject = "{00000112-0000-0000-C000-000000000046}";
    const char* const kUnknownIid = "{12345678-0000-0000-0000-000000000000}";
    std::uint32_t sup = 9, en = 9;
    EXPECT_EQ(GetInterfaceSafetyOptions(kDispatch, &sup, &en), kOk);
    EXPECT_EQ(sup, 3u);
    EXPECT_EQ(en, 1u);
    EXPECT_EQ(GetInterfaceSafetyOptions(kBag, &sup, &en), kOk);
    EXPECT_EQ(en, 2u);
    EXPECT_EQ(GetInterfaceSafetyOptions(kOleObject, &sup, &en), kNoInterface);
    EXPECT_EQ(GetInterfaceSafetyOptions(kUnknownIid, &sup, &en), kNoInterface);
    EXPECT_EQ(GetInterfaceSafetyOptions(kDispatch, nullptr, &en), kPointer);

    const struct {
        const char* iid;
        std::uint32_t mask, options;
        long result;
    } sets[] = {
        {kDispatch, 1, 1, kOk},      {kDispatch, 3, 3, kFail},       {kBag, 2, 2, kOk},
        {kBag, 1, 1, kFail},         {kUnknownIid, 0, 0, kOk},       {kUnknownIid, 1, 1, kFail},
        {kOleObject, 1, 1, kFail},
    };
    for (const auto& s : sets) {
        SCOPED_TRACE(std::string(s.iid) + " " + std::to_string(s.mask));
        EXPECT_EQ(SetInterfaceSafetyOptions(s.iid, s.mask, s.options), s.result);
    }
}

TEST(Dispatch, NamesIdsAndTheMapAsJson) {
    int id = 0;
    EXPECT_EQ(DispIdOfName("GetCreditCardNumber", id), kOk);
    EXPECT_EQ(id, 10);
    EXPECT_EQ(DispIdOfName("printpackages", id), kOk);
    EXPECT_EQ(id, kDispPrintPackages);
    EXPECT_EQ(DispIdOfName("Caption", id), kOk);
    EXPECT_EQ(id, -518);
    EXPECT_EQ(DispIdOfName("NoSuchEntry", id), kUnknownName);

    Json::Value map;
    std::istringstream in(DispatchMapJson());
    in >> map;
    ASSERT_EQ(map.size(), 14u);
    std::set<int> ids;
    for (const auto& e : map) ids.insert(e["dispid"].asInt());
    EXPECT_EQ(ids.size(), 14u) << "every entry has an id of its own";
    EXPECT_EQ(map[12]["name"].asString(), "SetCustDisplay");
    EXPECT_EQ(map[12]["args"].size(), 3u);
}

TEST_F(CtrlFixture, InvokeByIdChecksKindAndArguments) {
    std::string out;
    EXPECT_EQ(Invoke(*ctrl, kDispCaption, kInvokePut, {"a|b|"}, out), kOk);
    EXPECT_EQ(Invoke(*ctrl, kDispCaption, kInvokeGet, {}, out), kOk);
    EXPECT_EQ(out, "a|b|");
    EXPECT_EQ(Invoke(*ctrl, 6, kInvokePut, {"1"}, out), kOk);
    EXPECT_EQ(ctrl->GetWebctl(), 1);
    EXPECT_EQ(Invoke(*ctrl, 1, kInvokeMethod, {}, out), kOk);
    EXPECT_EQ(out, "");
    EXPECT_EQ(Invoke(*ctrl, 5, kInvokeMethod, {"204"}, out), kOk);
    EXPECT_EQ(ctrl->TradeType, 204);
    EXPECT_EQ(Invoke(*ctrl, 5, kInvokeMethod, {}, out), kBadParamCount);
    EXPECT_EQ(Invoke(*ctrl, 99, kInvokeMethod, {}, out), kMemberNotFound);
    EXPECT_EQ(Invoke(*ctrl, 4, kInvokeMethod, {""}, out), kOk);
    EXPECT_EQ(out, "0000000000000000");
}

TEST(TxncoreOrder, JsonMembersInOrderAndObjectsOnlyWhenValid) {
    TxncoreBinder b{std::filesystem::path()};
    EXPECT_EQ(b.LoadResult, -1);
    EXPECT_EQ(b.Run(), -1);
    std::memcpy(b.OrderBuffer, "O1", 2);
    b.AmountText = "000000000001";
    b.AddonDomain = "{\"k\":\"v\"}";
    EXPECT_EQ(b.BuildOrderJson(),
              "{\"OrderNo\":\"O1\",\"AddonDomain\":{\"k\":\"v\"},\"OrderOperator\":\"\",\"OrderSrc\":\"W\","
              "\"OrderType\":\"N\",\"TotalPrice\":\"000000000001\"}");
    b.AddonDomain = "{\"k\":";  // not JSON: a text
    EXPECT_NE(b.BuildOrderJson().find("\"AddonDomain\":\"{\\\"k\\\":\""), std::string::npos);
    b.AddonDomain = "a\"b";
    EXPECT_NE(b.BuildOrderJson().find("\"AddonDomain\":\"a\\\"b\""), std::string::npos);
    EXPECT_EQ(TxncoreBinder::FrontEndUrlFor(""), "http://127.0.0.1:80/cgi-bin/entrans");
    EXPECT_EQ(TxncoreBinder::FrontEndUrlFor("fe.example.com:8080"), "http://fe.example.com:8080/cgi-bin/entrans");
}
