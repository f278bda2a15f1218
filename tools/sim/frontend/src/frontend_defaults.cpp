#include "sim/frontend_defaults.h"

#include "sim/payee_book.h"
#include "sim/payout_orders.h"
#include "sim/payout_batches.h"

#include "sim/agreement_replies.h"
#include "sim/terminal_login_replies.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <ctime>

#include "sim/frontend_cipher.h"
#include "sim/passthrough_replies.h"
#include "sim/payee_book.h"
#include "sim/prepaid_replies.h"

namespace sim {

Json::Value echoReply(const Json::Value& message, const std::string& retCode, const std::string& retMessage) {
    Json::Value v(Json::objectValue);
    if (message["AppHead"].isObject()) v["AppHead"] = message["AppHead"];
    for (const char* key : {"CYInstNo", "CYMerchNo", "CYTermNo", "CYOrderNo"}) {
        if (message[key].isString()) v[key] = message[key];
    }
    v["RetCode"] = retCode;
    v["RetMessage"] = retMessage;
    return v;
}

namespace {

// ---- small text helpers ------------------------------------------------------

std::string text(const Json::Value& v) {
    return v.isString() ? v.asString() : std::string();
}

// Left-aligned in a field of that width, cut when longer.
std::string fit(const std::string& s, std::size_t width, char pad = ' ') {
    std::string r = s.substr(0, width);
    r.resize(width, pad);
    return r;
}

// Right-aligned, padded on the left (order numbers, amounts).
std::string rightFit(const std::string& s, std::size_t width, char pad = '0') {
    if (s.size() >= width) return s.substr(s.size() - width);
    return std::string(width - s.size(), pad) + s;
}

std::string slice(const std::string& s, std::size_t off, std::size_t len) {
    return off < s.size() ? s.substr(off, len) : std::string();
}

std::tm localNow() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
}

std::string formatNow(const char* format) {
    const std::tm tm = localNow();
    char buf[32];
    std::strftime(buf, sizeof buf, format, &tm);
    return buf;
}

// Order numbers the simulated front end hands out: 18 digits, unique in a run.
std::string nextOrderNo() {
    static std::atomic<unsigned> counter{0};
    char tail[8];
    std::snprintf(tail, sizeof tail, "%04u", ++counter % 10000);
    return formatNow("%Y%m%d%H%M%S") + tail;
}

// The leading digits of a track 2 text: the card number.
std::string cardFromTrack(const std::string& packet, std::size_t off) {
    // The terminal link hands track 2 over with its two length digits in front;
    // a hand-made request may leave them out.
    if (off + 2 < packet.size() && std::isdigit(static_cast<unsigned char>(packet[off])) &&
        std::isdigit(static_cast<unsigned char>(packet[off + 1]))) {
        const std::size_t n = static_cast<std::size_t>((packet[off] - '0') * 10 + (packet[off + 1] - '0'));
        if (n >= 2 && n <= 40 && packet.substr(off + 2, n).find('=') != std::string::npos) off += 2;
    }
    std::string card;
    for (std::size_t i = off; i < packet.size() && card.size() < 19; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(packet[i]))) break;
        card.push_back(packet[i]);
    }
    return card;
}

std::string tripleDesHex(const std::string& keyHex, const std::string& dataHex, bool encrypt) {
    const auto key = cipher::fromHex(keyHex);
    const auto data = cipher::fromHex(dataHex);
    if (!key || !data) return {};
    const auto r = cipher::tripleDesEcb(*key, *data, encrypt);
    return r ? cipher::toHex(*r) : std::string();
}

// ---- common reply forms ----------------------------------------------------------

Json::Value plainOk(const Json::Value& m) {
    return echoReply(m, "00", "交易成功");
}

// Success in the form "<code>_00" that some of the client's requests expect.
Json::Value coded(const Json::Value& m) {
    return echoReply(m, text(m["AppHead"]["TransType"]) + "_00", "交易成功");
}

// The part of a card-road request packet behind "TransDataReq".
std::string requestPacket(const Json::Value& m) {
    const auto bytes = cipher::fromHex(text(m["TransDataReq"]));
    return bytes ? *bytes : std::string();
}

Json::Value cardReply(const Json::Value& m, const std::string& packet) {
    Json::Value v = plainOk(m);
    v["TransDataRsp"] = cipher::toHex(packet);
    return v;
}

