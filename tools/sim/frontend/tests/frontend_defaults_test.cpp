#include <gtest/gtest.h>
#include <json/value.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>

#include "post.h"
#include "sim/frontend_cipher.h"
#include "sim/frontend_defaults.h"
#include "sim/frontend_server.h"

TEST(FrontEndDefaults, OneRowPerTransType) {
    std::set<std::string> seen;
    for (const auto& d : sim::defaultReplies()) {
        SCOPED_TRACE(d.transType);
        if (d.transType.find('/') == std::string::npos) {
            EXPECT_EQ(d.transType.size(), 4u);
        }
        EXPECT_TRUE(seen.insert(d.transType).second);
        EXPECT_TRUE(d.build);
    }
}

std::string halves(const char* keyHex, const std::string& digestHex, bool encrypt) {
    const auto key = *sim::cipher::fromHex(keyHex);
    std::string out;
    for (int i = 0; i < 2; ++i)
        out += sim::cipher::toHex(
            *sim::cipher::tripleDesEcb(key, *sim::cipher::fromHex(digestHex.substr(16 * i, 16)), encrypt));
    return out;
}

// As the product protects them: binding deciphers the digest under the master
// key, login enciphers it under the working key.
std::string bindingPassword(const std::string& pw) {
    return halves(sim::DemoAccount::kLoginMasterKey, sim::cipher::md5Hex(pw), false);
}
std::string loginPassword(const std::string& pw) {
    return halves(sim::DemoAccount::kLoginWorkingKey, sim::cipher::md5Hex(pw), true);
}

// Every default answers with success and echoes what callers check.
TEST(FrontEndDefaults, EveryDefaultSucceedsAndEchoesTheHead) {
    sim::FrontEndServer fe;
    for (const auto& d : sim::defaultReplies()) {
        SCOPED_TRACE(d.transType);
        // A reprint wants an earlier sale, a service its own path (both tested
        // below), the relay and the T+0 query their packets (the payment core's tests).
        if (d.transType == "1002" || d.transType == "4001" || d.transType == "3003" ||
            d.transType.find('/') != std::string::npos)
            continue;
        const std::string password = d.transType == "8000"   ? bindingPassword(sim::DemoAccount::kPassword)
                                     : d.transType == "8011" ? loginPassword(sim::DemoAccount::kPassword)
                                                             : "";
        const std::string body =
            "{\"AppHead\":{\"SerialNo\":\"123456\",\"TransType\":\"" + d.transType +
            "\"},\"CYInstNo\":\"00000000\",\"CYMerchNo\":\"898440153990001\",\"Password\":\"" + password +
            "\",\"Random\":\"" + sim::DemoAccount::kPhoneCode + "\"}\n";
        const PostResult r = post(fe.url(), body);
        ASSERT_EQ(r.code, CURLE_OK);
        EXPECT_EQ(r.status, 200);
        const auto v = sim::parseJson(r.body);
        ASSERT_TRUE(v) << r.body;
        const std::string code = (*v)["RetCode"].asString();
        EXPECT_TRUE(code == "00" || code == d.transType + "_00") << code;
        EXPECT_EQ((*v)["AppHead"]["SerialNo"].asString(), "123456");
        EXPECT_EQ((*v)["CYMerchNo"].asString(), "898440153990001");
    }
}

