#include <gtest/gtest.h>

#include "mainwnd/web_sign_on.h"
#include "sim/frontend_cipher.h"
#include "sim/portal_server.h"

namespace {

// The reference: OpenSSL's two-key triple DES over the text and its 0xD0 fill.
std::string Reference(const std::string& text) {
    std::string plain = text;
    plain.append(8 - text.size() % 8, '\xD0');
    const auto key = sim::cipher::fromHex(signon::kDefaultSignOnKey);
    return sim::cipher::toHex(*sim::cipher::tripleDesEcb(*key, plain, true));
}

}  // namespace

TEST(SignOn, ReqStrIsTripleDesOfTheTextAndItsFill) {
    // 40 bytes: eight fill bytes; 41: seven; both 48 bytes, 96 characters.
    const struct { std::size_t length; std::size_t chars; } cases[] = {{40, 96}, {41, 96}, {47, 96}, {48, 112}, {1, 16}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        std::string text = signon::UserJson("u", "");
        text.insert(13, c.length > text.size() ? c.length - text.size() : 0, 'p');
        if (c.length < text.size()) text.assign(c.length, '{');
        ASSERT_EQ(text.size(), c.length);
        const std::string reqStr = signon::EncodeReqStr(text, signon::kDefaultSignOnKey);
        EXPECT_EQ(reqStr.size(), c.chars);
        EXPECT_EQ(reqStr, Reference(text));
    }
    EXPECT_EQ(signon::EncodeReqStr(std::string(1023, 'a'), signon::kDefaultSignOnKey).size(), 2048u);
    EXPECT_EQ(signon::EncodeReqStr(std::string(1024, 'a'), signon::kDefaultSignOnKey), "");
    // The portal simulator shares the default key.
    EXPECT_STREQ(signon::kDefaultSignOnKey, sim::kSignOnTestKey);
}

TEST(SignOn, JsonTextsAndAddresses) {
    EXPECT_EQ(signon::UserJson("u1", "p\"w"), "{\"password\":\"p\\\"w\",\"username\":\"u1\"}\n");
    EXPECT_EQ(signon::TicketJson("T1", "1", "SQZ", ""), "{\"ticket\":\"T1\"}\n");
    EXPECT_EQ(signon::TicketJson("T1", "1", "Z", ""),
              "{\"serviceType\":\"Z\",\"termType\":\"1\",\"ticket\":\"T1\",\"transUrl\":\"\"}\n");
    const std::string base = "https://portal.example/";
    EXPECT_EQ(signon::UserLoginAddress(base, "make", "AB"), base + "userLogin/login.action?type=make&reqStr=AB");
    EXPECT_EQ(signon::TicketPageAddress(base, "SQZ", "AB"), base + "Interface/quickClearCheck.action?reqStr=AB");
    EXPECT_EQ(signon::TicketPageAddress(base, "E", "AB"), base + "service/ticketCheck.action?reqStr=AB");
    EXPECT_EQ(signon::FinancingAddress(base, "T&1 2"), base + "merchLogin!jump?loginTicket=T%261%202");
}

TEST(SignOn, UserCheckAndFinancingAnswers) {
    using K = signon::UserCheck;
    const struct { const char* answer; K kind; const char* ticket; } checks[] = {
        {"{\"respCode\":\"00\",\"ticket\":\"TK1\"}", K::Ticket, "TK1"},
        {"{\"respCode\":\"0099\",\"ticket\":\"TK2\"}", K::Ticket, "TK2"},
        {"{\"respCode\":\"01\"}", K::NoUser, ""},
        {"{\"respCode\":\"02\"}", K::BadPassword, ""},
        {"{\"respCode\":\"03\"}", K::Failure, ""},
        {"{\"respCode\":\"04\"}", K::Other, ""},
        {"{\"respCode\":\"0\"}", K::Other, ""},
        {"<html>", K::NotJson, ""},
    };
    for (const auto& c : checks) {
        SCOPED_TRACE(c.answer);
        const auto a = signon::ReadUserCheck(c.answer);
        EXPECT_EQ(a.kind, c.kind);
        EXPECT_EQ(a.ticket, c.ticket);
    }
    EXPECT_EQ(signon::ReadUserCheck("{\"respCode\":\"00\",\"ticket\":\"" + std::string(300, 'x') + "\"}").ticket.size(),
              255u);
    auto f = signon::Read0002("{\"RetCode\":\"0002_00\",\"Resons\":\"FIN1\"}");
    EXPECT_EQ(f.kind, signon::Financing::Ticket);
    EXPECT_EQ(f.ticket, "FIN1");
    f = signon::Read0002("{\"RetCode\":\"0002_01\",\"RetMessage\":\"商户未开通\"}");
    EXPECT_EQ(f.kind, signon::Financing::Refused);
    EXPECT_EQ(f.message, "商户未开通");
    EXPECT_EQ(signon::Read0002("nope").kind, signon::Financing::NotJson);
}

TEST(SignOn, TemplateValuesAreEscapedInTurn) {
    const struct { const char* page; const char* out; int done; } cases[] = {
        {"<input value=\"a\"><input value=\"\"><input value=\"x\">",
         "<input value=\"u&lt;1\"><input value=\"p&quot;w\"><input value=\"http://t/?a=1&amp;b=2\">", 3},
        // Two markers: the target is dropped.
        {"<i value=\"\"><i value=\"\">", "<i value=\"u&lt;1\"><i value=\"p&quot;w\">", 2},
        // A marker without quotes is passed over; the next value tries it again.
        {"<i value=x>", "<i value=x>", 0},
        {"", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        std::string page = c.page;
        EXPECT_EQ(signon::FillTemplateValues(page, {"u<1", "p\"w", "http://t/?a=1&b=2"}), c.done);
        EXPECT_EQ(page, c.out);
    }
    // A value holding the marker is not taken for the next one.
    std::string page = "<i value=\"\"><i value=\"\">";
    signon::FillTemplateValues(page, {"value=\"", "second"});
    EXPECT_EQ(page, "<i value=\"value=&quot;\"><i value=\"second\">");
}