// ---- subsystem 1 and 2: client requests ------------------------------------------

Json::Value reply1010(const Json::Value& m) {
    Json::Value v = coded(m);
    v["Merch"] = DemoAccount::kMerchNo;
    return v;
}

Json::Value reply1013(const Json::Value& m) {
    Json::Value v = coded(m);
    v["limitAmout"] = "50000.00";
    return v;
}

// Cities of a province (Type 1) or branches of a bank in a city (Type 2).
Json::Value reply7012(const Json::Value& m) {
    Json::Value v = echoReply(m, "7012_00", "交易成功");
    const bool branches = text(m["TransData"]["Type"]) == "2";
    const char* names[] = {branches ? "测试银行第一支行" : "测试市",
                           branches ? "测试银行第二支行" : "样例市"};
    v["ThisBatchTotal"] = "2";
    for (int i = 0; i < 2; ++i) {
        Json::Value row(Json::objectValue);
        row[branches ? "bankId" : "cityId"] = (branches ? "10" : "20") + std::to_string(i + 1);
        row["bankName"] = names[i];
        v["bankData" + std::to_string(i)] = row;
    }
    return v;
}

Json::Value reply7014(const Json::Value& m) {
    Json::Value v = echoReply(m, "7014_00", "交易成功");
    Json::Value u(Json::objectValue);
    u["FeePayFlag"] = "1";
    u["MerbailBank"] = "测试银行";
    u["PayBankAcc"] = "6222000000000000001";
    v["userData"] = u;
    return v;
}

Json::Value reply7019(const Json::Value& m) {
    Json::Value v = plainOk(m);
    v["IsLimit"] = "1";  // anything but "0": this workstation may be used here
    return v;
}

Json::Value reply7021(const Json::Value& m) {
    Json::Value v = plainOk(m);
    v["Num"] = "0";
    v["ThisBatchTotal"] = "0";
    return v;
}

Json::Value reply7023(const Json::Value& m) {
    Json::Value v = plainOk(m);
    v["Content"] = "测试通知内容";
    return v;
}

Json::Value reply7025(const Json::Value& m) {
    Json::Value v = coded(m);
    v["PayCanal"] = "6;9;7;16;17;";  // bank card, cash, member card, WeChat, Alipay
    return v;
}

// A rights check of one function (Id set) or the permission list (Id empty).
Json::Value reply7026(const Json::Value& m) {
    Json::Value v = coded(m);
    if (!text(m["UserData"]["Id"]).empty()) {
        v["Auth"] = "true";
        return v;
    }
    v["Auth"] = "";  // a function that is not named is permitted
    // The demo's function tree: two groups and their cashier functions.
    static const struct {
        const char* id;
        const char* number;
        const char* value;
        const char* father;
    } kTree[] = {
        {"1", "1", "收银前台", "0"},  {"8", "2", "收银后台", "0"},       {"2", "1", "柜台收银", "1"},
        {"3", "2", "快速收银", "1"},  {"5", "3", "银行卡交易查询", "1"}, {"6", "4", "现金交易查询", "1"},
        {"11", "1", "收银报表", "8"}, {"13", "2", "订单管理", "8"},
    };
    Json::Value tree(Json::arrayValue);
    for (const auto& e : kTree) {
        Json::Value entry(Json::objectValue);
        entry["id"] = e.id;
        entry["menu"] = "0";
        entry["number"] = e.number;
        entry["value"] = e.value;
        entry["father"] = e.father;
        entry["fatherValue"] = std::string(e.father) == "1"   ? "收银前台"
                               : std::string(e.father) == "8" ? "收银后台"
                                                              : "";
        tree.append(entry);
    }
    v["position"] = tree;
    return v;
}

Json::Value reply8880(const Json::Value& m) {
    Json::Value v = plainOk(m);
    v["AppHead"]["DataTime"] = formatNow("%Y-%m-%d %H:%M:%S");
    return v;
}