namespace {

const std::string kMerch = "898440153990001";

Json::Value ask(sim::FrontEndServer& fe, const Json::Value& request, bool envelope = false) {
    std::string body = sim::writeJson(request);
    if (envelope) body = *sim::cipher::sealEnvelope(body, sim::kEnvelopeTestKey);
    const PostResult r = post(fe.url(), body);
    std::string text = r.body;
    if (envelope) {
        const auto opened = sim::cipher::openEnvelope(text, sim::kEnvelopeTestKey);
        EXPECT_TRUE(opened.ok) << opened.error;
        text = opened.text;
    }
    const auto v = sim::parseJson(text);
    return v ? *v : Json::Value();
}

Json::Value head(const std::string& transType) {
    Json::Value v;
    v["AppHead"]["TransType"] = transType;
    v["AppHead"]["SerialNo"] = "000042";
    v["CYInstNo"] = "00000000";
    v["CYMerchNo"] = kMerch;
    return v;
}

// A card-road request packet: length, the 65-byte header, then the body.
std::string cardPacket(const std::string& code, const std::string& body) {
    std::string header = std::string(24, '0') + code + "20261221100000" + "000" + "03" + "0001" + "0100" +
                         std::string(6, '\0');
    std::string rest = header + body;
    char len[8];
    std::snprintf(len, sizeof len, "%04zu", rest.size());
    return len + std::string(len) + rest;
}

std::string decodedRsp(const Json::Value& reply) {
    const auto b = sim::cipher::fromHex(reply["TransDataRsp"].asString());
    EXPECT_TRUE(b);
    if (!b) return {};
    EXPECT_EQ(std::stoul(b->substr(0, 4)), b->size() - 4);  // length prefix agrees
    return *b;
}

}  // namespace

TEST(FrontEndDefaults, PlainSaleEchoesOrderAndAmountInsideTheEnvelope) {
    sim::FrontEndServer fe;
    const std::string body = kMerch + "10000001" + std::string(13, '0') + "1234567" + "000000000100" +
                             "6222000000000000001=2912" + "000" + "00";
    Json::Value req = head("3001");
    req["TransDataReq"] = sim::cipher::toHex(cardPacket("0019", body));
    const Json::Value reply = ask(fe, req, true);
    EXPECT_EQ(reply["RetCode"].asString(), "00");
    EXPECT_EQ(reply["AppHead"]["SerialNo"].asString(), "000042");
    const std::string p = decodedRsp(reply);
    ASSERT_GE(p.size(), 308u);
    EXPECT_EQ(p.substr(32, 4), "0020");
    EXPECT_EQ(p.substr(50, 3), "000");
    EXPECT_EQ(p.substr(77, 20), std::string(13, '0') + "1234567");
    EXPECT_EQ(p.substr(97, 12), "000000000100");
    EXPECT_EQ(p.substr(109, 19), "6222000000000000001");
    EXPECT_EQ(p.substr(129, 3), "000");
}

TEST(FrontEndDefaults, CardRepliesCarryTheirMessageCodes) {
    sim::FrontEndServer fe;
    const struct {
        const char* req;
        const char* rsp;
    } cases[] = {{"0019", "0020"}, {"0024", "0020"}, {"0026", "0027"}, {"0028", "0029"},
                 {"0112", "0113"}, {"0120", "0113"}, {"0022", "0023"}, {"0118", "0119"},
                 {"0016", "0017"}, {"0116", "0117"}, {"0018", "0019"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.req);
        Json::Value req = head("3001");
        req["TransDataReq"] =
            sim::cipher::toHex(cardPacket(c.req, kMerch + "10000001" + std::string(120, '0')));
        const std::string p = decodedRsp(ask(fe, req));
        EXPECT_EQ(p.substr(32, 4), c.rsp);
        EXPECT_EQ(p.substr(50, 3), "000");
    }
}

TEST(FrontEndDefaults, PlainVoidReplyEndsWithTheMacOfItsBody) {
    sim::FrontEndServer fe;
    const std::string body = kMerch + "10000001" + std::string(20, '1') + std::string(20, '2') +
                             "000000000100" + "6222000000000000001=2912" + "000" + std::string(8, '\0') +
                             std::string(3, '\0');
    Json::Value req = head("3001");
    req["TransDataReq"] = sim::cipher::toHex(cardPacket("0022", body));
    const std::string p = decodedRsp(ask(fe, req));
    ASSERT_EQ(p.size(), 318u);
    EXPECT_EQ(p.substr(97, 20), std::string(20, '2'));
    EXPECT_EQ(p.substr(117, 12), "000000000100");
    const auto mac =
        sim::cipher::desMac(*sim::cipher::fromHex(sim::DemoAccount::kMacKey), p.substr(69, p.size() - 77));
    EXPECT_EQ(p.substr(p.size() - 8), *mac);
}

