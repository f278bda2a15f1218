// The prepaid card through txncore.so: card-in and its cache, sale and void,
// balance and password, against the terminal and front-end simulators.

#include <ctime>
#include <functional>

#include "platform/text.h"
#include "prepaid_fixture.h"

namespace prepaidt {

using namespace std::chrono_literals;

using CardInFn = int (*)(int, int, C, C, C, char*);
using SaleFn = int (*)(C, C, C, C, C, C, C, char*, int*);
using VoidFn = int (*)(C, C, C, C, C, C, char*, int*, char*);
using FiveFn = int (*)(C, C, C, C, C);

std::string PrepaidLibrary::today() {
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    gmtime_r(&now, &t);
    char d[16];
    std::strftime(d, sizeof d, "%Y%m%d", &t);
    return d;
}

void PrepaidLibrary::keysOfToday(const std::string& row, std::size_t hexChars) {
    // The working keys the simulated front end hands out at its sign-in.
    std::string keys = "1A2B3C4D5E6F708192A3B4C5D6E7F8091A2B3C4D5E6F7081";
    while (keys.size() < hexChars) keys += keys;
    setTer("SignInDate", today());
    setTer(row, keys.substr(0, hexChars));
}

namespace {

// merchant|order|amount|type|...|POS mode (field 12)|...
std::string Params(const std::string& amount = "1234", const std::string& type = "0", const char* posMode = "0021",
                   const std::string& merchant = kMerch) {
    return merchant + "|ORD0001|" + amount + "|" + type + "|127.0.0.1|9080|http://127.0.0.1/|商户|305440157220105|" +
           "03055800|0| |" + posMode + "| | | | |0|0| | |00000000|";
}

class Prepaid : public PrepaidLibrary {
public:
    int cardIn(int mode = 0, int kind = 0, C amount = "1234") {
        std::memset(card, 0, sizeof card);
        const std::string u = url();
        return fn<CardInFn>("do_CardIn")(mode, kind, u.c_str(), amount, kMerch, card);
    }
    int sale(const std::string& params = Params(), C json = "{\"k\":1}") {
        std::memset(code, 0, sizeof code);
        codeLen = 0;
        const std::string u = url();
        return fn<SaleFn>("do_storedvalue_sale")(card, "cashier", "ref", kInst, u.c_str(), params.c_str(), json, code,
                                                  &codeLen);
    }
    int voidSale(C reference = "REF000000001") {
        std::memset(code, 0, sizeof code);
        std::memset(voidCard, 0, sizeof voidCard);
        const std::string u = url(), p = Params("1234", "2");
        return fn<VoidFn>("do_unstoredvalue_sale")("cashier", reference, "stored", kInst, u.c_str(), p.c_str(), code,
                                                    &codeLen, voidCard);
    }
    int balance(const std::string& params = Params("0", "1")) {
        const std::string u = url();
        return fn<FiveFn>("do_storedvalue_quire")("cashier", "ref", kInst, u.c_str(), params.c_str());
    }
    int changePassword() {
        const std::string u = url();
        return fn<FiveFn>("do_storedvalue_changepasswd")("cashier", "ref", kInst, kMerch, u.c_str());
    }
    std::size_t count(const std::string& code4) { return pad().framesWith(code4).size(); }

