#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/clock.h"
#include "terminal/request.h"
#include "terminal/terminal_link.h"

namespace brisko {

namespace {

constexpr std::size_t kFrameMax = 4096;
constexpr std::size_t kNameMax = 63;  // characters after the opening '%'
constexpr std::size_t kFooterMax = 255;
constexpr std::uint32_t kPrintWaitMs = 60000;

// Layout codes per trade type: types 0 and 4, types 1 and 2, type 9; an
// empty code removes the placeholder, a null one leaves its text.
struct LayoutRow {
    const char* name;
    const char* sale;
    const char* voidOrReprint;
    const char* alternative;
};

constexpr const char* kSaleTime = "|C116119/|C120121/|C122123 |C124125:|C126127:|C128129";
constexpr const char* kVoidTime = "|C142145/|C146147/|C148149 |C150151:|C152153:|C154155";

constexpr LayoutRow kLayout[] = {
    {"%terminalid%", "|C016023", "|C016023", nullptr},
    {"%tradetime%", kSaleTime, kVoidTime, nullptr},
    {"%cardno%", "|C056075", "|C076095", "|C056075"},
    {"%cardowner%", "|C130153", "|C156179", nullptr},
    {"%referno%", "|C076087", "|C096107", "|C076087"},
    {"%authno%", "|C110115", "|C130135", nullptr},
    {"%voidauthno%", "", "|C136141", nullptr},
    {"%amount%", "|M044055", "|M064075", nullptr},
    {"%orderid%", "|C028043", "|C028043", nullptr},
    {"%voidorderid%", "", "|C048063", nullptr},
    {"%issuer%", "|C154183", "|C180209", "|C154183"},
    {"%acquirer%", "|C184213", "|C210239", nullptr},
    {"%expired%", "|C214220", "|C240246", nullptr},
    {"%batch%", "|C221226", "|C247252", nullptr},
    {"%ylterm%", "|C227234", "|C253260", nullptr},
    {"%ylmid%", "|C235249", "|C261275", nullptr},
    {"%authorization%", "|C250255", "|C276281", nullptr},
};

std::string nowText() {
    const platform::CalendarTime c = platform::LocalTimeNow();
    char b[64];
    std::snprintf(b, sizeof b, "%d年%d月%d日 %d:%d:%d", c.year, c.month, c.day, c.hour, c.minute, c.second);
    return b;
}

// The placeholder's replacement; keep: its own text stays.
std::string translate(const std::string& name, int tradeType) {
    if (name == "%nowtime%") return nowText();
    for (const LayoutRow& r : kLayout) {
        if (name != r.name) continue;
        const char* code = tradeType == 0 || tradeType == 4   ? r.sale
                           : tradeType == 1 || tradeType == 2 ? r.voidOrReprint
                           : tradeType == 9                   ? r.alternative
                                                              : nullptr;
        return code ? code : name;
    }
    return {};
}

}  // namespace

bool TranslateVoucherText(const std::string& body, int tradeType, bool altAmount, std::string& out) {
    out.clear();
    std::size_t i = 0;
    while (i < body.size()) {
        const char c = body[i];
        if (c == '\\' && i + 1 < body.size() && body[i + 1] == 'n') {
            out += '\n';
            i += 2;
            continue;
        }
        if (c != '%') {
            out += c;
            ++i;
            continue;
        }
        const std::size_t close = body.find('%', i + 1);
        if (close == std::string::npos) break;  // dropped with what follows
        if (close - i > kNameMax) return false;  // a name this long can only be a fault of the page
        if (close == i + 1) {
            out += '%';
            i = close;
            continue;
        }
        out += translate(body.substr(i, close - i + 1), tradeType);
        i = close + 1;
    }
    static const std::string kLabel = "交易时间:";
    const std::size_t at = out.find(kLabel);
    if (!altAmount && at != std::string::npos) {
        const std::size_t after = at + kLabel.size();
        const std::string codes = tradeType == 0 || tradeType == 4 ? kSaleTime
                                  : tradeType == 1 || tradeType == 2 ? kVoidTime
                                                                     : "";
        out = out.substr(0, after) + codes + out.substr(std::min(out.size(), after + 19));
    }
    return true;
}

int TerminalLink::TerminalPrintVoucherEnc(int* response) {
    if (!sport) return 0;
    std::string text;
    if (!TranslateVoucherText(voucher.PrintBody, voucher.TradeType, voucher.AltAmountMode != 0, text)) {
        Log("机具全加密打印指令打印模板占位符过长，未打印", "错误");
        return 0;
    }
    // The footer keeps its line feeds in the member, so a second print sends the same.
    std::string footer;
    for (std::size_t i = 0; i < voucher.PrintTail.size(); ++i) {
        if (voucher.PrintTail[i] == '\\' && i + 1 < voucher.PrintTail.size() && voucher.PrintTail[i + 1] == 'n') {
            footer += '\n';
            ++i;
        } else {
            footer += voucher.PrintTail[i];
        }
    }
    voucher.PrintTail = footer;
    const int n = std::clamp(trade.ReplyLength - 65, 0, static_cast<int>(sizeof trade.ReplyBody));
    if (footer.size() > kFooterMax ||
        static_cast<std::size_t>(n) + text.size() + footer.size() + 13 > kFrameMax) {
        Log("机具全加密打印指令报文超长，未打印", "错误");  // a voucher is printed whole or not at all
        return 0;
    }
    TerminalRequest<kFrameMax> req("1113");
    const int declared = trade.ReplyLengthField - 88;
    const std::uint8_t head[4] = {static_cast<std::uint8_t>(declared & 0xFF),
                                  static_cast<std::uint8_t>((declared >> 8) & 0xFF),
                                  static_cast<std::uint8_t>(n & 0xFF), static_cast<std::uint8_t>(n >> 8)};
    (void)req.add(head, 4);
    (void)req.add(trade.ReplyBody, static_cast<std::size_t>(n));
    const std::uint8_t t[2] = {static_cast<std::uint8_t>(text.size() & 0xFF),
                               static_cast<std::uint8_t>(text.size() >> 8)};
    (void)req.add(t, 2);
    (void)req.add(text.data(), text.size());
    const std::uint8_t f = static_cast<std::uint8_t>(footer.size());
    (void)req.add(&f, 1);
    (void)req.add(footer.data(), footer.size());
    TerminalReply r;
    if (Exchange(req.finish(), req.length(), kPrintWaitMs, "机具全加密打印指令发送", "机具全加密打印指令接收完成",
                 r) < 2)
        return 0;
    if (!r.codeIs("1114")) {
        Log("机具全加密打印指令命令号错误", "错误");
        return 0;
    }
    struct Outcome {
        const char* status;
        int result;
        const char* row;
        const char* kind;
    };
    static const Outcome kOutcomes[] = {
        {"00", 1, nullptr, nullptr},
        {"01", -1, "机具全加密打印指令打印机缺纸", "警告"},
        {"02", -2, "机具全加密打印指令打印机故障", "警告"},
        {"03", -3, "机具全加密打印指令取消打印", "信息"},
        {"04", -4, "机具全加密打印指令打印替换命令出错", "错误"},
        {"05", -5, "机具全加密打印指令没有可以打印的报文信息", "错误"},
        {"06", -6, "机具全加密打印指令Mac校验错", "错误"},
        {"99", 99, "机具全加密打印指令交易返回错误", "错误"},
    };
    for (const Outcome& o : kOutcomes) {
        if (!r.statusIs(o.status)) continue;
        if (o.row) Log(o.row, o.kind);
        if (o.result == 99 && response) {
            char code[4] = {};
            if (r.len >= 11) std::memcpy(code, r.buf + 8, 3);
            *response = codec::HexTextToInt(code, 3);
        }
        return o.result;
    }
    return 0;
}

}  // namespace brisko
