#include "sim/prepaid_replies.h"

#include <cstdio>
#include <vector>

#include "sim/frontend_cipher.h"
#include "sim/frontend_defaults.h"
#include "sim/terminal_mac.h"

namespace sim {

namespace {

enum class Kind { Fixed, LLBcd, LLLBcd, LLLBytes };
struct Row {
    int n;
    Kind kind;
    int bytes;  // fixed fields
};
// The fields the prepaid and offline messages use, as the payment core packs them.
constexpr Row kRows[] = {{2, Kind::LLBcd, 0},     {3, Kind::Fixed, 3},     {4, Kind::Fixed, 6},
                         {11, Kind::Fixed, 3},    {12, Kind::Fixed, 3},    {13, Kind::Fixed, 2},
                         {22, Kind::Fixed, 2},    {23, Kind::Fixed, 2},    {34, Kind::Fixed, 20},
                         {35, Kind::LLBcd, 0},    {36, Kind::LLLBcd, 0},   {37, Kind::Fixed, 12},
                         {39, Kind::Fixed, 2},    {41, Kind::Fixed, 8},    {42, Kind::Fixed, 15},
                         {47, Kind::LLLBytes, 0}, {52, Kind::Fixed, 8},    {54, Kind::LLLBytes, 0},
                         {55, Kind::LLLBytes, 0}, {60, Kind::LLLBcd, 0},   {62, Kind::LLLBytes, 0},
                         {63, Kind::LLLBytes, 0}, {64, Kind::Fixed, 8}};

const Row* rowOf(int n) {
    for (const Row& r : kRows)
        if (r.n == n) return &r;
    return nullptr;
}

int bcdValue(unsigned char b) {
    return (b >> 4) * 10 + (b & 15);
}

std::string text(const Json::Value& v) {
    return v.isString() ? v.asString() : std::string();
}

std::string hexOf(const std::string& bytes) {
    return cipher::toHex(bytes);
}

std::string bcd(const std::string& digits) {
    std::string out;
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        const int hi = digits[i] - '0', lo = i + 1 < digits.size() ? digits[i + 1] - '0' : 0;
        out.push_back(static_cast<char>((hi << 4) | (lo & 15)));
    }
    return out;
}

std::string envelopeKey() {
    return *cipher::fromHex(DemoAccount::kIsoEnvelopeKey);
}

// The MAC key the terminal takes from the sign-in's working keys.
std::vector<std::uint8_t> defaultMacKey() {
    const std::string keys = *cipher::fromHex(DemoAccount::kIsoWorkingKeys);
    return terminalMacKey(std::vector<std::uint8_t>(keys.begin(), keys.end()));
}

}  // namespace

PrepaidRequest openPrepaidRequest(const Json::Value& message) {
    PrepaidRequest r;
    const auto frame = cipher::fromHex(text(message["TransDataReq"]));
    if (!frame || frame->size() < 51 + 8) return r;
    r.header = frame->substr(0, 51);
    std::string enciphered = frame->substr(51);
    if (enciphered.size() % 8) return r;
    const auto plain = cipher::desEcb(envelopeKey(), enciphered, false);
    const std::size_t declared = static_cast<std::size_t>(std::atoi(frame->substr(46, 3).c_str()));
    if (!plain || declared < 6 + 10 || declared > plain->size()) return r;
    const std::string iso = plain->substr(6, declared - 6);
    r.messageType = hexOf(iso.substr(0, 2));
    const std::string bitmap = iso.substr(2, 8);
    std::size_t at = 10;
    for (int n = 2; n <= 64; ++n) {
        if (!((static_cast<unsigned char>(bitmap[(n - 1) / 8]) >> (7 - (n - 1) % 8)) & 1)) continue;
        const Row* row = rowOf(n);
        if (!row) return r;
        int length = 0;
        std::size_t bytes = 0;
        if (row->kind == Kind::Fixed) {
            bytes = static_cast<std::size_t>(row->bytes);
            length = row->bytes;
        } else if (row->kind == Kind::LLBcd) {
            if (at + 1 > iso.size()) return r;
            length = bcdValue(static_cast<unsigned char>(iso[at++]));
            bytes = static_cast<std::size_t>(length + 1) / 2;
        } else {
            if (at + 2 > iso.size()) return r;
            length = bcdValue(static_cast<unsigned char>(iso[at])) * 100 +
                     bcdValue(static_cast<unsigned char>(iso[at + 1]));
            at += 2;
            bytes = row->kind == Kind::LLLBcd ? static_cast<std::size_t>(length + 1) / 2
                                              : static_cast<std::size_t>(length);
        }
        if (at + bytes > iso.size()) return r;
        r.fields[n] = iso.substr(at, bytes);
        r.lengths[n] = length;
        at += bytes;
    }
    if (r.has(2)) r.cardNo = hexOf(r.fields[2]).substr(0, static_cast<std::size_t>(r.lengths[2]));
    if (r.has(3)) r.processingCode = hexOf(r.fields[3]);
    if (r.has(4)) r.amount = hexOf(r.fields[4]);
    if (r.has(41)) r.termNo = r.fields[41];
    if (r.has(42)) r.merchantNo = r.fields[42];
    if (r.has(62)) r.field62 = r.fields[62];
    if (r.has(55)) r.field55 = r.fields[55];
    r.ok = true;
    return r;
}