TEST(FrontEndDefaults, SignInHandsOutTheKeyBlock) {
    sim::FrontEndServer fe;
    Json::Value req = head("3000");
    req["TransDataReq"] = sim::cipher::toHex(cardPacket("0010", kMerch + "10000001"));
    const std::string p = decodedRsp(ask(fe, req));
    EXPECT_EQ(p.substr(32, 4), "0011");
    EXPECT_EQ(p.substr(50, 3), "000");
    EXPECT_EQ(p.substr(77, 48), sim::DemoAccount::kSignInKeyBlock);
    // Swapped as the payment core loads it, the block holds the MAC key at 12-19.
    const std::string block = *sim::cipher::fromHex(p.substr(77, 48));
    const std::string loaded = block.substr(12) + block.substr(0, 12);
    EXPECT_EQ(sim::cipher::toHex(loaded.substr(12, 8)), sim::DemoAccount::kMacKey);
}

TEST(FrontEndDefaults, BindingAndLoginCheckTheProtectedPassword) {
    sim::FrontEndServer fe;
    const struct {
        const char* code;
        std::string password;
        const char* ret;
    } cases[] = {
        {"8000", bindingPassword("123456"), "00"},
        {"8000", bindingPassword("654321"), "01"},
        {"8000", loginPassword("123456"), "01"},
        {"8011", loginPassword("123456"), "00"},
        {"8011", loginPassword("1234567"), "01"},
        {"8011", "", "01"},
        {"8011", "ZZ" + loginPassword("123456").substr(2), "01"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + c.password);
        Json::Value req = head(c.code);
        req["Password"] = c.password;
        const Json::Value reply = ask(fe, req);
        EXPECT_EQ(reply["RetCode"].asString(), c.ret);
        if (std::string(c.ret) != "00") {
            EXPECT_EQ(reply["RetMessage"].asString().rfind("密码错误", 0), 0u);
        }
    }
}

TEST(FrontEndDefaults, BindingKeyOpensUnderTheMasterKey) {
    sim::FrontEndServer fe;
    Json::Value req = head("8000");
    req["Password"] = bindingPassword(sim::DemoAccount::kPassword);
    const Json::Value reply = ask(fe, req);
    const auto master = *sim::cipher::fromHex(sim::DemoAccount::kLoginMasterKey);
    const auto tmk = sim::cipher::fromHex(reply["TMK"].asString());
    ASSERT_TRUE(tmk);
    EXPECT_EQ(sim::cipher::toHex(*sim::cipher::tripleDesEcb(master, *tmk, false)),
              sim::DemoAccount::kLoginWorkingKey);
    EXPECT_EQ(reply["TMKCheck"].asString().size(), 16u);
    EXPECT_EQ(reply["MerchName"].asString(), sim::DemoAccount::kMerchName);
}

TEST(FrontEndDefaults, GoodsComeInBatchesNumberedOnAcrossThem) {
    sim::FrontEndServer fe;
    Json::Value req = head("0001");
    req["GoodsData"]["HasDownloadNum"] = "0";
    Json::Value first = ask(fe, req);
    EXPECT_EQ(first["TotalNum"].asString(), "25");
    EXPECT_TRUE(first.isMember("GoodsList0"));
    EXPECT_TRUE(first.isMember("GoodsList20"));
    EXPECT_FALSE(first.isMember("GoodsList21"));
    req["GoodsData"]["HasDownloadNum"] = "20";
    Json::Value second = ask(fe, req);
    EXPECT_FALSE(second.isMember("GoodsList20"));
    EXPECT_TRUE(second.isMember("GoodsList21"));
    EXPECT_TRUE(second.isMember("GoodsList25"));
    EXPECT_FALSE(second.isMember("GoodsList26"));
    EXPECT_EQ(second["GoodsList21"]["GoodsName"].asString(), "测试商品22");
    EXPECT_EQ(second["GoodsList21"]["Price"].asString(), "2200") << "catalogue prices count fen";
}

