/*
 * Drives the QR payment entry of bankgate against a simulated front end and compares the text it
 * writes into the caller's buffer. An input opens with a two-digit pair: a first digit of 0 leads
 * to wx001 and 1 to AL001, while a second digit of 1 or 3 pays and 2 queries. A test scripts the
 * front end's answer first, then calls Run, which splits the output into five fields. Requests
 * decoded by the wallet simulation gather in seen_, so a test can check what was sent as well as
 * what came back.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "bankgate/frame.h"
#include "bankgate/posting.h"
#include "bankgate/qr.h"
#include "qr_calls.h"
#include "sim/frontend_server.h"
#include "sim/qr_wallet.h"
#include "testkit/temp_dir.h"

namespace {

using Spoil = sim::QrWalletScript::Spoil;
using qrtest::Fields;

// Splits an output into its five fields, which must take all of it.
Fields Split(const char* out) {
    std::size_t used = 0;
    Fields f = qrtest::Split(out, &used);
    EXPECT_EQ(used, std::strlen(out));
    return f;
}

// The tail comes back as the last field of a payment request. The first argument appears in no
// expected request, so its turning up in a sent field would fail the comparison.
std::string OrderReply(const std::string& tail) {
    return qrtest::OrderReply("IGNORED", tail);
}

class Qr : public ::testing::Test {
protected:
    void SetUp() override { qrtest::PointSaleAt(fe_.url()); }
    // One QRSaleEx call with an order of the caller's; the five output fields.
    Fields Run(const std::string& input, const char* orderNo = " ORD1 ", bool withReply = true, int* rc = nullptr) {
        // The buffer must start as an empty string, because the entry appends to whatever text it
        // already holds.
        char out[1300] = {};
        const std::string reply = OrderReply("ADDON");
        const int r = bankgate::QrSaleEntry(input.c_str(), out, orderNo, withReply ? reply.c_str() : nullptr);
        if (rc) *rc = r;
        return Split(out);
    }
    // Earlier scripts are dropped first, so a leftover answer cannot serve the next case. seen_ is
    // not emptied here: a test that counts requests clears it itself.
    void Answer(const std::string& type, sim::QrWalletScript s) {
        fe_.clearScripts();
        fe_.script(type, sim::ReplyWith{sim::QrWalletReply(std::move(s), [this](const sim::QrRequest& q) {
                       seen_.push_back(q);
                   })});
    }
    testkit::ProgramDirFixture program_;
    sim::FrontEndServer fe_;
    std::vector<sim::QrRequest> seen_;
};

// Fifteen characters. With the pair before it and a twelve-character amount or order number
// behind, the fixed part of an input is 2 + 15 + 12 = 29 characters.
const std::string kMerch = "123456789012345";

TEST_F(Qr, EntryFailuresWriteAllFiveFields) {
    int rc = 0;
    // One character short of the fixed 29. The message reports the length it found.
    Fields f = Run(std::string(28, '0'), nullptr, false, &rc);
    EXPECT_EQ(rc, -1);
    EXPECT_EQ(f, (Fields{"-1", "-1", "入参长度太短,28 ", "", ""}));
    // Six Chinese characters at two bytes each plus the four ASCII characters ",28 " make 16, so
    // this also pins the two-byte encoding of the literals, on which the byte limits tested
    // further down depend.
    EXPECT_EQ(std::string("入参长度太短,28 ").size(), 16u);
    // These inputs have the full 29 characters, so they pass the length check and fail on the pair
    // alone.
    for (const char* pair : {"04", "21", "00", "14"}) {
        f = Run(pair + kMerch + "000000000001", nullptr, false, &rc);
        EXPECT_EQ(rc, -98) << pair;
        EXPECT_EQ(f[2], "未知操作类型 ");
    }
    // Both kinds of refusal happen before anything is sent.
    EXPECT_EQ(fe_.requestCount(), 0u);
    // A caller's order reply that is not JSON.
    char out[1300] = "kept";
    EXPECT_EQ(bankgate::QrSaleEntry(("01" + kMerch + "000000000001").c_str(), out, "O", "{x"), -3);
    EXPECT_EQ(std::string(out).substr(0, 4), "kept");  // appended
    EXPECT_EQ(Split(out + 4)[2], "获取订单附加域失败");
}

// One row per payment pair, with the scripted reply, the request expected and the output. The
// padded " ORD1 " must be sent as ORD1 and the amount 000000000001 as 1. Only 03 and 13 hand back
// the order number and a link in the last two fields; 01 and 11 leave both empty.
TEST_F(Qr, EachPaymentSendsItsFieldsAndMapsThePaidReply) {
    struct Case {
        std::string pair, type;
        std::vector<std::string> reply;
        std::string kind;
        std::vector<std::string> sent;
        Fields out;
    } cases[] = {
        {"01", "wx001", {"00", "", "", "", "", "", "00", "00", "交易成功", "", "x"}, "000200",
         {kMerch, "ORD1", "1", "", "NATIVE", "", "订单号-ORD1", "", "CODE1234567890", "wp50-2", "ADDON"},
         {"00", "00", "交易成功", "", ""}},
        {"03", "wx001", {"1000", "", "", "", "", "", "00", "00", "待付", "", "weixin://q"}, "000100",
         {kMerch, "ORD1", "1", "", "NATIVE", "", "订单号-ORD1", "AF001123", "wp50-2", "ADDON"},
         {"00", "00", "待付", "ORD1", "weixin://q"}},
        {"11", "AL001", {"x", "", "", "", "", "00", "成功", "y"}, "000500",
         {kMerch, "", "ORD1", "1", "CODE1234567890", "", "ADDON"},
         {"00", "00", "成功 ", "", ""}},
        {"13", "AL001", {"x", "", "", "", "00", "好", "", "https://qr"}, "000100",
         {kMerch, "FIRST", "ORD1", "1", "", "订单号-ORD1", "NATIVE", "", "ADDON"},
         {"00", "00", "好", "ORD1", "https://qr"}},
    };
    for (const Case& c : cases) {
        seen_.clear();
        Answer(c.type, {c.reply});
        int rc = -5;
        // Only pairs ending in 1 carry a payment code, placed right behind the fixed 29
        // characters.
        const Fields f = Run(c.pair + kMerch + "000000000001" + (c.pair[1] == '1' ? "CODE1234567890" : ""),
                             " ORD1 ", true, &rc);
        EXPECT_EQ(f, c.out) << c.pair;
        EXPECT_EQ(rc, 0) << c.pair;
        // A fatal check, since the lines below index the first request.
        ASSERT_EQ(seen_.size(), 1u) << c.pair;
        ASSERT_TRUE(seen_[0].ok) << seen_[0].why;
        EXPECT_EQ(seen_[0].kind, c.kind);
        // The client address is the machine's own.
        auto sent = c.sent;
        // Zero-based place of the address in each request layout: 5 for 11, 4 for 13 and 3 for the
        // two wx001 payments. The table holds an empty string there, which is replaced before the
        // whole request is compared.
        const std::size_t ip = c.pair == "11" ? 5 : c.pair == "13" ? 4 : 3;
        ASSERT_GT(seen_[0].fields.size(), ip);
        EXPECT_EQ(seen_[0].fields[ip], bankgate::GetLocalIp());
        sent[ip] = bankgate::GetLocalIp();
        EXPECT_EQ(seen_[0].fields, sent) << c.pair;
        // The order number also travels in the JSON around the packet, again without its blanks.
        const auto body = fe_.requests().back().body;
        EXPECT_NE(body.find("\"CYOrderNo\":\"ORD1\""), std::string::npos);
    }
}

// The pairs read a failed reply differently. Given the same eleven fields, 01 answers R7, 01 and
// the text from the second field, while 03 answers R7, R8, R9. A refused 13 repeats its code 05 in
// both leading fields and withholds the link. A bad signature gives -9 for 01 but -8 for 11.
TEST_F(Qr, ResultRulesWhenTheTestFailsOrTheSignatureDiffers) {
    struct Case {
        std::string pair, type;
        sim::QrWalletScript script;
        Fields out;
    } cases[] = {
        {"01", "wx001", {{"01", "余额不足", "", "", "", "", "R7", "R8", "R9", "", ""}}, {"R7", "01", "余额不足", "", ""}},
        {"03", "wx001", {{"01", "余额不足", "", "", "", "", "R7", "R8", "R9", "", ""}}, {"R7", "R8", "R9", "", ""}},
        {"13", "AL001", {{"x", "", "", "", "05", "拒绝", "", "q"}}, {"05", "05", "拒绝", "", ""}},
        {"01", "wx001", {{"00", "", "", "", "", "", "00", "00", "ok", "", ""}, Spoil::Signature},
         {"-9", "-9", "返回内容校验有误 ", "", ""}},
        {"11", "AL001", {{"x", "", "", "", "", "00", "ok", ""}, Spoil::Signature},
         {"-8", "-8", "返回报文校验有误 ", "", ""}},
        // No f6: no signature check and no paid trade.
        {"11", "AL001", {{"x", "", "", "", "", "", "未完成", ""}, Spoil::Signature}, {"", "", "未完成 ", "", ""}},
        {"01", "wx001", {{"00"}, Spoil::Length}, {"-8", "-8", "返回报文解析错误 ", "", ""}},
        {"03", "wx001", {{"00"}, Spoil::PayType}, {"-8", "-8", "返回报文解析错误 ", "", ""}},
        {"11", "AL001", {{"00"}, Spoil::Kind}, {"-8", "-8", "返回报文解析出错 ", "", ""}},
        {"01", "wx001", {{"00"}, Spoil::None, std::string("96")}, {"-4", "-4", "前置返回数据错误 ", "", ""}},
        // No RetCode at all goes on with the packet.
        {"01", "wx001", {{"00", "", "", "", "", "", "00", "00", "ok", "", ""}, Spoil::None, std::nullopt},
         {"00", "00", "ok", "", ""}},
    };
    for (const Case& c : cases) {
        Answer(c.type, c.script);
        EXPECT_EQ(Run(c.pair + kMerch + "000000000001" + (c.pair[1] == '1' ? "CODE" : "")), c.out) << c.pair;
    }
}

// Each row breaks one stage: a dropped connection gives -1, a body that is not JSON -3, and packet
// text with a non-hex character such as 3G gives -5 for 01 but -7 for 11 and the queries. A
// missing or empty packet passes conversion and fails at parsing with -8. For queries the second
// field tells the failure: RetCode A1 yields 00 in the first field but -4 in the second.
TEST_F(Qr, TransportAndConversionFailures) {
    struct Case {
        std::string pair, type, body;
        bool drop;
        Fields out;
    } cases[] = {
        {"01", "wx001", "", true, {"-1", "-1", "前置通讯错误 ", "", ""}},
        {"01", "wx001", "not json", false, {"-3", "-3", "前置返回数据格式错误 ", "", ""}},
        {"01", "wx001", "{\"RetCode\":\"00\",\"TransDataRsp\":\"3G\"}", false, {"-5", "-5", "前置数据转换错误 ", "", ""}},
        {"11", "AL001", "{\"RetCode\":\"00\",\"TransDataRsp\":\"3G\"}", false, {"-7", "-7", "前置数据转换错误 ", "", ""}},
        {"03", "wx001", "{\"RetCode\":\"00\"}", false, {"-8", "-8", "返回报文解析错误 ", "", ""}},
        {"02", "wx001", "", true, {"-1", "-1", "微信查询 前置通讯错误", "", ""}},
        {"12", "AL001", "x", false, {"-3", "-3", "支付宝查询 前置返回数据格式错误", "", ""}},
        {"02", "wx001", "{\"RetCode\":\"96\",\"RetMessage\":\"无此订单\"}", false, {"96", "-4", "无此订单", "", ""}},
        {"12", "AL001", "{\"RetCode\":\"96\",\"RetMessage\":\"无\"}", false, {"96", "-4", "支付宝查询失败， 无", "", ""}},
        {"12", "AL001", "{\"RetCode\":\"A1\",\"RetMessage\":\"无\"}", false, {"00", "-4", "支付宝查询失败， 无", "", ""}},
        {"02", "wx001", "{\"TransDataRsp\":\"ZZ\"}", false, {"-7", "-7", "微信查询 前置数据转换错误", "", ""}},
        {"12", "AL001", "{\"TransDataRsp\":\"\"}", false, {"-8", "-8", "支付宝查询 解析固定报文头出错", "", ""}},
    };
    for (const Case& c : cases) {
        fe_.clearScripts();
        if (c.drop)
            fe_.script(c.type, sim::Drop{});
        else
            fe_.script(c.type, sim::Reply{c.body});
        EXPECT_EQ(Run(c.pair + kMerch + "000000000001" + (c.pair[1] == '1' ? "CODE" : "")), c.out)
            << c.pair << c.body;
    }
}

// The state code comes from the eighth and ninth reply fields together: SUCCESS counts as 01 only
// with the text 支付成功, and with 处理中 it becomes 99, like an unknown state. The message joins both
// with a dash, so an empty text leaves "REFUND-".
TEST_F(Qr, WeChatTradeStatesAndAlipayQuery) {
    struct Case {
        std::string f8, f9, code;
    } states[] = {
        {"SUCCESS", "支付成功", "01"}, {"SUCCESS", "处理中", "99"}, {"REFUND", "", "02"},
        {"NOTPAY", "", "03"},         {"CLOSED", "", "04"},       {"REVOKED", "", "05"},
        {"USERPAYING", "", "06"},     {"NOPAY", "", "07"},        {"PAYERROR", "", "08"},
        {"OTHER", "", "99"},
    };
    for (const Case& c : states) {
        seen_.clear();
        Answer("wx001", {{"00", "", "", "", "", "", "", c.f8, c.f9, "", "", "", "", "", "", ""}});
        int rc = -5;
        // With the caller's order number but no reply the input's order number is queried, blanks kept.
        const Fields f = Run("02" + kMerch + " Q000000001 ", "ARG", false, &rc);
        EXPECT_EQ(f, (Fields{c.code, "00", c.f8 + "-" + c.f9, "", ""})) << c.f8;
        EXPECT_EQ(rc, 0);
        ASSERT_EQ(seen_.size(), 1u);
        EXPECT_EQ(seen_[0].kind, "000300");
        EXPECT_EQ(seen_[0].fields, (std::vector<std::string>{kMerch, "", " Q000000001 "}));
    }
    seen_.clear();
    // A first field other than 00 turns the second into the reason shown to the caller.
    Answer("wx001", {{"01", "查无", "", "", "", "", "", "", "", "", "", "", "", "", "", ""}});
    EXPECT_EQ(Run("02" + kMerch + "Q00000000001", "ARG", true),
              (Fields{"-9", "-9", "置返回解包失败，失败原因：查无", "", ""}));
    EXPECT_EQ(seen_.back().fields[2], "ARG");  // both given: the argument is queried
    Answer("wx001", {{"00", "", "", "", "", "", "", "SUCCESS", "支付成功", "", "", "", "", "", "", ""}, Spoil::Signature});
    EXPECT_EQ(Run("02" + kMerch + "Q00000000001"), (Fields{"-8", "-8", "MD5校验有误", "", ""}));

    Answer("AL001", {{"00", "SUCCESS", "", "", "", "", "", ""}});
    int rc = -5;
    // Unlike the 02 query, the state is not translated: it is copied into the first and third
    // fields, with 0 between them.
    EXPECT_EQ(Run("12" + kMerch + "Q00000000001", nullptr, false, &rc), (Fields{"SUCCESS", "0", "SUCCESS", "", ""}));
    EXPECT_EQ(rc, 0);
    Answer("AL001", {{"01", "关闭", "", "", "", "", "", ""}});
    EXPECT_EQ(Run("12" + kMerch + "Q00000000001"), (Fields{"-10", "-10", "支付宝查询 前置返回解包失败，失败原因: 关闭", "", ""}));
    // Here a bad signature shows only in the second field, as -9; the 02 query puts -8 in both.
    Answer("AL001", {{"00", "TRADE_SUCCESS", "", "", "", "", "", ""}, Spoil::Signature});
    EXPECT_EQ(Run("12" + kMerch + "Q00000000001"), (Fields{"00", "-9", "支付宝查询 MD5校验有误", "", ""}));
}

TEST_F(Qr, OutputFieldsAreBoundedAndCutAtCharacters) {
    // 2 + 300 × 2 = 602 bytes, more than the message field takes. The cut falls after 2 + 254 × 2
    // = 510, since one more character would need 512.
    std::string chinese = "bb";
    for (int i = 0; i < 300; ++i) chinese += "长";
    Answer("wx001", {{"1000", "", "", "", "", "", "00", std::string(120, 'a'), chinese, "", std::string(200, 'c')}});
    char out[1300] = {};
    const std::string reply = OrderReply("");
    (void)bankgate::QrSaleEntry(("03" + kMerch + "000000000000").c_str(), out, "ORD", reply.c_str());
    const Fields f = Split(out);
    // Cut down from 120 bytes, whereas the 200-byte link below passes whole.
    EXPECT_EQ(f[1].size(), 99u);
    EXPECT_EQ(f[2].size(), 510u);  // the next character would not fit whole
    EXPECT_EQ(f[2], chinese.substr(0, 510));
    EXPECT_EQ(f[4].size(), 200u);
    EXPECT_LE(std::strlen(out), 1250u);
    EXPECT_EQ(seen_.back().fields[2], "");  // twelve zeros: an empty amount
    EXPECT_EQ(bankgate::MaskCode("1234567890123456"), "1234********3456");
    // Four characters shown at each end would reveal all of a code this short, so it is starred
    // throughout.
    EXPECT_EQ(bankgate::MaskCode("12345"), "*****");
}

}  // namespace