// Goods in batches. The client reads GoodsList0 to GoodsList<min(N, 20)> from the
// first answer and numbers later rows on from there, so row i is served under
// the name GoodsList<i>, rows 0 to N in all.
Json::Value reply0001(const Json::Value& m) {
    Json::Value v = plainOk(m);
    const int total = DemoAccount::kGoodsTotal;
    const int done = std::atoi(text(m["GoodsData"]["HasDownloadNum"]).c_str());
    const int first = done == 0 ? 0 : done + 1;
    const int last = std::min(total, done + 20);
    v["TotalNum"] = std::to_string(total);
    for (int i = first; i <= last; ++i) {
        Json::Value g(Json::objectValue);
        const std::string n = std::to_string(i + 1);
        g["CYMerchNo"] = text(m["TransData"]["CYMerchNo"]);
        g["KindsNo"] = "01";
        g["KindsName"] = "测试类";
        g["GoodsID"] = "SIM" + rightFit(n, 5);
        g["GoodsName"] = "测试商品" + n;
        g["Price"] = std::to_string((i + 1) * 100);  // in fen, as the store keeps it: goods n costs n yuan
        g["StoreStauts"] = "1";
        g["StoreNum"] = "100";
        g["ShelfFlag"] = "1";
        g["GoodsIntro"] = "测试商品";
        g["PhotoPath"] = "";
        g["PhotoName1"] = "";
        g["PhotoIntro1 "] = "";
        v["GoodsList" + std::to_string(i)] = g;
    }
    return v;
}

// ---- subsystem 9: binding, login, version ------------------------------------------

void addMerchant(Json::Value& v) {
    v["MerchName"] = DemoAccount::kMerchName;
    v["Role"] = DemoAccount::kRole;
    v["Telephone"] = DemoAccount::kTelephone;
    v["SendFlag"] = "0";
    v["MerIsMerchFee"] = "1";
}

void addNoUpdate(Json::Value& v) {
    v["VerStatus"] = "N00";  // no kind the client acts on
    v["NewSoftVer"] = "";
    v["NewDataVer"] = "";
    v["NewInstallMD5"] = "";
    v["NewSoftMD5"] = "";
    v["NewDataMD5"] = "";
    v["VerDownloadPath"] = "";
}

// The protected password of binding is the MD5 digest deciphered half by half
// under the master key; that of login the digest enciphered under the working
// key. Undo it and compare digests.
bool passwordMatches(const Json::Value& m, bool login) {
    const std::string sent = text(m["Password"]);
    if (sent.size() != 32) return false;
    const char* key = login ? DemoAccount::kLoginWorkingKey : DemoAccount::kLoginMasterKey;
    const std::string digest =
        tripleDesHex(key, sent.substr(0, 16), !login) + tripleDesHex(key, sent.substr(16), !login);
    return digest == cipher::md5Hex(DemoAccount::kPassword);
}

Json::Value wrongPassword(const Json::Value& m) {
    return echoReply(m, "01", "密码错误,请重新输入");
}

// Binding hands out the client id and the login working key, encrypted half by
// half under the master key, with its check value.
Json::Value reply8000(const Json::Value& m) {
    if (!passwordMatches(m, false)) return wrongPassword(m);
    Json::Value v = echoReply(m, "00", "绑定成功");
    const std::string wk = DemoAccount::kLoginWorkingKey;
    v["CYClientID"] = DemoAccount::kClientId;
    v["TMK"] = tripleDesHex(DemoAccount::kLoginMasterKey, wk.substr(0, 16), true) +
               tripleDesHex(DemoAccount::kLoginMasterKey, wk.substr(16, 16), true);
    v["TMKCheck"] = tripleDesHex(wk, "0000000000000000", true);
    addMerchant(v);
    return v;
}

Json::Value reply8011(const Json::Value& m) {
    if (!passwordMatches(m, true)) return wrongPassword(m);
    Json::Value v = echoReply(m, "00", "登录成功");
    addMerchant(v);
    addNoUpdate(v);
    v["MerPreGenerate"] = "1";
    v["MerPreUsed"] = "0";
    return v;
}

Json::Value reply9999(const Json::Value& m) {
    Json::Value v = plainOk(m);
    addNoUpdate(v);
    return v;
}

// Binding the phone for password protection: "7028_02" when the code is wrong.
Json::Value reply7028(const Json::Value& m) {
    if (text(m["Random"]) != DemoAccount::kPhoneCode) return echoReply(m, "7028_02", "验证码错误");
    return coded(m);
}

Json::Value reply7024(const Json::Value& m) {
    Json::Value v = plainOk(m);
    v["Num"] = "0";
    return v;
}

// Diagnostic upload: SendFlag 0 tells the client that no more rows are wanted.
Json::Value reply2022(const Json::Value& m) {
    Json::Value v = plainOk(m);
    v["SendFlag"] = "0";
    return v;
}

