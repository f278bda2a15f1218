/*
 * Checks how a menu row becomes a web address behind the portal's sign-on page, and which opened
 * pages are reported to the front end. The fixture swaps the URL opener for one that records
 * addresses, so no browser starts. Reports travel as background requests and must be waited for
 * before the simulated server's list is read.
 */
#include "base/menu_pages.h"

#include "base/background_requests.h"
#include "base/json_text.h"
#include "base/url_opener.h"
#include "net_fixture.h"

namespace {

class MenuPages : public FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        host_.m_strFormsLogin = "http://portal/";
        host_.m_strFormsDown = "http://reports/";
        SetUrlOpener([this](const std::string& a) {
            opened_.push_back(a);
            return true;
        });
        SetMenuPageAddresses("https://www.example.cn/register", "https://partner.example.cn/");
    }
    // Background requests are awaited while the host record still exists. The opener captures this
    // fixture, so it is removed before the fixture goes; the page addresses are cleared because
    // they would outlive the test.
    void TearDown() override {
        WaitForBackgroundRequests();
        SetUrlOpener(nullptr);
        SetMenuPageAddresses("", "");
        FrontEndTest::TearDown();
    }
    // Returns the reported names in the order the server holds the requests; a body without a name
    // would add an empty text.
    std::vector<std::string> reports() {
        WaitForBackgroundRequests();
        std::vector<std::string> names;
        for (const auto& r : fe_.requests()) {
            Json::Value v;
            ParseJsonText(r.body, v);
            names.push_back(v["UserData"]["name"].asString());
        }
        return names;
    }
    std::vector<std::string> opened_;
};

// The target page is the value of the last parameter here, which is why a & inside it has to be
// replaced.
const std::string kPrefix = "http://portal/mobile/payment.do?method=pcLogin&username=cashier01&address=";

TEST_F(MenuPages, RowsBuildSignOnAddresses) {
    // Separators inside the target become ~, so a=1&b=2 turns into a=1~b=2, while a & within an
    // order number is percent-encoded to %26. Unknown codes, kind 2, and code 47 without a path
    // fall back to the portal root. Code 12 ignores the path it is given, and code 671 skips the
    // sign-on prefix altogether.
    const struct {
        int kind;
        int code;
        const char* path;
        const char* orderNo;
        std::string address;
    } cases[] = {
        {1, 1, "", "", kPrefix + "http://portal/merch/attention.do?method=toTodayAttention"},
        {1, 3, "", "", kPrefix + "http://portal/merch/customCat.do?handle=listCats~page=1"},
        {1, 47, "report.do?a=1&b=2", "", kPrefix + "http://reports/report.do?a=1~b=2"},
        {1, 47, "", "", kPrefix + "http://portal/"},
        {1, 12, "ignored.do", "", kPrefix + "http://reports/merch/deliver/query.do?status=0"},
        {1, 35, "", "", kPrefix + "http://portal/"},
        {1, 999, "", "", kPrefix + "http://portal/"},
        {2, 1, "", "", kPrefix + "http://portal/"},
        {1, 78, "", "2014&x",
         kPrefix + "http://portal/merch/logistics.do?m=updateOrderDetail~showFlag=1~orderNo=2014%26x"},
        {1, 53, "", "",
         kPrefix + "http://portal/customer.do?operate=acceptDataPaper~merchno=123456789012345~termno="},
        {1, 75, "", "", kPrefix + "https://www.example.cn/register"},
        {1, 671, "", "", "https://partner.example.cn/"},
    };
    // Code 53 takes its merchant number from these texts, not from the host record; termno stays
    // empty because it is not set here.
    PublicTexts texts;
    texts.merchNo = "123456789012345";
    SetPublicTexts(texts);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(MenuWebPageAddress(c.kind, c.code, c.path, c.orderNo), c.address);
    }
}

TEST_F(MenuPages, OpeningReportsTheActionExceptForUnnamedRows) {
    EXPECT_EQ(OpenMenuWebPage(1, "", "", 1, "", ""), 0);
    EXPECT_EQ(OpenMenuWebPage(1, "", "", 78, "", "2014"), 0);
    EXPECT_EQ(OpenMenuWebPage(1, "", "", 999, "", ""), 0);
    EXPECT_EQ(OpenMenuWebPage(1, "", "", 671, "", ""), 0);
    // Four pages open but only two are reported: codes 999 and 671 have no name to send.
    EXPECT_EQ(reports(), (std::vector<std::string>{"今日关注", "通资捷(首页)"}));
    ASSERT_EQ(opened_.size(), 4u);
    EXPECT_EQ(opened_[0], kPrefix + "http://portal/merch/attention.do?method=toTodayAttention");
    EXPECT_EQ(opened_[3], "https://partner.example.cn/");
}

TEST_F(MenuPages, UserNamesAreEncodedAndOverlongAddressesNotOpened) {
    // Left raw, the & would end the username parameter and begin one called admin.
    host_.m_strUserId = "张三&admin=1";
    EXPECT_EQ(MenuWebPageAddress(1, 80, "", ""),
              "http://portal/mobile/payment.do?method=pcLogin&username=" + PercentEncode("张三") +
                  "%26admin%3D1&address=http://portal/public/protocol2.jsp");
    EXPECT_EQ(PercentEncode("a b~/"), "a%20b~%2F");
    SetMenuPageAddresses("", "");
    EXPECT_EQ(OpenMenuWebPage(1, "", "", 75, "", ""), 0);  // no registration address configured
    // An address that grows too long comes back empty instead of being cut short.
    EXPECT_EQ(MenuWebPageAddress(1, 47, std::string(3000, 'x'), ""), "");
    EXPECT_TRUE(opened_.empty());
}

}  // namespace
