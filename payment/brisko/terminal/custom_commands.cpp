#include <algorithm>

#include "terminal/request.h"
#include "terminal/terminal_link.h"
#include "txncore/des.h"

namespace brisko {

int TerminalLink::SendGetOtherInfo(const char* prompt, int promptLen, const char* tag, int expectLen,
                                   std::uint8_t* out, int outCap) {
    if (!prompt || !tag || !out || promptLen < 0 || promptLen > 255 || std::strlen(tag) < 10) return -1;
    if (!sport) return -2;
    TerminalRequest<300> req("1030");
    const std::uint8_t a = static_cast<std::uint8_t>(promptLen), expect = static_cast<std::uint8_t>(expectLen);
    (void)req.add(&a, 1);
    (void)req.add(prompt, static_cast<std::size_t>(promptLen));
    (void)req.add(&expect, 1);
    (void)req.add(tag, 10);
    TerminalReply r;
    if (Exchange(req.finish(), req.length(), static_cast<std::uint32_t>(trade.WaitTimeout), "机具自定义指令发送",
                 "机具自定义指令接收完成", r) < 2)
        return 0;
    if (!r.codeIs("1031")) {
        Log("机具自定义指令指令命令错误", "错误");
        return 0;
    }
    if (r.statusIs("00")) {
        const int n = r.len > 8 ? r.buf[8] : 0;
        const int blocks = (n + 7) / 8;
        // Every block must be in the frame and fit the caller's buffer.
        if (9 + 8 * blocks > r.len || 8 * blocks > outCap) return 0;
        std::uint8_t key[8];
        TagKey(tag, key);
        for (int k = 0; k < blocks; ++k)
            (void)txncore::CDES().Crypt(1, 0, r.buf + 9 + 8 * k, out + 8 * k, 8, key, 8);
        WipeSecret(key, sizeof key);
        return 1;
    }
    if (r.statusIs("02")) return -3;
    if (r.statusIs("01")) {
        Log("机具自定义指令用户取消", "信息");
        return -4;
    }
    Log("机具自定义指令其他错误码", "信息");
    return -5;
}

int TerminalLink::SendGetOtherInfo_Enc(const char* prompt, int promptLen, const char* mode, const char* code,
                                       int expectLen) {
    if (!prompt || !mode || !code || promptLen < 0 || promptLen > 255 || std::strlen(mode) < 2 ||
        std::strlen(code) < 6)
        return -1;
    if (!sport) return -2;
    TerminalRequest<300> req("1121");
    const std::uint8_t a = static_cast<std::uint8_t>(promptLen), expect = static_cast<std::uint8_t>(expectLen);
    (void)req.add(&a, 1);
    (void)req.add(prompt, static_cast<std::size_t>(promptLen));
    (void)req.add(mode, 2);
    (void)req.add(&expect, 1);
    (void)req.add(code, 6);
    TerminalReply r;
    if (Exchange(req.finish(), req.length(), static_cast<std::uint32_t>(trade.WaitTimeout), "机具自定义指令发送",
                 "机具自定义指令接收完成", r) < 2)
        return 0;
    if (!r.codeIs("1122")) {
        Log("机具自定义指令指令命令错误", "错误");
        return 0;
    }
    if (r.statusIs("00")) return 1;
    if (r.statusIs("02")) return -3;
    if (r.statusIs("01")) {
        Log("机具自定义指令用户取消刷卡", "信息");
        return -4;
    }
    Log("机具自定义指令其他错误码", "信息");
    return -5;
}

int TerminalLink::LargeAmountStatusText(int result) {
    const char* text = nullptr;
    switch (result) {
        case 1: text = "正在交易，请等待....."; break;
        case 0: text = "指令解析错"; break;
        case -1:
        case -2: text = "大额限制参数有误"; break;
        case -3: text = "大额限制用户输入超时"; break;
        case -4: text = "大额限制用户取消输入"; break;
        case -5: text = "大额限制其他错误"; break;
        default: break;
    }
    if (text) ShowStatus(text);
    return 1;
}

void TerminalLink::ProcessLargeAmountFeatureCode() {
    const std::uint8_t b = AppFeatureCodeLen >= 2 ? AppFeatureCode[1] : 0;
    const bool allowed = EncryptMode == 1 ? (b & 0x02) != 0 : (b & 0x01) != 0;
    if (allowed) return;
    LargeAmountBit0 = LargeAmountBit1 = LargeAmountBit2 = 0;
    IsLargeAmount = 0;
}

int TerminalLink::FormatAmountText(const char* fen12, char* out) {
    if (!fen12 || !out || std::strlen(fen12) != 12) return -1;
    for (int i = 0; i < 12; ++i)
        if (fen12[i] < '0' || fen12[i] > '9') return -2;
    int z = 0;
    while (z < 12 && fen12[z] == '0') ++z;
    if (z == 12) {
        std::strcpy(out, "0.00");
    } else if (z >= 10) {
        out[0] = '0';
        out[1] = '.';
        out[2] = fen12[10];
        out[3] = fen12[11];
        out[4] = '\0';
    } else {
        const int yuan = 10 - z;
        std::memcpy(out, fen12 + z, static_cast<std::size_t>(yuan));
        out[yuan] = '.';
        out[yuan + 1] = fen12[10];
        out[yuan + 2] = fen12[11];
        out[yuan + 3] = '\0';
    }
    return 1;
}

}  // namespace brisko