// The financing portal's login ticket in "Resons".
Json::Value reply0002(const Json::Value& m) {
    Json::Value v = coded(m);
    v["Resons"] = "FIN" + text(m["UserData"]["MerchNo"]);
    return v;
}

// The phone of the operator's branded card (a service without a message head).
Json::Value replyCardPhone(const Json::Value& m) {
    Json::Value v(Json::objectValue);
    v["hm_id"] = text(m["hm_id"]);
    v["operator_id"] = text(m["operator_id"]);
    v["phone"] = "13800000000";
    return v;
}

// A front-end order for a payment, with the system-parameter text that the
// card sale takes: merchant, order, amount, type 1 (sale) and the rest.
Json::Value reply1001(const Json::Value& m) {
    Json::Value v = plainOk(m);
    const std::string orderNo = nextOrderNo();
    const Json::Value& td = m["TransData"];
    std::string merch = text(td["CYMerchNo"]);
    if (merch.empty() || merch.find('|') != std::string::npos) merch = DemoAccount::kMerchNo;
    // The order's total in fen; digits only, so that it cannot break the text.
    std::string amount = text(m["GoodsData"]["TotalPrice"]);
    if (amount.empty() || amount.find_first_not_of("0123456789") != std::string::npos) amount = "0";
    // An order of an outside cashier names itself inside TransData; the
    // front end echoes those names at the top.
    for (const char* key : {"CYInstNo", "CYMerchNo", "OutOrderNo"})
        if (!v.isMember(key) && td[key].isString()) v[key] = td[key];
    v["CYOrderNo"] = orderNo;
    v["PrintData"] = merch + "|" + orderNo + "|" + amount + "|1|127.0.0.1|9080|http://127.0.0.1/|" +
                     DemoAccount::kMerchName + "|305440157220105|03055800|0| |0021| | | | |0|0| | |00000000|";
    return v;
}

// ---- subsystems 6 and 8: the payment core ------------------------------------------

Json::Value reply3000(const Json::Value& m) {
    const std::string req = requestPacket(m);
    const std::string body = fit(slice(req, 84, 8), 8) + DemoAccount::kSignInKeyBlock;
    return cardReply(m, cardReplyPacket(req, "0011", "000", "签到成功", body));
}

struct CardFacts {
    std::string order, voided, amount, card;
};

std::string bankTail(const std::string& card) {
    return fit(card, 20) + "000" + formatNow("%H%M%S") + "000000" + fit("", 11) + fit("", 11);
}

std::string acquirerTail() {
    return fit("测试发卡行", 30) + fit("测试收单行", 30);
}

// The reply MAC over everything from offset 69, under the day's MAC key.
std::string withMac(const std::string& packet) {
    const auto key = cipher::fromHex(DemoAccount::kMacKey);
    const auto mac = cipher::desMac(*key, packet.substr(69));
    std::string full = packet + *mac;
    const std::string n = rightFit(std::to_string(full.size() - 4), 4);
    full.replace(0, 4, n);
    full.replace(4, 4, n);
    return full;
}

