#include "terminal/request.h"
#include "terminal/terminal_link.h"

namespace brisko {

namespace {

struct PinRows {
    const char* sent;
    const char* done;
    const char* wrongCode;
    const char* cancelled;
    const char* failed;
};

constexpr PinRows kPlainRows{"机具非全加密输密指令发送", "非全加密输密指令接收完成", "机具非全加密刷卡指令命令错",
                             "非全加密输密指令取消输入密码", "非全加密输密指令输入密码失败"};
constexpr PinRows kEncRows{"机具全加密消费输密指令发送", "机具全加密消费输密指令接收完成", "返回命令号错误",
                           "机具全加密消费输密指令取消输入密码", "机具全加密消费输密指令输入密码失败"};
// The 1117 form writes no rows at all.
constexpr PinRows kSilentRows{nullptr, nullptr, nullptr, nullptr, nullptr};

enum class Keep { None, First8, Whole };

int getPin(TerminalLink& link, const char* code, const char* replyCode, const PinRows& rows, std::uint8_t* member,
           Keep keep) {
    if (!link.sport) return 0;
    const auto log = [&](const char* row, const char* kind) {
        if (row) link.Log(row, kind);
    };
    TerminalRequest<64> req(code);
    char digits[13] = {};
    codec::Int64ToDigits(link.trade.Amount, digits, 12);
    (void)req.add(digits, 12);
    if (keep == Keep::Whole) {
        const std::uint8_t zeros[12] = {};
        (void)req.add(zeros, sizeof zeros);
    }
    TerminalReply r;
    if (link.Exchange(req.finish(), req.length(), static_cast<std::uint32_t>(link.trade.WaitTimeout), rows.sent,
                      rows.done, r) < 2)
        return 0;
    if (!r.codeIs(replyCode)) {
        log(rows.wrongCode, "错误");
        return 0;
    }
    if (r.statusIs("00")) {
        if (keep == Keep::None) return 1;
        // Both forms need the whole 8-byte block: a shorter reply leaves the old one.
        if (r.lengthField() - 6 < 8 || r.len < 16) {
            log(rows.failed, "警告");
            return 0;
        }
        WipeSecret(member, keep == Keep::Whole ? 800 : 8);
        std::memcpy(member, r.buf + 8, 8);
        return 1;
    }
    if (r.statusIs("01")) {
        log(rows.cancelled, "信息");
        return -1;
    }
    log(rows.failed, "警告");
    return 0;
}

}  // namespace

int TerminalLink::TerminalGetPin() {
    return getPin(*this, "1007", "1008", kPlainRows, PinBlock, Keep::First8);
}

int TerminalLink::TerminalGetPinUnionPay() {
    return getPin(*this, "1007", "1008", kPlainRows, UnionPayPinBlock, Keep::First8);
}

int TerminalLink::TerminalGetPinEnc() {
    return getPin(*this, "1107", "1108", kEncRows, nullptr, Keep::None);
}

int TerminalLink::sendgetpin_Enc_new() {
    return getPin(*this, "1117", "1118", kSilentRows, PinBlock, Keep::Whole);
}

int TerminalLink::TerminalGetPinEncNewUnionPay() {
    return getPin(*this, "1117", "1118", kSilentRows, UnionPayPinBlock, Keep::Whole);
}

}  // namespace brisko
