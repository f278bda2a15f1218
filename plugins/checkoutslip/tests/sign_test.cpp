// The bank-card e-contract: its request, its QR code and the window in the pay flow.

#include "form_fixture.h"
#include "qr_decode.h"

#include <qrencode.h>

#include <fstream>

#include "base/background_requests.h"
#include "checkoutslip/bank_web_sign_dlg.h"
#include "checkoutslip/host_parameters.h"
#include "checkoutslip/qr_image.h"
#include "checkoutslip/sign_state.h"
#include "checkoutslip/weixin_wsign.h"
#include "platform/ui/app.h"
#include "platform/ui/testing.h"
#include "platform/ui/top_level.h"
#include "base/json_text.h"

using namespace platform::ui;

// The picture is checked in two ways: module by module against a symbol that qrencode builds from
// the same text, and then by reading the address back out of it.
TEST(SignUpload, AddressAndQrModules) {
    HostContext ctx;
    ctx.m_strElecRequestUrl = "https://web.example/";
    ctx.m_strUserId = "a b&c";
    ctx.m_strMerchNo = "898000000000001";
    const std::string address = SignUploadAddress(ctx);
    // The user id "a b&c" has to go out as a%20b%26c; left raw, its ampersand would end the
    // UserName value and start another parameter.
    EXPECT_EQ(address, "https://web.example/clientSignUpload/upload.action?UserName=a%20b%26c&CYMerchNo=898000000000001&Flag=11");
    const Image qr = MakeQrImage(address);
    ASSERT_FALSE(qr.IsNull());
    // Version 0 lets the library pick the smallest symbol that fits. The level, mode and case flag
    // shape the modules, so MakeQrImage has to encode with equivalent settings for the comparison
    // to hold.
    QRcode* code = QRcode_encodeString(address.c_str(), 0, QR_ECLEVEL_L, QR_MODE_8, 1);
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(qr.GetWidth(), code->width);
    int wrong = 0;
    // The lowest bit of a data byte is the colour, 1 for dark; the higher bits describe the
    // module's role and are masked off. Equal widths mean one pixel per module with no quiet
    // margin.
    for (int y = 0; y < code->width; ++y)
        for (int x = 0; x < code->width; ++x)
            wrong += ((code->data[y * code->width + x] & 1) != 0) != (qr.GetPixel(x, y) == Rgb(0, 0, 0));
    QRcode_free(code);
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(qr.GetPixel(0, 0), Rgb(0, 0, 0));        // the finder pattern's corner
    EXPECT_EQ(qr.GetPixel(7, 0), Rgb(255, 255, 255));  // its separator
    EXPECT_EQ(DecodeQr(qr), address);
}

TEST_F(FormFixture, SignStateReadsTheEntryElevenOnly) {
    // The first row pads both values with spaces and still expects "1", so they are compared
    // trimmed. A reply without RetCode is accepted, while RetCode "01" hides an entry 11 that is
    // present. The found flag keeps "no entry" apart from a status of "0".
    const struct {
        const char* reply;  // nullptr: no answer
        bool found;
        const char* status;
    } cases[] = {
        {R"({"RetCode":"00","ContractData":[{"Flag":"4","Status":"1"},{"Flag":"6","Status":"1"},{"Flag":" 11 ","Status":" 1 "}]})",
         true, "1"},
        {R"({"RetCode":"00","ContractData":[{"Flag":"11","Status":"0"}]})", true, "0"},
        {R"({"ContractData":[{"Flag":"11","Status":"1"}]})", true, "1"},
        {R"({"RetCode":"01","RetMessage":"no","ContractData":[{"Flag":"11","Status":"1"}]})", false, ""},
        {R"({"RetCode":"00","ContractData":[{"Flag":"4","Status":"1"}]})", false, ""},
        {"not json", false, ""},
        {nullptr, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply ? c.reply : "(no answer)");
        fe->clearScripts();
        if (c.reply) fe->script("8014", sim::Script{std::string(c.reply), {}, {}, 200, false, false, 1});
        else fe->script("8014", sim::Script{std::nullopt, {}, {}, 200, true, false, 1});
        const SignState s = QuerySignState(ctx);
        EXPECT_EQ(s.found, c.found);
        EXPECT_EQ(s.status, c.status);
    }
    // Flag goes out as an empty string, so entry 11 is picked from the reply. The isString check
    // is needed because asString also gives "" for a null value.
    Json::Value sent;
    ASSERT_TRUE(ParseJsonText(fe->requests().at(0).message(), sent));
    EXPECT_EQ(sent["CYMerchNo"].asString(), "898000000000001");
    EXPECT_EQ(sent["UserName"].asString(), "op");
    EXPECT_TRUE(sent["Flag"].isString() && sent["Flag"].asString().empty());
}

