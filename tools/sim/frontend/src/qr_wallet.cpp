#include "sim/qr_wallet.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "sim/frontend_cipher.h"

namespace sim {

using namespace cipher;

namespace {

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

std::string Digits4(std::size_t n) {
    char t[16];
    std::snprintf(t, sizeof t, "%04d", static_cast<int>(n));
    return t;
}

}  // namespace

QrRequest OpenQrRequest(const std::string& hex, const std::string& signingText) {
    QrRequest q;
    const auto bytes = fromHex(hex);
    if (!bytes) {
        q.why = "TransDataReq is not hexadecimal";
        return q;
    }
    const std::string& p = *bytes;
    if (p.size() < 4 + 4 + 6 + 32) {
        q.why = "packet too short";
        return q;
    }
    if (p.substr(0, 4).find_first_not_of("0123456789") != std::string::npos ||
        std::stoul(p.substr(0, 4)) + 4 != p.size()) {
        q.why = "length prefix does not match";
        return q;
    }
    q.payType = p.substr(4, 4);
    q.kind = p.substr(8, 6);
    const std::string signedPart = p.substr(8, p.size() - 8 - 32);
    if (p.substr(p.size() - 32) != Lower(md5Hex(signedPart + signingText))) {
        q.why = "signature does not match";
        return q;
    }
    std::size_t at = 14;
    const std::size_t end = p.size() - 32;
    while (at < end) {
        if (at + 4 > end || p.substr(at, 4).find_first_not_of("0123456789") != std::string::npos) {
            q.why = "field length is not four digits";
            return q;
        }
        const std::size_t n = std::stoul(p.substr(at, 4));
        if (at + 4 + n > end) {
            q.why = "field runs past the signature";
            return q;
        }
        q.fields.push_back(p.substr(at + 4, n));
        at += 4 + n;
    }
    q.ok = true;
    return q;
}

std::string QrReplyPacket(const std::string& payType, const std::string& kind,
                          const std::vector<std::string>& fields, const QrWalletScript& s) {
    using Spoil = QrWalletScript::Spoil;
    std::string body = s.spoil == Spoil::Kind ? std::string("000910") : kind;
    for (const std::string& f : fields) body += Digits4(f.size()) + f;
    std::string signature = Lower(md5Hex(body + s.signingText));
    if (s.spoil == Spoil::Signature) signature[0] = signature[0] == '0' ? '1' : '0';
    const std::string pay = s.spoil == Spoil::PayType ? std::string(payType == "1000" ? "2000" : "1000") : payType;
    const std::size_t length = 4 + body.size() + 32 + (s.spoil == Spoil::Length ? 1 : 0);
    return Digits4(length) + pay + body + signature;
}

ReplyBuilder QrWalletReply(QrWalletScript script, std::function<void(const QrRequest&)> seen) {
    return [script, seen](const RecordedRequest&, const Json::Value& message) {
        const QrRequest q = OpenQrRequest(message["TransDataReq"].asString(), script.signingText);
        if (seen) seen(q);
        Json::Value reply(Json::objectValue);
        if (!q.ok) {
            reply["RetCode"] = "96";
            reply["RetMessage"] = q.why;
            return reply;
        }
        std::string kind = q.kind;
        kind[4] = '1';
        if (script.retCode) reply["RetCode"] = *script.retCode;
        if (!script.retMessage.empty()) reply["RetMessage"] = script.retMessage;
        std::string hex = toHex(QrReplyPacket(q.payType, kind, script.fields, script));
        if (script.oddHex) hex += "0";
        reply["TransDataRsp"] = hex;
        return reply;
    };
}

}  // namespace sim