// Sale, void, balance query and print-state upload all travel as 3001; the
// inner packet's message code tells them apart.
Json::Value reply3001(const Json::Value& m) {
    const std::string req = requestPacket(m);
    const std::string code = slice(req, 32, 4);
    const std::string term = fit(slice(req, 84, 8), 8);
    const std::string time = formatNow("%m%d%H%M%S");
    const std::string trace = formatNow("%H%M%S");
    if (code == "0019" || code == "0024" || code == "0026" || code == "0028") {
        std::string body = term + slice(req, 92, 20) + slice(req, 112, 12);
        body += bankTail(cardFromTrack(req, 124)) + "123456" + time + fit("", 24) + term +
                fit(DemoAccount::kMerchNo, 15) + "123456" + fit("2912", 7) + "000000" + acquirerTail();
        const bool ic = code == "0026" || code == "0028";
        if (ic) body += "001000";
        const std::string rcode = ic ? (code == "0026" ? "0027" : "0029") : "0020";
        return cardReply(m, cardReplyPacket(req, rcode, "000", "交易成功", body));
    }
    if (code == "0022") {
        std::string body = term + slice(req, 92, 20) + slice(req, 112, 20) + slice(req, 132, 12);
        body += bankTail(cardFromTrack(req, 144)) + trace + "000001" + time + term +
                fit(DemoAccount::kMerchNo, 15) + "123456" + fit("2912", 7) + "000001" + acquirerTail();
        return cardReply(m, withMac(cardReplyPacket(req, "0023", "000", "撤销成功", body)));
    }
    if (code == "0016") {
        const std::string body = term + slice(req, 92, 20) + fit(cardFromTrack(req, 112), 20) + "000" +
                                 trace + "000000" + DemoAccount::kBalanceFen + trace + time;
        return cardReply(m, cardReplyPacket(req, "0017", "000", "查询成功", body));
    }
    // The dial-up registration and result upload: the terminal number the
    // front end books the transaction under, the order echoed, the outcome.
    if (code == "0101" || code == "0103") {
        const std::string merch = fit(text(m["CYMerchNo"]), 15);
        std::string order = text(m["CYOrderNo"]);
        order = order.size() >= 20 ? order.substr(0, 20) : std::string(20 - order.size(), '0') + order;
        const std::string body =
            merch + "66660001" + fit("", 23) + order + (code == "0101" ? "00000001" : "00000000");
        return cardReply(m, cardReplyPacket(req, code == "0101" ? "0102" : "0104", "000", "交易成功", body));
    }
    // The print-state upload ("0018") and the fully encrypted roads, whose
    // bodies only the terminal can read, get the status alone.
    const std::string rcode = code == "0112" || code == "0120" ? "0113"
                              : code == "0118"                 ? "0119"
                              : code == "0116"                 ? "0117"
                                               : rightFit(std::to_string(std::atoi(code.c_str()) + 1), 4);
    return cardReply(m, cardReplyPacket(req, rcode, "000", "交易成功", term + fit("", 15)));
}

// ---- the ISO 8583 sign-in inside the host envelope ----------------------------------

std::string bcdDigits(const std::string& digits) {
    std::string out;
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2)
        out.push_back(static_cast<char>(((digits[i] - '0') << 4) | ((digits[i + 1] - '0') & 0x0F)));
    return out;
}

std::string lllvar(const std::string& value) {
    const std::size_t n = value.size();
    return std::string(1, static_cast<char>(n / 100)) + static_cast<char>(((n / 10 % 10) << 4) | (n % 10)) +
           value;
}

// The request's trace number (field 11, three BCD bytes) when its envelope
// opens under the test key and fields 2 and 4 to 10 are absent, as in a 0800.
std::string requestTrace(const std::string& frame) {
    if (frame.size() < 51 + 8) return {};
    std::string enciphered = frame.substr(51);
    enciphered.resize(enciphered.size() / 8 * 8);
    const auto plain = cipher::desEcb(*cipher::fromHex(DemoAccount::kIsoEnvelopeKey), enciphered, false);
    if (!plain || plain->size() < 6 + 2 + 8 + 6) return {};
    const std::string iso = plain->substr(6);
    const auto bit = [&](int n) {
        return (static_cast<unsigned char>(iso[2 + (n - 1) / 8]) >> (7 - (n - 1) % 8)) & 1;
    };
    if (bit(1) || bit(2) || !bit(3) || !bit(11)) return {};
    for (int n = 4; n <= 10; ++n)
        if (bit(n)) return {};
    return iso.substr(2 + 8 + 3, 3);
}