// The state "0" in m_strSpare47 makes the card payment open the signing window first. The window
// asks until it reads "1" and enables its agree button; the press then lets the same payment go on
// to the sale.
TEST_F(FormFixture, AnUnsignedMerchantSignsOnThePhoneThenPays) {
    SetCounts({{"BankPay", "1"}});
    SetTerminalParam("Z1A00001");
    dir.write("cashier_web_sign.htm", R"(<html><head><meta charset="utf-8"></head><p id="merchName"></p></html>)");
    ctx.m_strSpare47 = "0";
    ctx.m_strMerchName = "A&B<店>";
    Params().entryCodeText = "1";
    Params().totalAmount = "12.50";
    stub->Script("OfflineCreateOrder", 0, "P201612270000001");
    stub->Script("POSP_Sale", 1, std::string(223, ' ') + "V1");
    int asked = 0;
    fe->script("8014", sim::Script{std::nullopt,
                                   [&](const sim::RecordedRequest&, const Json::Value&) {
                                       Json::Value v(Json::objectValue);
                                       v["RetCode"] = "00";
                                       v["ContractData"][0]["Flag"] = "11";
                                       // The first question makes asked 1 and gets "0"; from the
                                       // second on the answer is "1". This leaves a time in which
                                       // the button can be seen disabled.
                                       v["ContractData"][0]["Status"] = ++asked < 2 ? "0" : "1";
                                       return v;
                                   },
                                   {}, 200, false, false, -1});
    bool agreeWasOff = false, agreeCameOn = false;
    std::string shownPage;
    RunForm([&](CCertainPayDlg& f) {
        auto* bank = static_cast<CBankCardPayDlg*>(f.PageOf(kPageBank));
        // Queued before the payment is started, because the IDOK message below does not return
        // while the signing window is open. This code runs from the message loop meanwhile.
        RunOnUiThread([&] {
            Window* sign = nullptr;
            PumpMessagesUntil([&] {
                // GetLastActivePopup gives back the window it was asked about while that has no
                // popup, so the form itself has to be ruled out.
                sign = FromHandle(GetLastActivePopup(f.GetSafeHwnd()));
                return sign && sign != &f;
            }, std::chrono::seconds(5));
            ASSERT_TRUE(sign && sign != &f);
            Window* agree = sign->GetDlgItem(5048);
            shownPage = static_cast<CBankWebSignDlg*>(sign)->page().DocumentText();
            agreeWasOff = agree && !agree->IsWindowEnabled();
            agreeCameOn = PumpMessagesUntil([&] { return agree->IsWindowEnabled(); }, std::chrono::seconds(10));
            sign->SendMessage(WM_COMMAND, 5048, 0);
        });
        bank->SendMessage(WM_COMMAND, IDOK, 0);
        ASSERT_TRUE(WaitFor([&] { return bank->resultState() == 1; }));
    });
    EXPECT_NE(shownPage.find("A&B<店>"), std::string::npos) << shownPage;
    EXPECT_TRUE(agreeWasOff);
    EXPECT_TRUE(agreeCameOn);
    EXPECT_GE(asked, 2);
    EXPECT_EQ(ctx.m_strSpare47, "1") << "the state the cashiers check before card payments";
    EXPECT_EQ(stub->Calls("POSP_Sale").size(), 1u);
    // Signed once: the next card payment goes straight to the terminal.
    const int askedBefore = asked;
    // No handler for a signing window is queued this time: the run relies on m_strSpare47 being
    // "1" by now.
    RunForm([&](CCertainPayDlg& f) {
        auto* bank = static_cast<CBankCardPayDlg*>(f.PageOf(kPageBank));
        bank->SendMessage(WM_COMMAND, IDOK, 0);
        ASSERT_TRUE(WaitFor([&] { return bank->resultState() == 1; }));
    });
    EXPECT_EQ(asked, askedBefore);
    EXPECT_EQ(stub->Calls("POSP_Sale").size(), 2u);
    // The page file holds the escaped name, while the text read from the window above was the
    // decoded one. The three bytes are 店 in UTF-8.
    const std::string page = dir.read(CBankWebSignDlg::kPageFile);
    EXPECT_NE(page.find(std::string("id=\"merchName\">A&amp;B&lt;") + "\xe5\xba\x97" + "&gt;</p>"), std::string::npos)
        << page;
    // The scripted answer holds asked by reference, so requests have to end before the locals of
    // this test go.
    WaitForBackgroundRequests();
}

