#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "sim/frontend_server.h"

namespace sim {

// The signing text the simulated front end shares with its clients by default.
inline constexpr const char* kQrSigningText = "000";

// A QR wallet request ("wx001", "AL001") as the simulator opened it.
struct QrRequest {
    bool ok = false;
    std::string why;      // what was wrong, when not ok
    std::string payType;  // "1000" WeChat, "2000" Alipay
    std::string kind;     // "000100", "000200", "000300", "000500"
    std::vector<std::string> fields;
};

// Opens "TransDataReq": hexadecimal, length, pay type, kind, fields, and an MD5
// signature over kind and fields followed by the signing text.
QrRequest OpenQrRequest(const std::string& transDataReqHex, const std::string& signingText = kQrSigningText);

// How to answer: the reply fields, and what to spoil.
struct QrWalletScript {
    enum class Spoil { None, Length, PayType, Kind, Signature };
    QrWalletScript() = default;
    QrWalletScript(std::vector<std::string> f, Spoil s = Spoil::None,
                   std::optional<std::string> rc = std::string("00"))
        : fields(std::move(f)), spoil(s), retCode(std::move(rc)) {}
    std::vector<std::string> fields;
    Spoil spoil = Spoil::None;
    std::optional<std::string> retCode = std::string("00");  // nullopt: no RetCode member
    std::string retMessage;
    std::string signingText = kQrSigningText;
    bool oddHex = false;  // one digit more than whole bytes
};

// A reply packet of `kind` for `payType` with the fields, signed; spoilt as asked.
std::string QrReplyPacket(const std::string& payType, const std::string& kind,
                          const std::vector<std::string>& fields, const QrWalletScript& s);

// The builder for FrontEndServer::script: opens and checks the request (a bad
// one gets RetCode "96" with the reason) and answers the request's kind with
// its fifth digit set to 1. `seen` gets each opened request. Tests install it
// for "wx001" and "AL001".
ReplyBuilder QrWalletReply(QrWalletScript script, std::function<void(const QrRequest&)> seen = {});

}  // namespace sim