// A 0810 with answer code 00, the working keys (62) and the batch (63), in the
// envelope frame: 2-byte length, 49-byte header, DES-enciphered body.
Json::Value reply4005(const Json::Value& m) {
    const auto frame = cipher::fromHex(text(m["TransDataReq"]));
    std::string trace = frame ? requestTrace(*frame) : std::string();
    if (trace.size() != 3) trace = bcdDigits("000001");
    const std::string term = fit(text(m["CYTermNo"]), 8);
    const std::string merch = fit(text(m["CYMerchNo"]), 15);

    std::string bitmap(8, '\0');
    for (int n : {3, 11, 39, 41, 42, 62, 63}) bitmap[(n - 1) / 8] |= static_cast<char>(0x80 >> ((n - 1) % 8));
    std::string iso = bcdDigits("0810") + bitmap + bcdDigits("960000") + trace + "00" + term + merch +
                      lllvar(*cipher::fromHex(DemoAccount::kIsoWorkingKeys)) + lllvar(DemoAccount::kBatchNo);
    const std::string body = std::string("\x60\x22\x00\x80\x00\x00", 6) + iso;
    std::string padded = body;
    padded.resize((padded.size() + 7) / 8 * 8, '\0');
    const std::string enciphered =
        *cipher::desEcb(*cipher::fromHex(DemoAccount::kIsoEnvelopeKey), padded, true);

    char traceText[8];
    std::snprintf(traceText, sizeof traceText, "%02X%02X%02X", static_cast<unsigned char>(trace[0]),
                  static_cast<unsigned char>(trace[1]), static_cast<unsigned char>(trace[2]));
    char bodyLen[8];
    std::snprintf(bodyLen, sizeof bodyLen, "%03zu", body.size() % 1000);
    std::string header = std::string("\x60\x00\x80\x00\x00", 5) + "441133" + term + "0810" + traceText +
                         term + std::string(7, '\0') + bodyLen + "00";
    std::string out = header + enciphered;
    out.insert(0, std::string{static_cast<char>(out.size() >> 8), static_cast<char>(out.size() & 0xFF)});
    Json::Value v = plainOk(m);
    v["TransDataRsp"] = cipher::toHex(out);
    return v;
}

// Order-state notification (card and prepaid forms).
Json::Value replyNotify(const Json::Value& m) {
    return plainOk(m);
}