TEST_F(FormFixture, ClosingTheSigningWindowUnsignedStopsThePayment) {
    SetCounts({{"BankPay", "1"}});
    ctx.m_strSpare47 = "0";
    Params().entryCodeText = "1";
    Params().totalAmount = "12.50";
    // This answer is valid JSON but names no entry 11, so the window does not learn of a signature
    // however often it asks.
    fe->script("8014", sim::Script{std::string("{}"), {}, {}, 200, false, false, -1});
    RunForm([&](CCertainPayDlg& f) {
        RunOnUiThread([&] {
            Window* sign = nullptr;
            PumpMessagesUntil([&] {
                sign = FromHandle(GetLastActivePopup(f.GetSafeHwnd()));
                return sign && sign != &f;
            }, std::chrono::seconds(5));
            PumpMessagesFor(std::chrono::milliseconds(1200));  // a question or two go unanswered
            if (sign && sign != &f) sign->SendMessage(WM_COMMAND, 5049, 0);
        });
        f.PageOf(kPageBank)->SendMessage(WM_COMMAND, IDOK, 0);
        // The signing window ran inside the IDOK message, so the payment has already been given up
        // here and the busy count can be read without a wait.
        EXPECT_EQ(f.PageOf(kPageBank)->m_nBusy.load(), 0);
    });
    EXPECT_TRUE(stub->Calls("OfflineCreateOrder").empty());
    EXPECT_TRUE(stub->Calls("do_brisko_sale").empty());
    EXPECT_EQ(ctx.m_strSpare47, "0");
}

TEST_F(FormFixture, QrAgreementRecordsTheAcceptanceByKind) {
    Params().hostContext = &ctx;
    // A reply without RetCode counts as a failure here, whereas QuerySignState accepts one: the
    // acceptance is recorded on an explicit "00".
    const struct {
        const char* reply;
        int accepted;
    } cases[] = {{R"({"RetCode":"00"})", 1}, {R"({"RetMessage":"x"})", 0}, {R"({"RetCode":"01"})", 0}, {"<html>", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        fe->clearScripts();
        fe->script("8013", sim::Script{std::string(c.reply), {}, {}, 200, false, false, 1});
        boxes.clear();
        CWeixinWSign w(nullptr);
        // Set before DoModal, since the title and the Flag sent follow from the kind: 2 gives "6",
        // and 1 gives "4" further down.
        w.m_nKind = 2;
        RunOnUiThread([&] {
            EXPECT_EQ(w.GetWindowText(), "支付宝支付使用协议");
            w.SendMessage(WM_COMMAND, 5040, 0);
        });
        w.DoModal();
        EXPECT_EQ(w.m_bAccepted, c.accepted);
        EXPECT_EQ(boxes.size(), c.accepted ? 0u : 1u);
        if (!c.accepted) {
            EXPECT_EQ(boxes[0].text, "修改网签状态失败！");
        }
    }
    Json::Value sent;
    ASSERT_TRUE(ParseJsonText(fe->requests().back().message(), sent));
    EXPECT_EQ(sent["Flag"].asString(), "6");
    // "取消" closes without a request.
    const std::size_t before = fe->requests().size();
    CWeixinWSign w(nullptr);
    RunOnUiThread([&] { w.SendMessage(WM_COMMAND, 5041, 0); });
    w.DoModal();
    EXPECT_EQ(w.m_bAccepted, 0);
    EXPECT_EQ(fe->requests().size(), before);
    EXPECT_NE(CWeixinWSign::AgreementText(1).find("（正文完）\r\n"), std::string::npos);
    fe->script("8013", sim::Script{std::string(R"({"RetCode":"00"})"), {}, {}, 200, false, false, 1});
    EXPECT_EQ(CWeixinWSign::SetSignState(ctx, 1), 1);
    ASSERT_TRUE(ParseJsonText(fe->requests().back().message(), sent));
    EXPECT_EQ(sent["Flag"].asString(), "4");
}