TEST(FrontEndDefaults, RightsCheckAndPermissionListDiffer) {
    sim::FrontEndServer fe;
    Json::Value req = head("7026");
    req["UserData"]["Id"] = "18";
    EXPECT_EQ(ask(fe, req)["Auth"].asString(), "true");
    req["UserData"]["Id"] = "";
    const Json::Value list = ask(fe, req);
    EXPECT_EQ(list["RetCode"].asString(), "7026_00");
    ASSERT_TRUE(list["position"].isArray());
    ASSERT_FALSE(list["position"].empty());
    for (const auto& e : list["position"]) {
        for (const char* key : {"id", "menu", "number", "value", "father", "fatherValue"}) {
            EXPECT_TRUE(e[key].isString()) << key;
        }
    }
}

TEST(FrontEndDefaults, OrderCarriesASaleParameterText) {
    sim::FrontEndServer fe;
    Json::Value req = head("1001");
    req["TransData"]["CYMerchNo"] = kMerch;
    req["GoodsData"]["TotalPrice"] = "1250";
    const Json::Value reply = ask(fe, req);
    const std::string order = reply["CYOrderNo"].asString();
    EXPECT_FALSE(order.empty());
    EXPECT_LE(order.size(), 20u);
    const std::string pd = reply["PrintData"].asString();
    EXPECT_EQ(pd.rfind(kMerch + "|" + order + "|1250|1|", 0), 0u) << pd;
    EXPECT_EQ(std::count(pd.begin(), pd.end(), '|'), 22);
    EXPECT_NE(ask(fe, req)["CYOrderNo"].asString(), order);
}

TEST(FrontEndDefaults, PhoneBindingWantsTheCodeThatWasSent) {
    sim::FrontEndServer fe;
    Json::Value req = head("7028");
    req["Random"] = sim::DemoAccount::kPhoneCode;
    EXPECT_EQ(ask(fe, req)["RetCode"].asString(), "7028_00");
    req["Random"] = "000000";
    EXPECT_EQ(ask(fe, req)["RetCode"].asString(), "7028_02");
}

TEST(FrontEndDefaults, ReprintReturnsTheVoucherOfTheEarlierSale) {
    sim::FrontEndServer fe;
    Json::Value reprint = head("1002");
    reprint["CYOrderNo"] = "1234567";
    EXPECT_EQ(ask(fe, reprint)["RetCode"].asString(), "25");

    const std::string body = kMerch + "10000001" + std::string(13, '0') + "1234567" + "000000000250" +
                             "6222000000000000001=2912" + "000" + "00";
    Json::Value sale = head("3001");
    sale["CYOrderNo"] = "1234567";
    sale["TransDataReq"] = sim::cipher::toHex(cardPacket("0019", body));
    const std::string p = decodedRsp(ask(fe, sale, true));

    const Json::Value v = ask(fe, reprint);
    EXPECT_EQ(v["RetCode"].asString(), "00");
    EXPECT_EQ(v["CYOrderNo"].asString(), "1234567");
    EXPECT_EQ(v["CUPData"]["CUPAmount"].asString(), "000000000250");
    EXPECT_EQ(v["CUPData"]["CUPCardNo"].asString(), "6222000000000000001");
    EXPECT_EQ(v["CUPData"]["CUPRefNo"].asString(), p.substr(132, 12));
    EXPECT_EQ(v["TransData"]["CYMerchNo"].asString(), kMerch);
    EXPECT_EQ(v["PrintData"].asString().rfind(kMerch + "|1234567|250|2|", 0), 0u)
        << v["PrintData"].asString();
}

TEST(FrontEndDefaults, CardPhoneServiceIsKnownByItsPath) {
    sim::FrontEndServer fe;
    const std::string body = "{\"hm_id\":\"898440153990001\",\"operator_id\":\"张三\"}";
    const PostResult r = post(fe.baseUrl() + "/stored/memberInterface/getPhone", body);
    EXPECT_EQ(r.status, 200);
    const auto v = sim::parseJson(r.body);
    ASSERT_TRUE(v) << r.body;
    EXPECT_EQ((*v)["hm_id"].asString(), "898440153990001");
    EXPECT_EQ((*v)["operator_id"].asString(), "张三");
    EXPECT_FALSE((*v)["phone"].asString().empty());
    EXPECT_EQ(fe.requests().at(0).transType, "memberInterface/getPhone");
    // The same body on another path has no head to route by.
    EXPECT_EQ(post(fe.url(), body).status, 400);
}