std::string trimmed(const std::string& s) {
    const auto b = s.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// The inner reply packet of an answered sale of that order number, or empty.
std::string findSale(const std::vector<RecordedRequest>& earlier, const std::string& orderNo) {
    for (auto it = earlier.rbegin(); it != earlier.rend(); ++it) {
        if (it->transType != "3001" || it->replyJson.empty()) continue;
        const auto req = parseJson(it->message());
        const auto rsp = parseJson(it->replyJson);
        if (!req || !rsp || text((*req)["CYOrderNo"]) != orderNo) continue;
        const auto packet = cipher::fromHex(text((*rsp)["TransDataRsp"]));
        if (!packet || packet->size() < 308) continue;
        const std::string code = packet->substr(32, 4);
        if ((code == "0020" || code == "0027" || code == "0029") && packet->substr(50, 3) == "000")
            return *packet;
    }
    return {};
}

// Reprint: the voucher data of the sale of that order number, taken from the
// sale's own answer.
Json::Value reply1002(const Json::Value& m, const std::vector<RecordedRequest>& earlier) {
    std::string order = text(m["CYOrderNo"]);
    std::string sale = findSale(earlier, order);
    // An outside cashier asks by its own order number: the order made for it.
    if (sale.empty() && !text(m["OutOrderNo"]).empty()) {
        for (auto it = earlier.rbegin(); it != earlier.rend() && sale.empty(); ++it) {
            const auto req = parseJson(it->message());
            const auto rsp = parseJson(it->replyJson);
            if (it->transType != "1001" || !req || !rsp) continue;
            if (text((*req)["TransData"]["OutOrderNo"]) != text(m["OutOrderNo"])) continue;
            order = text((*rsp)["CYOrderNo"]);
            sale = findSale(earlier, order);
        }
    }
    if (sale.empty()) return echoReply(m, "25", "原始交易找不到");
    Json::Value v = plainOk(m);
    Json::Value cup(Json::objectValue);
    cup["CUPAmount"] = sale.substr(97, 12);
    cup["CUPVoidOrderNo"] = "";
    cup["CUPCardNo"] = trimmed(sale.substr(109, 20));
    cup["CUPUserName"] = trimmed(sale.substr(182, 24));
    cup["CUPAuth"] = sale.substr(229, 6);
    cup["CUPIssueInst"] = trimmed(sale.substr(248, 30));
    cup["CUPRecvInst"] = trimmed(sale.substr(278, 30));
    cup["CUPCardExpDate"] = trimmed(sale.substr(235, 7));
    cup["CUPTermSerial"] = sale.substr(166, 6);
    cup["CUPVoidTermSerial"] = "";
    cup["CUPTime"] = sale.substr(172, 10);
    cup["CUPRefNo"] = sale.substr(132, 12);
    cup["CUPMerchNo"] = sale.substr(214, 15);
    cup["CUPTermNo"] = sale.substr(206, 8);
    cup["CUPRetCode"] = "00";
    cup["CUPBatchNo"] = "000001";
    v["CUPData"] = cup;
    v["CYOrderNo"] = order;
    Json::Value td(Json::objectValue);
    td["OrderDate"] = formatNow("%Y-%m-%d");
    td["OrderTime"] = formatNow("%H:%M:%S");
    const std::string merch = text(m["CYMerchNo"]);
    td["CYMerchNo"] = merch.size() == 15 ? merch : std::string(DemoAccount::kMerchNo);
    v["TransData"] = td;
    v["PrintData"] = td["CYMerchNo"].asString() + "|" + order + "|" +
                     std::to_string(std::atoll(sale.substr(97, 12).c_str())) +
                     "|2|127.0.0.1|9080|http://127.0.0.1/|" + DemoAccount::kMerchName +
                     "|305440157220105|03055800|0| |0021| | | | |0|0| | |00000000|";
    return v;
}

std::vector<DefaultReply> makeTable() {
    using R = const RecordedRequest&;
    using M = const Json::Value&;
    using E = const std::vector<RecordedRequest>&;
    return {
        // client foundations and local data
        {"1009", "user-action report", [](R, M m, E) { return plainOk(m); }},
        {"1010", "merchant number of a user", [](R, M m, E) { return reply1010(m); }},
        {"1013", "large-amount limit", [](R, M m, E) { return reply1013(m); }},
        {"7000", "account fits its head bank", [](R, M m, E) { return accountCheckReply(m); }},
        {"7001", "payee or payer record saved", [](R, M m, E) { return bookRecordReply(m); }},
        {"7007", "batch payout rows uploaded", [](R, M m, E) { return batchUploadReply(m, 1, 1, {}); }},
        {"7009", "payout orders accepted for payment", [](R, M m, E) { return payoutConfirmReply(m); }},
        {"7012", "cities or bank branches", [](R, M m, E) { return reply7012(m); }},
        {"7004", "payout orders (none)", [](R, M m, E) { return payoutPageReply(m, {}); }},
        {"7014", "merchant accounts", [](R, M m, E) { return reply7014(m); }},
        {"7018", "address report", [](R, M m, E) { return plainOk(m); }},
        {"7019", "login IP limit", [](R, M m, E) { return reply7019(m); }},
        {"7021", "notice list", [](R, M m, E) { return reply7021(m); }},
        {"7023", "notice content", [](R, M m, E) { return reply7023(m); }},
        {"7025", "pay channels", [](R, M m, E) { return reply7025(m); }},
        {"7026", "permissions and function rights", [](R, M m, E) { return reply7026(m); }},
        {"8880", "server time", [](R, M m, E) { return reply8880(m); }},
        {"0001", "goods batches", [](R, M m, E) { return reply0001(m); }},
        // shell: binding, login, version, orders
        {"8000", "terminal binding", [](R, M m, E) { return reply8000(m); }},
        {"8011", "login", [](R, M m, E) { return reply8011(m); }},
        {"9999", "version check", [](R, M m, E) { return reply9999(m); }},
        {"1001", "front-end order", [](R, M m, E) { return reply1001(m); }},
        {"1007", "exhibition cashier's order", [](R, M m, E) {
             Json::Value v = reply1001(m);
             v["RetCode"] = "1007_00";
             return v;
         }},
        {"7027", "send a phone verification code", [](R, M m, E) { return plainOk(m); }},
        {"7028", "bind the phone for password protection", [](R, M m, E) { return reply7028(m); }},
        {"memberInterface/getPhone", "card phone of the operator",
         [](R, M m, E) { return replyCardPhone(m); }},
        // main window
        {"7024", "unread message count", [](R, M m, E) { return reply7024(m); }},
        {"2022", "diagnostic rows upload", [](R, M m, E) { return reply2022(m); }},
        {"0002", "financing portal check", [](R, M m, E) { return reply0002(m); }},
        // payment core
        {"3000", "daily sign-in and working keys", [](R, M m, E) { return reply3000(m); }},
        {"3001", "card sale, void, balance, print state", [](R, M m, E) { return reply3001(m); }},
        {"4005", "ISO 8583 sign-in for the prepaid and offline roads",
         [](R, M m, E) { return reply4005(m); }},
        {"1002", "voucher reprint data of an earlier sale", [](R, M m, E e) { return reply1002(m, e); }, true},
        {"1004", "order-state notification", [](R, M m, E) { return replyNotify(m); }},
        {"3004", "prepaid order-state notification", [](R, M m, E) { return replyNotify(m); }},
        {"4001", "pass-through relay of the terminal's packet", [](R, M m, E) { return reply4001(m); }},
        {"3003", "T+0 settlement query", [](R, M m, E) { return reply3003(m); }},
        {"4004", "order information of a terminal (answered 4014)",
         [](R, M m, E) { return orderInfoReply(m, "ORDER|" + text(m["TransDataReq"]["Query"]) + "|"); }},
        {"4006", "prepaid-card sale, offline download and upload", [](R, M m, E) { return replyPrepaid(m); }},
        {"4007", "prepaid-card password change", [](R, M m, E) { return replyPrepaid(m); }},
        {"4008", "prepaid-card balance query", [](R, M m, E) { return replyPrepaid(m); }},
        {"4009", "prepaid-card void", [](R, M m, E) { return replyPrepaid(m); }},
        // payment form: QR agreements and the wallet's sale
        {"8013", "QR pay agreement accepted", [](R, M m, E) { return reply8013(m); }},
        {"8014", "agreement states (ContractData)", [](R, M m, E e) { return reply8014(m, e); }, true},
        {"1008", "wallet sale registered", [](R, M m, E) { return reply1008(m); }},
    };
}

}  // namespace

