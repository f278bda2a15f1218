#pragma once
// The full-encryption reply ciphers of the front end: the trade's values laid
// out at the record positions the terminal's layout codes name, per reply type.

#include <array>
#include <cstdint>
#include <string>

namespace sim {

// Texts are stored left-aligned and blank-filled; amounts (fen) right-aligned
// and zero-filled; a value longer than its slot is cut.
struct FullEncryptionValues {
    std::string terminalId, orderId, voidOrderId, amount, cardNo, referNo, authNo, voidAuthNo;
    std::string tradeTime;  // YYYYMMDDhhmmss
    std::string cardOwner, issuer, acquirer, expired, batch, ylTerm, ylMid, authorization;
    std::string ledger, available;  // balance replies
};

// 0113 a sale's record (256 characters), 0115 an order query's and 0119 a
// void's (282), 0117 a balance's (102); empty for any other type.
std::string FullEncryptionRecord(int replyType, const FullEncryptionValues& v);

// The reply cipher of that type under the full-encryption key, its MAC under mak.
std::string FullEncryptionReplyOf(int replyType, const std::array<std::uint8_t, 16>& key,
                                  const std::array<std::uint8_t, 8>& mak, const FullEncryptionValues& v);

}  // namespace sim
