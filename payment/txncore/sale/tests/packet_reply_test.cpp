#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "fake_host.h"
#include "sale/card_packet.h"

using namespace txncore;
using namespace txncore::sale;

namespace {

// An accepted void reply of the plain road: echoed numbers and a 69-byte
// inner packet of message type 0023 with host answer "000".
Json::Value GoodReply(std::string packet) {
    Json::Value v(Json::objectValue);
    v["AppHead"]["SerialNo"] = "000123";
    v["CYInstNo"] = "0001";
    v["CYMerchNo"] = "898440153990001";
    v["TransDataRsp"] = ToHex(packet);
    return v;
}

std::string GoodPacket() {
    return "0065" + std::string(28, '0') + "0023" + std::string(14, '0') + "000" + "APPROVED        ";
}

}  // namespace

TEST(PacketReply, ChecksInOrderAndNamesTheTrade) {
    const struct {
        const char* what;
        std::function<void(std::string&, Json::Value&)> edit;
        int result;
        const char* text;
        bool signInCleared;
    } cases[] = {
        {"accepted", [](std::string&, Json::Value&) {}, 1, "", false},
        {"serial", [](std::string&, Json::Value& v) { v["AppHead"]["SerialNo"] = "000124"; }, -6,
         "前置返回流水号错误", false},
        {"institution", [](std::string&, Json::Value& v) { v["CYInstNo"] = "0002"; }, -4,
         "前置返回机构号错误", false},
        {"merchant", [](std::string&, Json::Value& v) { v.removeMember("CYMerchNo"); }, -5,
         "前置返回商户号错误", false},
        {"hex", [](std::string&, Json::Value& v) { v["TransDataRsp"] = "0G"; }, -7,
         "消费撤消，交易前置数据转换错误", false},
        {"length", [](std::string& p, Json::Value&) { p += "x"; }, -12, "消费撤消，交易前置返回报文长度错误",
         false},
        {"type", [](std::string& p, Json::Value&) { p.replace(32, 4, "0017"); }, -11,
         "消费撤消，交易前置返回报文类型出错", false},
        {"refused", [](std::string& p, Json::Value&) { p.replace(50, 19, "0A0KEY EXPIRED     "); }, -12,
         "消费撤消，交易前置返回错误：KEY EXPIRED     ", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        saletest::FakeHost host;
        host.params["YLSignInDate"] = "20261221";
        std::string packet = GoodPacket();
        Json::Value v = GoodReply(packet);
        c.edit(packet, v);
        if (std::string(c.what) != "hex") v["TransDataRsp"] = ToHex(packet);
        SaleContext ctx;
        std::string reply;
        EXPECT_EQ(CheckPacketReply(host, v, "000123", "0001", "898440153990001", "消费撤消", "0023", false,
                                   ctx, reply),
                  c.result);
        EXPECT_EQ(std::string(ctx.ErrorText), c.text);
        EXPECT_EQ(host.params["YLSignInDate"].empty(), c.signInCleared);
    }
}

TEST(PacketReply, AHostRefusalKeepsItsCodeAndText) {
    saletest::FakeHost host;
    std::string packet = GoodPacket();
    packet.replace(50, 19, "051INSUFFICIENT    ");
    SaleContext ctx;
    std::string reply;
    EXPECT_EQ(CheckPacketReply(host, GoodReply(packet), "000123", "0001", "898440153990001", "卡余额查询",
                               "0023", false, ctx, reply),
              -12);
    EXPECT_STREQ(ctx.HostAnswerCode, "051");
    EXPECT_STREQ(ctx.HostAnswerText, "INSUFFICIENT    ");
    EXPECT_EQ(std::string(ctx.ErrorText), "卡余额查询，交易前置返回错误：INSUFFICIENT    ");
}