std::string offlineRecord(const std::string& id, int total, const std::string& merchantNo,
                          const std::string& termNo, const std::string& script) {
    char count[8], len[8];
    std::snprintf(count, sizeof count, "%06d", total);
    std::snprintf(len, sizeof len, "%04zu", script.size());
    std::string m = merchantNo.substr(0, 15), t = termNo.substr(0, 8);
    m.resize(15, ' ');
    t.resize(8, ' ');
    return id.substr(0, 15) + count + "0001" + "0002" + "0003" + m + t + len + script +
           "00112233445566778899AABBCCDDEEFF" + "FFEEDDCCBBAA99887766554433221100";
}

Json::Value replyPrepaid(const Json::Value& m, const PrepaidReplySpec& spec) {
    const PrepaidRequest rq = openPrepaidRequest(m);
    Json::Value v = echoReply(m, "00", "交易成功");
    if (!rq.ok) return v;  // nothing to answer inside: the head alone
    const bool download = rq.processingCode == "700000";
    const bool upload = rq.processingCode == "700001";
    const std::string term = text(m["CYTermNo"]).substr(0, 8);

    std::string macText;
    if (!download) macText = std::to_string(rq.cardNo.size()) + rq.cardNo + rq.amount;
    macText += "00" + term;

    std::map<int, std::string> out;
    for (int n : {2, 3, 4, 11, 41, 42})
        if (rq.has(n)) out[n] = rq.fields.at(n);
    out[12] = bcd("101010");
    out[13] = bcd("1227");
    out[37] = "REF000000001";
    std::string answer = spec.answer;
    answer.resize(2, ' ');
    out[39] = answer;
    if (!download && !upload && spec.field54) out[54] = *spec.field54;
    if (download)
        out[62] = spec.field62 ? *spec.field62 : offlineRecord("OFF000000000001", 1, rq.merchantNo, term, "SCRIPT");
    if (upload) out[55] = spec.field55 ? *spec.field55 : rq.field55.substr(0, 21);
    if (!spec.noMac) {
        std::vector<std::uint8_t> key = defaultMacKey();
        if (!spec.macKeyHex.empty()) {
            const std::string k = *cipher::fromHex(spec.macKeyHex);
            key.assign(k.begin(), k.end());
        }
        std::vector<std::uint8_t> mac = x99Mac(key, std::vector<std::uint8_t>(macText.begin(), macText.end()));
        if (spec.spoilMac) mac[0] ^= 0xFF;
        out[64] = std::string(mac.begin(), mac.end());
    }

    std::string bitmap(8, '\0');
    std::string body;
    for (const auto& [n, value] : out) {
        bitmap[(n - 1) / 8] = static_cast<char>(bitmap[(n - 1) / 8] | (0x80 >> ((n - 1) % 8)));
        const Row* row = rowOf(n);
        if (row->kind == Kind::LLBcd) {
            const int len = rq.lengths.count(n) ? rq.lengths.at(n) : static_cast<int>(value.size() * 2);
            body.push_back(static_cast<char>(((len / 10) << 4) | (len % 10)));
        } else if (row->kind != Kind::Fixed) {
            const std::size_t len = value.size();
            body.push_back(static_cast<char>(len / 100));
            body.push_back(static_cast<char>(((len / 10 % 10) << 4) | (len % 10)));
        }
        body += value;
    }
    const int type = std::atoi(rq.messageType.c_str()) + 10;
    char typeText[16];
    std::snprintf(typeText, sizeof typeText, "%04d", type);
    std::string iso = bcd(typeText) + bitmap + body;
    std::string plain = std::string("\x60\x22\x00\x80\x00\x00", 6) + iso;
    char plainLen[8];
    std::snprintf(plainLen, sizeof plainLen, "%03zu", plain.size() % 1000);
    plain.resize((plain.size() + 7) / 8 * 8, '\0');
    std::string t8 = term;
    t8.resize(8, ' ');
    std::string frame = std::string("\x60\x00\x80\x00\x00", 5) + "441133" + t8 + typeText + "000000" + t8 +
                        std::string(7, '\0') + plainLen + "00" + *cipher::desEcb(envelopeKey(), plain, true);
    frame.insert(0, std::string{static_cast<char>(frame.size() >> 8), static_cast<char>(frame.size() & 0xFF)});
    v["TransDataRsp"] = cipher::toHex(frame);
    return v;
}

}  // namespace sim
