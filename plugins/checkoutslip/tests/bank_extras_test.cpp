// The bank-card page's notice, loan link and service-centre page.

#include "form_fixture.h"

#include <fstream>

#include "base/background_requests.h"
#include "base/request_head.h"
#include "checkoutslip/host_parameters.h"
#include "clientdb/client_db.h"
#include "clientdb/sqlite.h"
#include "platform/ui/app.h"

using namespace platform::ui;

namespace {
class BankExtras : public FormFixture {
protected:
    void SetUp() override {
        FormFixture::SetUp();
        SetCounts({{"BankPay", "1"}});
        Params().entryCodeText = "1";
        Params().totalAmount = "12.50";
        CBankCardPayDlg::SetOpenerForTests([this](const std::string& target) {
            opened.push_back(target);
            if (target.rfind("https://", 0) != 0) {
                std::ifstream in(target, std::ios::binary);
                pageText.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
                perms = std::filesystem::status(target).permissions();
            }
            return true;
        });
    }
    void TearDown() override {
        CBankCardPayDlg::SetOpenerForTests({});
        FormFixture::TearDown();
    }
    std::vector<std::string> opened;
    std::string pageText;
    std::filesystem::perms perms{};
};
}  // namespace

TEST_F(BankExtras, ServiceCentrePageIsEscapedPrivateAndRemovedWithThePage) {
    dir.write("loginftk.html", R"(<form><input name="u" value=""><input name="p" value=""><input name="t" value=""></form>)");
    {
        CClientDb db;
        ASSERT_TRUE(db.Open(ctx.m_strAppDir + "client.db"));
        ASSERT_EQ(sqlite3_exec(db.handle(), "insert into UrlInfo values(46,'https://svc.example/a?b=1&c=2')", nullptr,
                               nullptr, nullptr),
                  0);
    }
    ctx.m_strUserId = "op\"<x>";
    ctx.m_strPassword = "pw&1";
    std::string file;
    RunForm([&](CCertainPayDlg& f) {
        auto* bank = static_cast<CBankCardPayDlg*>(f.PageOf(kPageBank));
        bank->SendMessage(WM_COMMAND, 5030, 0);
        file = bank->serviceCentreFile();
    });
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], file);
    EXPECT_EQ(file.find(ctx.m_strAppDir), std::string::npos);  // never in the program directory
    EXPECT_NE(pageText.find(R"(value="op&quot;&lt;x&gt;")"), std::string::npos);
    EXPECT_NE(pageText.find(R"(value="pw&amp;1")"), std::string::npos);
    EXPECT_NE(pageText.find(R"(value="https://svc.example/a?b=1&amp;c=2")"), std::string::npos);
    EXPECT_EQ(perms & std::filesystem::perms::all, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_FALSE(std::filesystem::exists(file));  // gone with the page
}

TEST_F(BankExtras, LoanTicketGoesEncodedToAnHttpsAddress) {
    int calls = 0;
    fe->script("0002", sim::Script{std::nullopt,
                                   [&](const sim::RecordedRequest&, const Json::Value& m) {
                                       Json::Value v(Json::objectValue);
                                       v["RetCode"] = ++calls == 1 ? "0002_00" : "0002_01";
                                       v["RetMessage"] = "未开通";
                                       v["Resons"] = "a b&c/\"";
                                       EXPECT_EQ(m["UserData"]["MerchNo"].asString(), "898000000000001");
                                       return v;
                                   },
                                   {}, 200, false, false, -1});
    RunForm([&](CCertainPayDlg& f) {
        CPayPage* bank = f.PageOf(kPageBank);
        bank->SendMessage(WM_COMMAND, 5032, 0);
        bank->SendMessage(WM_COMMAND, 5032, 0);
    });
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "https://jr.example.com/merchLogin!jump?loginTicket=a%20b%26c%2F%22");
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, "未开通");
    FlushBugInfo();
}

TEST_F(BankExtras, CancelledT0NoticeLeavesThePageAndTheFormWithoutASale) {
    ctx.m_bT0Enabled = 1;
    stub->Script("do_T0Query", 0, "1000000000000000000000000003abc01000");
    boxAnswer = [](const MessageBoxCall& c) { return c.text == "abc" ? IDCANCEL : IDOK; };
    bool ended = false;
    RunForm([&](CCertainPayDlg& f) {
        f.PageOf(kPageBank)->SendMessage(WM_COMMAND, IDOK, 0);
        ended = WaitFor([&] { return f.endedByPage(); });
    });
    EXPECT_TRUE(ended);
    EXPECT_TRUE(stub->Calls("OfflineCreateOrder").empty());
    EXPECT_TRUE(stub->Calls("do_brisko_sale").empty());
    EXPECT_EQ(stub->Calls("do_T0Query").size(), 1u);
}
