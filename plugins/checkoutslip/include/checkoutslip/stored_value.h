#pragma once

#include <optional>
#include <string>
#include <vector>

// The stored-value card's exchanges without windows: the marketing price of
// a payment, the member service's card list and the order request's total.

// The yuan text without its point, left-padded with '0' to 12 (12.34 ->
// 000000001234).
std::string YuanTextFen12(const std::string& yuan);
// The yuan text without its point (the card read's amount digits).
std::string YuanDigits(const std::string& yuan);

// The marketing service's signing key: config.xml Info/MarketKey (default "Mk7Q").
std::string MarketingKey();
// The marketing body with its r9_mac: values percent-encoded, the MD5 (lower
// case) of the body as sent up to "&r9_mac=" followed by the key.
std::string MarketingBody(const std::string& cardNo, const std::string& merchNo, const std::string& amount,
                          const std::string& key);

struct MarketingQuote {
    std::string receivable;  // r5_afteramount / 100, "%.2f"
    std::string points, package, grade;
};
struct MarketingAnswer {
    enum class Outcome { Ok, NoAnswer, NotJson, Refused, Silent } outcome = Outcome::NoAnswer;
    std::string text;  // the refusal's text ("01" to "04")
    MarketingQuote quote;
};
// One exchange with <base>algdate (30 s); `rows` adds the "eyh" diagnostic rows.
MarketingAnswer ExchangeMarketing(const std::string& base, const std::string& cardNo, const std::string& merchNo,
                                  const std::string& amount, bool rows);

struct MemberCardRow {
    std::string cardNo, memberName, balance, points, status;
    bool tickable = false;  // only a card whose trimmed status is "0"
};
struct MemberReply {
    bool found = false;  // false for "01", "04" or a reply that is not a JSON array
    bool parsed = false;
    std::vector<MemberCardRow> cards;
};
MemberReply ParseMemberReply(const std::string& reply);
// "merchno=%s&phone=%s", values percent-encoded.
std::string MemberQueryBody(const std::string& merchNo, const std::string& query);
// One exchange with <base>member/getInfo (30 s) with its "eno" rows; the
// reply after the echo of the body, nullopt without an answer.
std::optional<std::string> QueryMemberService(const std::string& base, const std::string& merchNo,
                                              const std::string& query);

// The order request with the value of GoodsData.TotalPrice (or of a top-level
// TotalPrice) replaced by the quoted 12 digits, found by the JSON parser, the
// rest of the text (member order included) unchanged; nullopt when the text is
// not JSON or has no such string member.
std::optional<std::string> SetTotalPrice(const std::string& request, const std::string& fen12);