    char card[64] = {};
    char code[8] = {};
    int codeLen = 0;
    char voidCard[24] = {};
};

TEST_F(Prepaid, CardInSignsInReadsTheCardAndTheSaleCompletesIt) {
    ASSERT_EQ(cardIn(), 1);
    EXPECT_STREQ(card, kCard);  // the caller gets the clear number
    EXPECT_EQ(fe().requests("4005").size(), 1u);
    EXPECT_EQ(ter("SignInDate"), today());
    EXPECT_EQ(ter("tpktak_8").size(), 48u);
    EXPECT_EQ(count("1005"), 1u);  // a magnetic read on a terminal of type 0005

    fe().reply("3004", [](const Json::Value& m) {
        Json::Value v = pospt::FrontEnd::defaultReply("3004", m);
        v["PromptMessage"] = "积分已到账";
        return v;
    });
    ASSERT_EQ(sale(), 1);
    EXPECT_EQ(codeLen, 3);
    std::string message;
    EXPECT_EQ(payError(&message), 2);
    EXPECT_EQ(message, "积分已到账");
    const auto rq = isoRequests("4006");
    ASSERT_EQ(rq.size(), 1u);
    ASSERT_TRUE(rq[0].ok);
    EXPECT_EQ(rq[0].messageType, "0200");
    EXPECT_EQ(rq[0].processingCode, "000000");
    EXPECT_EQ(rq[0].cardNo, kCard);
    EXPECT_EQ(rq[0].amount, "000000001234");
    EXPECT_EQ(rq[0].lengths.at(35), 37);  // the 37-digit track 2 in 19 bytes
    EXPECT_EQ(rq[0].fields.at(35).size(), 19u);
    EXPECT_EQ(rq[0].field62, "{\"k\":1}");
    EXPECT_TRUE(rq[0].has(52));
    // The request's MAC is the terminal's over L P A T2L T2 TID.
    const std::string macText = std::string("19") + kCard + "000000001234" + "37" + "622202123456789012" + "12345678";
    const sim::Bytes mac = pad().expectedMac(sim::Bytes(macText.begin(), macText.end()));
    EXPECT_EQ(rq[0].fields.at(64), std::string(mac.begin(), mac.end()));
    EXPECT_EQ(fe().requests("3004").size(), 1u);
    ASSERT_EQ(fe().requests("3001").size(), 1u);
    EXPECT_EQ(sim::printStateOf(fe().requests("3001")[0].packet), "0000");
    EXPECT_EQ(fe().requests("3001")[0].packet.size(), 150u);

    // The cache went with the sale.
    EXPECT_EQ(sale(), -1);
    EXPECT_EQ(fe().requests("4006").size(), 1u);
    // Neither the card number nor its track reached the event log.
    const std::string log = logText();
    EXPECT_EQ(log.find(kCard), std::string::npos);
    EXPECT_EQ(log.find("6222021234567890123D"), std::string::npos);
}

TEST_F(Prepaid, TodaysKeysGoToTheTerminalAndSixteenByteKeysUseTheEncryptedCommands) {
    keysOfToday();
    ASSERT_EQ(cardIn(2), 1);  // keys only: no card read
    EXPECT_TRUE(fe().requests("4005").empty());
    EXPECT_EQ(count("1003"), 1u);
    EXPECT_EQ(count("1005"), 0u);
    EXPECT_EQ(fn<int (*)()>("DeleteStoredvalueVal")(), 0);
    EXPECT_EQ(fn<int (*)()>("DeleteStoredvalueVal")(), 0);

    setTer("tpktak_8", "");
    keysOfToday("tpktak_16", 96);
    pad().clear();
    ASSERT_EQ(cardIn(), 1);
    EXPECT_EQ(count("1103"), 1u);
    ASSERT_EQ(sale(), 1);
    EXPECT_EQ(count("1117"), 1u);  // PIN under the encrypted command
    EXPECT_EQ(count("1119"), 2u);  // request and reply MAC
    EXPECT_EQ(count("1007"), 0u);
    EXPECT_EQ(count("1009"), 0u);
}

TEST_F(Prepaid, CardInAmountsAndCancel) {
    keysOfToday();
    const struct {
        C amount;
        int result;
    } cases[] = {{"-1", -5}, {"1000000000000", -5}, {"999999999999", 1}, {"4294967296", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        EXPECT_EQ(cardIn(2, 0, c.amount), c.result);
        if (c.result == -5) {
            std::string message;
            EXPECT_EQ(payError(&message), -2);
            EXPECT_EQ(message, "T01 传入金额有误");
        }
    }
    // A sale of 2^32 fen is refused before any message is built.
    fe().clear();
    ASSERT_EQ(cardIn(1, 0), 1);
    EXPECT_EQ(sale(Params("4294967296")), -5);
    EXPECT_TRUE(fe().requests("4006").empty());
    EXPECT_EQ(payError(), -1);

    // Cancelled on the terminal: one try, nothing cached.
    pad().clear();
    sim::TerminalScript cancel;
    cancel.status = "01";
    pad().script("1005", cancel);
    EXPECT_EQ(cardIn(), -6);
    EXPECT_EQ(count("1005"), 1u);
    EXPECT_EQ(sale(), -1);
}

TEST_F(Prepaid, TypedCardKindTenAndRefusals) {
    keysOfToday();
    ASSERT_EQ(cardIn(1, 10), 1);
    EXPECT_EQ(count("1005"), 0u);
    std::strcpy(card, "622202123456789012");
    ASSERT_EQ(sale(Params("500", "108", "0011")), 1);
    auto rq = isoRequests("4006");
    ASSERT_EQ(rq.size(), 1u);
    EXPECT_EQ(rq[0].processingCode, "010000");
    EXPECT_EQ(rq[0].fields.at(60), "0");
    EXPECT_EQ(rq[0].lengths.at(35), 38);  // the typed card's track tail
    EXPECT_FALSE(rq[0].has(36));
    const std::string macText = std::string("18") + "622202123456789012" + "000000000500" + "12345678";
    const sim::Bytes mac = pad().expectedMac(sim::Bytes(macText.begin(), macText.end()));
    EXPECT_EQ(rq[0].fields.at(64), std::string(mac.begin(), mac.end()));

    // Refused with "A0" or "93": both sign-ins forgotten, the code and its length handed out.
    for (const char* answer : {"A0", "93"}) {
        SCOPED_TRACE(answer);
        keysOfToday();
        fe().clear();
        ASSERT_EQ(cardIn(1, 0), 1);
        sim::PrepaidReplySpec refused;
        refused.answer = answer;
        prepaid("4006", refused);
        EXPECT_EQ(sale(), -5);
        EXPECT_EQ(codeLen, 3);
        EXPECT_EQ(ter("SignInDate"), "");
        EXPECT_EQ(ter("tpktak_8"), "");
        EXPECT_EQ(payError(), -1);
    }

    // A reply whose body is not hexadecimal.
    keysOfToday();
    ASSERT_EQ(cardIn(1, 0), 1);
    fe().reply("4006", [](const Json::Value& m) {
        Json::Value v = sim::replyPrepaid(m);
        v["TransDataRsp"] = "0G" + v["TransDataRsp"].asString();
        return v;
    });
    EXPECT_EQ(sale(), -5);
    std::string message;
    EXPECT_EQ(payError(&message), -1);
    EXPECT_EQ(message, "消费,交易前置数据转换错误,交易结果未知,请核实订单状态");
    // Its order is held: the next sale of it is refused once, before anything is sent.
    ASSERT_EQ(cardIn(1, 0), 1);
    const std::size_t sent = fe().requests("4006").size();
    EXPECT_EQ(sale(), -5);
    EXPECT_EQ(payError(&message), -1);
    EXPECT_EQ(message, "T15 该订单上笔交易结果未知,请核实订单状态后再交易");
    EXPECT_EQ(fe().requests("4006").size(), sent);

    // A 14-character merchant number sends no print state, and a reply without
    // RetCode passes: the sale still counts.
    fe().clear();
    ASSERT_EQ(cardIn(1, 0), 1);
    fe().reply("4006", [](const Json::Value& m) {
        Json::Value v = sim::replyPrepaid(m);
        v.removeMember("RetCode");
        return v;
    });
    EXPECT_EQ(sale(Params("1234", "0", "0021", "89844015399000")), 1);
    EXPECT_TRUE(fe().requests("3001").empty());
    // The terminal store that holds the keys is the owner's alone.
    EXPECT_EQ(fs::status(storePath()).permissions() & (fs::perms::group_all | fs::perms::others_all),
              fs::perms::none);
}

TEST_F(Prepaid, TheFrontEndsEchoesAreChecked) {
    keysOfToday();
    const auto spoil = [](const char* member, const char* value) {
        return [member, value](const Json::Value& m) {
            Json::Value v = sim::replyPrepaid(m);
            if (std::string(member) == "SerialNo")
                v["AppHead"]["SerialNo"] = value;
            else
                v[member] = value;
            return v;
        };
    };
    const struct {
        const char* what;
        std::function<Json::Value(const Json::Value&)> reply;
        const char* text;
    } cases[] = {
        {"serial number", spoil("SerialNo", "999999"), "消费,前置返回流水错误"},
        {"institution", spoil("CYInstNo", "11111111"), "消费,前置返回机构号错误"},
        {"merchant", spoil("CYMerchNo", "898440153990002"), "前置返回商户号错误"},
        {"refused", spoil("RetCode", "05"), "消费异常：错误码05--交易成功"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(cardIn(1, 0), 1);
        fe().reply("4006", c.reply);
        EXPECT_EQ(sale(), -5);
        std::string message;
        EXPECT_EQ(payError(&message), -1);
        EXPECT_EQ(message, c.text);
    }
    fe().replyText("4006", "not json");
    ASSERT_EQ(cardIn(1, 0), 1);
    EXPECT_EQ(sale(), -5);
    std::string message;
    payError(&message);
    EXPECT_EQ(message, "消费,前置返回数据格式错误,交易结果未知,请核实订单状态");
}

TEST_F(Prepaid, TheDeviceTypeChoosesTheChipRead) {
    keysOfToday();
    const struct {
        C type, version, command;
    } cases[] = {{"0019", "0102", "1405"}, {"0018", "0102", "1005"}, {"2003", "0008", "1005"},
                 {"2003", "0009", "1405"}, {"2013", "0001", "1405"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type + std::string("/") + c.version);
        sim::TestIdentity id;
        id.long1304 = true;
        id.type = c.type;
        id.version = c.version;
        pad().setIdentity(id);
        pad().clear();
        EXPECT_EQ(cardIn(), 1);
        EXPECT_EQ(count(c.command), 1u);
    }
}

TEST_F(Prepaid, VoidFindsTheTerminalItself) {
    keysOfToday();
    ASSERT_EQ(cardIn(0, 4), 1);
    ASSERT_EQ(voidSale(), 1);
    EXPECT_EQ(std::string(voidCard), kCard);
    const auto rq = isoRequests("4009");
    ASSERT_EQ(rq.size(), 1u);
    EXPECT_EQ(rq[0].processingCode, "200000");
    EXPECT_EQ(rq[0].field62, "REF000");
    EXPECT_EQ(payError(), 0);
    // The void ends with the sale's end text (the store keeps UTF-8).
    EXPECT_NE(logText().find(platform::GbkToUtf8("商户储值卡交易结束").text), std::string::npos);
    EXPECT_EQ(logText().find(platform::GbkToUtf8("撤销交易结束").text), std::string::npos);

    // A reply MAC that does not match is a failed void.
    ASSERT_EQ(cardIn(0, 12), 1);
    sim::PrepaidReplySpec spoilt;
    spoilt.spoilMac = true;
    prepaid("4009", spoilt);
    EXPECT_EQ(voidSale(), -5);
    EXPECT_EQ(isoRequests("4009").back().processingCode, "220000");
    EXPECT_EQ(ter("tpktak_8"), "");
}

TEST_F(Prepaid, BalanceFollowsTheSignInDate) {
    // Today with keys: stored in the terminal, no sign-in.
    keysOfToday();
    EXPECT_EQ(balance(), 1);
    EXPECT_TRUE(fe().requests("4005").empty());
    EXPECT_EQ(count("1003"), 1u);
    const auto rq = isoRequests("4008");
    ASSERT_EQ(rq.size(), 1u);
    EXPECT_EQ(rq[0].processingCode, "920000");
    EXPECT_FALSE(rq[0].has(4));

    // Yesterday without keys: a sign-in, and the symbol says one was due.
    fe().clear();
    setTer("SignInDate", "20000101");
    setTer("tpktak_8", "");
    EXPECT_EQ(balance(), 1);
    EXPECT_EQ(fe().requests("4005").size(), 1u);
    EXPECT_EQ(ter("SignInDate"), today());
    EXPECT_EQ(ter("SignInSymbol"), "1");

    // "0" would end the call at once, but the pre-flight check stamps today
    // before the decision reads the date: the query goes on.
    pad().clear();
    fe().clear();
    setTer("SignInDate", "0");
    EXPECT_EQ(balance(), 1);
    EXPECT_EQ(count("1005"), 1u);
    EXPECT_EQ(ter("SignInDate"), today());

    // A good answer with a bad MAC: refused, and the keys go.
    keysOfToday();
    sim::PrepaidReplySpec spoilt;
    spoilt.spoilMac = true;
    prepaid("4008", spoilt);
    EXPECT_EQ(balance(), -5);
    EXPECT_EQ(ter("tpktak_8"), "");

    // The holder cancels the first swipe: one try.
    keysOfToday();
    pad().clear();
    sim::TerminalScript cancel;
    cancel.status = "01";
    pad().script("1005", cancel);
    EXPECT_EQ(balance(), -3);
    EXPECT_EQ(count("1005"), 1u);

    // A refused key storage closes and reports like the other failures.
    keysOfToday();
    sim::TerminalScript refuse;
    refuse.status = "01";
    pad().script("1003", refuse);
    EXPECT_EQ(balance(), -1);
    EXPECT_EQ(ter("tpktak_8"), "");
    EXPECT_EQ(payError(), -1);
}

TEST_F(Prepaid, PasswordChange) {
    // Two different new PINs: no request.
    pad().queuePins({"111111", "222222", "333333"});
    EXPECT_EQ(changePassword(), -2);
    EXPECT_TRUE(fe().requests("4007").empty());
    std::string message, code;
    EXPECT_EQ(payError(&message, &code), -1);
    EXPECT_EQ(code, "XXXX");

    pad().queuePins({"111111", "222222", "222222"});
    EXPECT_EQ(changePassword(), 1);
    const auto rq = isoRequests("4007");
    ASSERT_EQ(rq.size(), 1u);
    EXPECT_EQ(rq[0].processingCode, "960000");
    EXPECT_EQ(rq[0].fields.at(52).size(), 8u);  // old PIN
    EXPECT_EQ(rq[0].field62.size(), 8u);        // new PIN
    EXPECT_NE(rq[0].fields.at(52), rq[0].field62);
    EXPECT_EQ(fe().requests("4007")[0].message["UserName"].asString(), "cashier");

    // Its RetCode is judged, and a MAC when the front end sends one.
    fe().reply("4007", [](const Json::Value& m) {
        Json::Value v = sim::replyPrepaid(m);
        v["RetCode"] = "12";
        return v;
    });
    EXPECT_EQ(changePassword(), -3);
    EXPECT_EQ(payError(nullptr, &code), -1);
    EXPECT_EQ(code, "AAAA");
    sim::PrepaidReplySpec spoilt;
    spoilt.spoilMac = true;
    prepaid("4007", spoilt);
    EXPECT_EQ(changePassword(), -3);
    sim::PrepaidReplySpec noMac;
    noMac.noMac = true;
    prepaid("4007", noMac);
    EXPECT_EQ(changePassword(), 1);
}

}  // namespace

}  // namespace prepaidt
