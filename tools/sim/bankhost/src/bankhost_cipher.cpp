#include "sim/bankhost_cipher.h"

#include "sim/bankhost_sim.h"

namespace sim {
namespace {

struct Slot {
    std::string FullEncryptionValues::*value;
    int from, to;  // both ends included
    bool amount;
};

using V = FullEncryptionValues;

// The sale's record (0113).
const Slot kSale[] = {
    {&V::terminalId, 16, 23, false}, {&V::orderId, 28, 43, false},   {&V::amount, 44, 55, true},
    {&V::cardNo, 56, 75, false},     {&V::referNo, 76, 87, false},   {&V::authNo, 110, 115, false},
    {&V::tradeTime, 116, 129, false}, {&V::cardOwner, 130, 153, false}, {&V::issuer, 154, 183, false},
    {&V::acquirer, 184, 213, false}, {&V::expired, 214, 220, false}, {&V::batch, 221, 226, false},
    {&V::ylTerm, 227, 234, false},   {&V::ylMid, 235, 249, false},   {&V::authorization, 250, 255, false},
};

// The void's and the order query's record (0119, 0115): the original order
// and authorisation beside the new ones.
const Slot kVoid[] = {
    {&V::terminalId, 16, 23, false},  {&V::orderId, 28, 43, false},     {&V::voidOrderId, 48, 63, false},
    {&V::amount, 64, 75, true},       {&V::cardNo, 76, 95, false},      {&V::referNo, 96, 107, false},
    {&V::authNo, 130, 135, false},    {&V::voidAuthNo, 136, 141, false}, {&V::tradeTime, 142, 155, false},
    {&V::cardOwner, 156, 179, false}, {&V::issuer, 180, 209, false},    {&V::acquirer, 210, 239, false},
    {&V::expired, 240, 246, false},   {&V::batch, 247, 252, false},     {&V::ylTerm, 253, 260, false},
    {&V::ylMid, 261, 275, false},     {&V::authorization, 276, 281, false},
};

// The balance's record (0117): the ledger and the available amount.
const Slot kBalance[] = {
    {&V::terminalId, 16, 23, false}, {&V::ledger, 76, 88, true}, {&V::available, 89, 101, true}};

template <std::size_t N>
std::string layOut(const Slot (&slots)[N], std::size_t size, const V& v) {
    std::string record(size, ' ');
    for (const Slot& s : slots) {
        const std::size_t width = std::size_t(s.to - s.from + 1);
        std::string text = (v.*s.value).substr(0, width);
        if (s.amount)
            text.insert(0, width - text.size(), '0');
        else
            text.resize(width, ' ');
        record.replace(std::size_t(s.from), width, text);
    }
    return record;
}

}  // namespace

std::string FullEncryptionRecord(int replyType, const FullEncryptionValues& v) {
    switch (replyType) {
    case 113: return layOut(kSale, 256, v);
    case 115:
    case 119: return layOut(kVoid, 282, v);
    case 117: return layOut(kBalance, 102, v);
    default: return {};
    }
}

std::string FullEncryptionReplyOf(int replyType, const std::array<std::uint8_t, 16>& key,
                                  const std::array<std::uint8_t, 8>& mak, const FullEncryptionValues& v) {
    const std::string record = FullEncryptionRecord(replyType, v);
    return record.empty() ? std::string() : BankHostSim::FullEncryptionReply(key, mak, record);
}

}  // namespace sim
