#include "qrpacket/fixed_packet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A reply of the query type with the fields "00", "" and "x1y", signed with "xyz".
const std::string kQueryReply = "0059100000031000020000000003x1y584a2b8cff19a43dce99c46d04d3f094";

TEST(FixedPacket, BuildsSignsAndEncodesARequest) {
    FixedPacketData p;
    p.SetPayHeader();
    ASSERT_TRUE(p.AppendField("1"));
    ASSERT_TRUE(p.AppendField(""));
    ASSERT_TRUE(p.AppendField("abc"));
    char whole[kFixedPacketSize];
    p.GetPacket(whole);
    EXPECT_STREQ(whole, "0001000001100000003abc");
    EXPECT_EQ(BuildSignedRequest(p, "1000", "xyz"),
              "303035383130303030303031303030303031313030303030303033616263323034303632656237376163656231656165"
              "3134376164653265386339373061");  // 0058 1000 000100 ... 204062eb77aceb1eae147ade2e8c970a

    FixedPacketData none;
    none.SetQueryHeader();
    const std::string hex = BuildSignedRequest(none, "2000", "xyz");
    std::string text;
    ASSERT_TRUE(DecodeReplyText(hex, text));
    EXPECT_EQ(text, "00422000000300" "6c7f1c1d59322ce6ddbfe6571a34c6fd");
}

TEST(FixedPacket, AFieldThatWouldCrowdOutTheSignatureIsRefused) {
    FixedPacketData p;
    p.SetPayHeader();
    EXPECT_TRUE(p.AppendField(std::string(900, 'a')));
    EXPECT_FALSE(p.AppendField(std::string(100, 'b')));
    EXPECT_EQ(std::strlen(p.packet()), 6u + 904u);
    const std::string hex = BuildSignedRequest(p, "1000", "xyz");
    EXPECT_EQ(hex.size(), 2 * (8 + 910 + 32u));
}

TEST(FixedPacket, ReplyCheckCodesAndTheirLogLines) {
    struct Case {
        std::string reply, payType, type;
        int code;
        std::string tag, line;
    } cases[] = {
        {kQueryReply, "1000", "000310", 0, "", ""},
        {"0060" + kQueryReply.substr(4), "1000", "000310", -1, "微信消费报文解析", "前置返回微信报文长度有误"},
        {"0058" + kQueryReply.substr(4), "1000", "000310", -1, "微信消费报文解析", "前置返回微信报文长度有误"},
        {"00x9" + kQueryReply.substr(4), "1000", "000310", -1, "微信消费报文解析", "前置返回微信报文长度有误"},
        {kQueryReply, "2000", "000310", -2, "支付宝消费报文解析", "前置返回支付宝报文类型有误"},
        {kQueryReply, "1000", "000110", -3, "微信消费报文解析", "前置返回微信交易类型有误"},
        {"0059" "3000" + kQueryReply.substr(8), "3000", "000310", 0, "", ""},
        {"0059" "3000" + kQueryReply.substr(8), "3000", "000110", -3, "", "前置返回微信交易类型有误"},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<std::string, std::string>> lines;
        FixedPacketData p([&](const std::string& tag, const std::string& text) { lines.emplace_back(tag, text); });
        p.SetPacket(c.reply);
        EXPECT_EQ(p.CheckQrReplyPacket(c.payType, c.type), c.code) << c.reply;
        if (c.code == 0) {
            EXPECT_TRUE(lines.empty());
        } else {
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0].first, c.tag);
            EXPECT_EQ(lines[0].second, c.line);
        }
    }
    FixedPacketData p;
    p.SetPacket(kQueryReply);
    EXPECT_EQ(p.ParseQueryReply("1000"), 0);
    EXPECT_EQ(p.ParsePayReply("1000"), -3);
    EXPECT_STREQ(p.lengthText(), "0059");
    EXPECT_STREQ(p.payType(), "1000");
    EXPECT_STREQ(p.packetType(), "000310");
}

TEST(FixedPacket, NextFieldReadsInOrderAndStepsOverEmptyOnes) {
    FixedPacketData p;
    p.SetPacket(kQueryReply);
    ASSERT_EQ(p.ParseQueryReply("1000"), 0);
    std::string a, b, c;
    int n = -1;
    EXPECT_TRUE(p.NextField(a, n));
    EXPECT_EQ(a, "00");
    EXPECT_EQ(n, 2);
    n = -1;
    EXPECT_FALSE(p.NextField(b, n));
    EXPECT_EQ(b, "");
    EXPECT_EQ(n, -1);  // untouched
    EXPECT_TRUE(p.NextField(c, n));
    EXPECT_EQ(c, "x1y");
    // What follows is the signature: its digits read as a length past the end.
    std::string d;
    EXPECT_FALSE(p.NextField(d, n));
    EXPECT_FALSE(p.NextField(d, n));
    EXPECT_EQ(d, "");

    FixedPacketData overlong;
    overlong.SetPacket("0018100000031099991234");
    ASSERT_EQ(overlong.ParseQueryReply("1000"), 0);
    EXPECT_FALSE(overlong.NextField(d, n));
}

TEST(FixedPacket, SignatureCheckAndDigestsInBothCases) {
    EXPECT_TRUE(ReplySignatureMatches(kQueryReply, "xyz"));
    EXPECT_FALSE(ReplySignatureMatches(kQueryReply, "xyy"));
    std::string spoilt = kQueryReply;
    spoilt[20] = '1';
    EXPECT_FALSE(ReplySignatureMatches(spoilt, "xyz"));
    EXPECT_FALSE(ReplySignatureMatches("short", "xyz"));

    char lower[33];
    Md5HexOfText("", lower);
    EXPECT_STREQ(lower, "d41d8cd98f00b204e9800998ecf8427e");
    Md5HexOfText("abc", lower);
    EXPECT_STREQ(lower, "900150983cd24fb0d6963f7d28e17f72");
    char upper[33] = {};
    Md5HexOfBytes("abc", 3, upper);
    EXPECT_STREQ(upper, "900150983CD24FB0D6963F7D28E17F72");
    std::string text;
    EXPECT_FALSE(DecodeReplyText("0G", text));
    EXPECT_FALSE(DecodeReplyText("123", text));
}

}  // namespace