namespace {

// The host envelope as the payment core wraps a message: 2-byte length, the
// 49-byte header, then the DES-enciphered body.
std::string wrapIso(const std::string& body, const std::string& term) {
    std::string padded = body;
    padded.resize((padded.size() + 7) / 8 * 8, '\0');
    const std::string enc =
        *sim::cipher::desEcb(*sim::cipher::fromHex(sim::DemoAccount::kIsoEnvelopeKey), padded, true);
    char len[4];
    std::snprintf(len, sizeof len, "%03zu", body.size());
    std::string frame = std::string("\x60\x00\x80\x00\x00", 5) + "441133" + term + "0800" + "000000" + term +
                        std::string(7, '\0') + len + "00" + enc;
    return std::string{static_cast<char>(frame.size() >> 8), static_cast<char>(frame.size() & 0xFF)} + frame;
}

}  // namespace

TEST(FrontEndDefaults, IsoSignInAnswersAnEnveloped0810WithKeysAndBatch) {
    sim::FrontEndServer fe;
    const std::string term = "10000001";
    // 0800 with fields 3, 11, 41 and 42.
    const std::string iso = std::string("\x08\x00", 2) + std::string("\x20\x20\x00\x00\x00\xC0\x00\x00", 8) +
                            std::string("\x96\x00\x00", 3) + std::string("\x00\x00\x07", 3) + term + kMerch;
    Json::Value req = head("4005");
    req["CYTermNo"] = term;
    req["TransDataReq"] = sim::cipher::toHex(wrapIso(std::string("\x60\x22\x00\x80\x00\x00", 6) + iso, term));
    const Json::Value reply = ask(fe, req);
    EXPECT_EQ(reply["AppHead"]["SerialNo"].asString(), "000042");
    EXPECT_EQ(reply["CYMerchNo"].asString(), kMerch);

    const auto frame = sim::cipher::fromHex(reply["TransDataRsp"].asString());
    ASSERT_TRUE(frame);
    ASSERT_GT(frame->size(), 51u);
    EXPECT_EQ((static_cast<unsigned char>((*frame)[0]) << 8 | static_cast<unsigned char>((*frame)[1])),
              static_cast<int>(frame->size() - 2));
    const std::string plain = *sim::cipher::desEcb(*sim::cipher::fromHex(sim::DemoAccount::kIsoEnvelopeKey),
                                                   frame->substr(51), false);
    const std::string m = plain.substr(6);
    EXPECT_EQ(m.substr(0, 2), std::string("\x08\x10", 2));
    // After the bitmap: 3 (3 bytes), 11 (3), 39 (2), 41 (8), 42 (15), 62 and 63 (LLLVAR).
    std::size_t at = 2 + 8;
    EXPECT_EQ(m.substr(at, 3), std::string("\x96\x00\x00", 3));
    EXPECT_EQ(m.substr(at + 3, 3), std::string("\x00\x00\x07", 3));  // the trace number comes back
    EXPECT_EQ(m.substr(at + 6, 2), "00");
    EXPECT_EQ(m.substr(at + 8, 8), term);
    EXPECT_EQ(m.substr(at + 16, 15), kMerch);
    at += 31;
    EXPECT_EQ(m.substr(at, 2), std::string("\x00\x24", 2));
    EXPECT_EQ(sim::cipher::toHex(m.substr(at + 2, 24)), sim::DemoAccount::kIsoWorkingKeys);
    at += 26;
    EXPECT_EQ(m.substr(at, 2), std::string("\x00\x10", 2));
    EXPECT_EQ(m.substr(at + 2, 10), sim::DemoAccount::kBatchNo);
}
