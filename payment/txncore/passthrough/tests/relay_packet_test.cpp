#include "passthrough/relay_packet.h"

#include <gtest/gtest.h>

#include "sim/passthrough_replies.h"

namespace {

using namespace txncore;
using namespace txncore::posp;

const char kOrderNo[] = "Z00000061VN1N1N0";

PospTxnRecord Record() {
    PospTxnRecord r;
    r.transCode = "14";
    r.businessCode = "B2&2";
    r.cupMerchantNo = "898310048161234";
    r.cupTerminalNo = "10000001";
    r.merchantNo = "898440153990001";
    r.terminalNo = "12345678";
    r.cardNo = "6222021234567890123";
    r.orderNo = kOrderNo;
    r.user = "cashier";
    r.orderText = "{}";
    r.message = std::string("\x01\x02\x03", 3);
    return r;
}

std::string Hex(const std::string& s) {
    static const char d[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        out.push_back(d[c >> 4]);
        out.push_back(d[c & 15]);
    }
    return out;
}

TEST(RelayPacket, LayoutMatchesTheGoldenBytes) {
    const platform::CalendarTime at{2016, 1, 0, 31, 23, 59, 59, 0};
    const std::string p = BuildRelayPacket(Record(), 1234567, at);
    ASSERT_EQ(p.size(), 218u + 2 + 3);
    const std::string golden =
        "DB000000" "0000000000000000" "CC000000" "0000000000000000" + Hex("0025") +
        Hex("000000000000000001234567") + Hex("20160131235959") + Hex("00") + std::string(32, '0') +
        Hex("0014") + Hex("B2&2") + "00000000" + Hex("898310048161234") + Hex("10000001") +
        Hex("898440153990001") + Hex("12345678") + Hex("6222021234567890123 ") + Hex(kOrderNo) + "00000000" +
        Hex("cashier" + std::string(25, ' ')) + "02000000" + Hex("{}") + "010203";
    EXPECT_EQ(Hex(p), golden);
}

TEST(RelayPacket, OperatorOverThirtyTwoAndTypesWithoutOrderText) {
    PospTxnRecord r = Record();
    r.user = std::string(33, 'x');
    r.transCode = "16";
    const std::string p = BuildRelayPacket(r, 0, {2016, 1, 0, 1, 0, 0, 0, 0});
    EXPECT_EQ(p.substr(182, 32), std::string(32, ' '));
    EXPECT_EQ(p.substr(214, 4), std::string(4, '\0'));  // no extra text for a refund
    EXPECT_EQ(p.substr(84, 4), "0016");
    for (const char* t : {"14", "06", "6"}) EXPECT_TRUE(CarriesOrderText(std::atoi(t))) << t;
    for (int t : {5, 7, 9, 15, 22, 23}) EXPECT_FALSE(CarriesOrderText(t)) << t;
}

TEST(RelayPacket, FieldChecksInTheirOrder) {
    struct Case {
        void (*spoil)(PospTxnRecord&);
        int code;
    } cases[] = {
        {[](PospTxnRecord& r) { r.transCode = "00014"; }, 4},
        {[](PospTxnRecord& r) { r.businessCode = "123456789"; }, 5},
        {[](PospTxnRecord& r) { r.cupMerchantNo = "1"; }, 6},
        {[](PospTxnRecord& r) { r.cupTerminalNo = "1"; }, 7},
        {[](PospTxnRecord& r) { r.merchantNo = "1"; }, 8},
        {[](PospTxnRecord& r) { r.terminalNo = "1234567"; }, 9},
        {[](PospTxnRecord& r) { r.cardNo = std::string(21, '6'); }, 9},
        {[](PospTxnRecord& r) { r.orderNo = "123456789012345678901"; }, 10},
        {[](PospTxnRecord& r) { r.businessCode = "123456789", r.merchantNo = "1"; }, 5},
    };
    EXPECT_EQ(CheckRelayFields(Record()), 0);
    for (const auto& c : cases) {
        PospTxnRecord r = Record();
        c.spoil(r);
        EXPECT_EQ(CheckRelayFields(r), c.code);
    }
}

// The answers the simulator builds, read back by the engine's reader.
std::string Answer(const sim::RelayAnswerSpec& spec) {
    const PospTxnRecord r = Record();
    const auto q = sim::decodeRelayRequest(BuildRelayPacket(r, 1, {2016, 1, 0, 1, 0, 0, 0, 0}));
    EXPECT_TRUE(q.ok);
    return sim::relayAnswerPacket(q, spec);
}

TEST(RelayAnswer, ReceiptTextsTerminalDataAndTheirBounds) {
    sim::RelayAnswerSpec a;
    a.code = "05";
    a.text = "1234567890ABCDEFGH";  // 16 characters reach the engine
    a.title = "T";
    a.body = "BODY";
    a.sign = std::string(200, 'S');
    a.footer = "FOOTER";
    a.terminalData = std::string("\x00\x01\x02", 3);
    RelayAnswer out;
    ASSERT_EQ(ReadRelayAnswer(Answer(a), "898440153990001", "12345678", "B2&2", out), 0);
    EXPECT_EQ(out.code, "05");
    EXPECT_EQ(out.text, "1234567890ABCDEF");
    EXPECT_EQ(out.title, "T");
    EXPECT_EQ(out.body, "BODY");
    EXPECT_EQ(out.sign.size(), 200u);
    EXPECT_EQ(out.footer, "FOOTER");
    EXPECT_EQ(out.terminalData, a.terminalData);

    struct Case {
        const char* what;
        void (*spoil)(sim::RelayAnswerSpec&);
        int code;
    } cases[] = {
        {"length field one too many", [](sim::RelayAnswerSpec& s) { s.lengthSkew = 1; }, -7},
        {"body length past the end", [](sim::RelayAnswerSpec& s) { s.bodyLengthSkew = 4000; }, -7},
        {"other merchant", [](sim::RelayAnswerSpec& s) { s.merchantNo = "898440153990002"; }, -11},
        {"other terminal", [](sim::RelayAnswerSpec& s) { s.terminalNo = "12345679"; }, -12},
        {"other business code", [](sim::RelayAnswerSpec& s) { s.businessCode = "B2&3"; }, -13},
        {"longer business code agrees in its first bytes", [](sim::RelayAnswerSpec& s) { s.businessCode = "B2&2XY"; }, 0},
    };
    for (const auto& c : cases) {
        sim::RelayAnswerSpec s = a;
        c.spoil(s);
        EXPECT_EQ(ReadRelayAnswer(Answer(s), "898440153990001", "12345678", "B2&2", out), c.code) << c.what;
    }
    EXPECT_EQ(ReadRelayAnswer(std::string(), "898440153990001", "12345678", "B2&2", out), -7);
    const std::string shortFrame = std::string("\x0A\x00\x00\x00", 4) + std::string(10, '\0');
    EXPECT_EQ(ReadRelayAnswer(shortFrame, "898440153990001", "12345678", "B2&2", out), -7);
}

}  // namespace