std::string cardReplyPacket(const std::string& request, const std::string& code, const std::string& status,
                            const std::string& statusText, const std::string& body) {
    std::string p =
        "0000"
        "0000";
    p += rightFit(slice(request, 8, 24), 24);  // the request's tick count, echoed
    p += fit(code, 4);
    p += formatNow("%Y%m%d%H%M%S");
    p += fit(status, 3);
    p += fit(statusText, 16);
    p += body;
    const std::string n = rightFit(std::to_string(p.size() - 4), 4);
    p.replace(0, 4, n);
    p.replace(4, 4, n);
    return p;
}

const std::vector<DefaultReply>& defaultReplies() {
    static const std::vector<DefaultReply> table = makeTable();
    return table;
}

const DefaultReply* findDefaultReply(const std::string& transType) {
    const auto& t = defaultReplies();
    const auto it =
        std::find_if(t.begin(), t.end(), [&](const DefaultReply& d) { return d.transType == transType; });
    return it == t.end() ? nullptr : &*it;
}

CardCheck checkCardRequest(const std::string& packet, const std::string& macKeyHex,
                           const std::string& pinKeyHex) {
    CardCheck c;
    if (packet.size() < 69 + 16) return c;
    const std::string code = packet.substr(32, 4);
    std::size_t track = 0;
    if (code == "0019" || code == "0024" || code == "0026" || code == "0028") track = 124;
    if (code == "0022") track = 144;
    if (!track) return c;
    c.found = true;
    const std::string body = packet.substr(69);
    const auto macKey = cipher::fromHex(macKeyHex);
    // The void's MAC leaves out the 12 bytes before it.
    const std::size_t covered = body.size() - 8 - (code == "0022" ? 12 : 0);
    const auto mac = macKey ? cipher::desMac(*macKey, body.substr(0, covered)) : std::nullopt;
    c.macOk = mac && *mac == body.substr(body.size() - 8);
    c.pan = cardFromTrack(packet, track);
    const auto pinKey = cipher::fromHex(pinKeyHex);
    const auto clear =
        pinKey ? cipher::desEcb(*pinKey, body.substr(body.size() - 16, 8), false) : std::nullopt;
    if (code == "0022" || !clear || c.pan.size() < 13) return c;  // the void's PIN block is not at the end
    const std::string digits12 = c.pan.substr(c.pan.size() - 13, 12);
    std::string field = *clear;
    for (std::size_t i = 0; i < 6; ++i)
        field[2 + i] =
            static_cast<char>(field[2 + i] ^ (((digits12[2 * i] - '0') << 4) | (digits12[2 * i + 1] - '0')));
    const std::size_t n = static_cast<unsigned char>(field[0]);
    if (n < 4 || n > 12) return c;
    std::string pin;
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char b = static_cast<unsigned char>(field[1 + i / 2]);
        const int d = i % 2 == 0 ? b >> 4 : b & 0x0F;
        if (d > 9) return c;
        pin.push_back(static_cast<char>('0' + d));
    }
    c.pin = pin;
    return c;
}

}  // namespace sim
