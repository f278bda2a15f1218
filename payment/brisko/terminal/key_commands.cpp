#include "terminal/request.h"
#include "terminal/terminal_link.h"

namespace brisko {

namespace {

struct KeyRows {
    const char* sent;
    const char* done;
    const char* wrongCode;
    const char* refused;
};

constexpr KeyRows kPlainRows{"机具存储tpktak指令发送", "机具存储tpktak指令接收完成", "机具存储tpktak指令命令错误",
                             "机具存储tpktak指令设置TPK TAK失败"};
constexpr KeyRows kEncRows{"机具全加密存储tpktak指令发送", "机具全加密存储tpktak指令接收完成",
                           "机具全加密存储tpktak指令命令错误", "机具全加密存储tpktak指令设置TPK TAK失败"};

int saveKeys(TerminalLink& link, const char* code, const char* replyCode, const std::uint8_t* block,
                    std::size_t n, const KeyRows& rows) {
    if (!link.sport || !block) return 0;
    TerminalRequest<64> req(code);
    (void)req.add(block, n);  // raw bytes, zero bytes included
    TerminalReply r;
    if (link.Exchange(req.finish(), req.length(), static_cast<std::uint32_t>(link.trade.WaitTimeout), rows.sent,
                      rows.done, r) < 2)
        return 0;
    if (!r.codeIs(replyCode)) {
        link.Log(rows.wrongCode, "错误");
        return 0;
    }
    if (r.statusIs("00")) return 1;
    link.Log(rows.refused, "错误");
    return 0;
}

}  // namespace

int TerminalLink::sendsavetpktak(const std::uint8_t* block24) {
    return saveKeys(*this, "1003", "1004", block24, 24, kPlainRows);
}

int TerminalLink::sendsavetpktak_Enc(const std::uint8_t* block48) {
    return saveKeys(*this, "1103", "1104", block48, 48, kEncRows);
}

}  // namespace brisko
