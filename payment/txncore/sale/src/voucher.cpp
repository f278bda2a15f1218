#include "sale/voucher.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/printer.h"
#include "sale/card_packet.h"
#include "sale/response_texts.h"

namespace txncore::sale {

std::string ExpandTemplate(const std::string& t, const PlaceholderLookup& lookup, const KeepLiteral& keep) {
    std::string out;
    const std::size_t n = t.size();
    auto literal = [&](char c) {
        if (out.size() < kVoucherCap - 1) out.push_back(c);
    };
    auto value = [&](const std::string& v) {
        if (out.size() + v.size() < kVoucherCap) out += v;
    };
    std::size_t i = 0;
    while (i < n) {
        const char c = t[i];
        if (c == '\\' && i + 1 < n && t[i + 1] == 'n') {
            literal('\n');
            i += 2;
            continue;
        }
        if (c != '%') {
            literal(c);
            ++i;
            continue;
        }
        if (i + 1 < n && t[i + 1] == '%') {  // "%%": a percent sign; the second one opens anew
            value("%");
            i += 1;
            continue;
        }
        std::size_t j = i + 1;
        while (j < n && j - (i + 1) < 63 && t[j] != '%') ++j;
        if (j >= n || t[j] != '%') {  // no closing sign within 63 characters: drop what was read
            i = j;
            continue;
        }
        const std::string name = t.substr(i + 1, j - i - 1);
        if (keep && keep(name))
            value("%" + name + "%");
        else if (auto v = lookup(name))
            value(*v);
        i = j + 1;
    }
    return out;
}

void FormatTradeTime(const char* tt, char* out) {
    if (!tt || !out) return;
    std::string s = "20";
    s.append(tt, 2).append("/").append(tt + 2, 2).append("/").append(tt + 4, 2).append(" ");
    s.append(tt + 6, 2).append(":").append(tt + 8, 2).append(":").append(tt + 10, 2);
    std::memcpy(out, s.c_str(), 20);
}

std::string NowTimeText(const platform::CalendarTime& t) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d年%d月%d日 %d:%d:%d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return buf;
}

std::string MaskCardNo(const std::string& cardNo) {
    std::string s = cardNo;
    // The reply pads the field with blanks: the last four are the last digits.
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
    std::size_t blanks = 0;
    while (blanks < s.size() && s[blanks] == ' ' && blanks + 4 < s.size()) ++blanks;
    const std::size_t len = s.size();
    if (len <= 10) return s;
    for (std::size_t k = blanks + 6; k + 4 < len; ++k) s[k] = '*';
    return s;
}

namespace {

std::string Trimmed(const char* field, std::size_t width) {
    std::string s(field, strnlen(field, width));
    const auto b = s.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

template <std::size_t N>
std::string Text(const char (&f)[N]) {
    return ReadFixed(f);
}

int TerminalType(const TermIdentityEx& id) {
    int v = 0;
    for (int k = 0; k < 4; ++k) {
        const char c = id.terminalType[k];
        if (c < '0' || c > '9') break;
        v = v * 10 + (c - '0');
    }
    return v;
}

std::string AmountText(std::int64_t fen) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%lld.%.2d", static_cast<long long>(fen / 100),
                  static_cast<int>(fen % 100));
    return buf;
}

// Masks and trims in place, as the voucher shows them; the sale export then
// hands the masked number to its caller.
void PrepareCardFields(const TxnOrderRecord& order, SaleContext& ctx) {
    if (order.transType < 100) CopyFixed(ctx.cupCardNo, MaskCardNo(Text(ctx.cupCardNo)));
}

enum class Composer { Template, Body };

std::optional<std::string> PlainValue(Composer which, SaleHost& host, const TxnOrderRecord& order,
                                      const TermIdentityEx& id, SaleContext& ctx, const std::string& name) {
    const bool reprintReply = ctx.replyKind == 2;
    if (name == "terminalid") return TermNo(id);
    if (name == "tradetime") {
        const bool unchanged = which == Composer::Body ? reprintReply : reprintReply && order.transType == 2;
        if (unchanged) return Text(ctx.cupTime);
        char buf[20] = {};
        const std::string tt = Text(ctx.cupTime);
        if (tt.size() < 12) return tt;
        FormatTradeTime(tt.c_str(), buf);
        return std::string(buf);
    }
    if (name == "cardno") {
        CopyFixed(ctx.cupCardNo, Trimmed(ctx.cupCardNo, sizeof ctx.cupCardNo));
        return Text(ctx.cupCardNo);
    }
    if (name == "cardowner") {
        const std::string t = Trimmed(ctx.cupUserName, sizeof ctx.cupUserName);
        CopyFixed(ctx.cupUserName, t);
        return t;
    }
    if (name == "referno") return Text(ctx.cupRefNo);
    if (name == "authno") return Text(ctx.cupTermSerial);
    if (name == "voidauthno") return Text(ctx.cupVoidTermSerial);
    if (name == "amount") return AmountText(order.amount);
    if (name == "orderid") {
        if (which == Composer::Template && reprintReply && order.transType == 2) return Text(ctx.orderNo);
        std::string o = WideToGbkText(order.orderNo);
        return o.substr(0, 63);
    }
    if (name == "voidorderid") return Text(ctx.voidOrderNo);
    if (name == "ylterm") return Text(ctx.cupTermNo);
    if (name == "ylmid") return Text(ctx.cupMerchNo);
    if (name == "nowtime") return NowTimeText(host.localNow());
    if (name == "storedvalueno" || name == "ebalance" || name == "jfbalance" || name == "tyjfbalance")
        return std::string();
    if (which == Composer::Template) {
        if (name == "batch") {
            CopyFixed(ctx.cupBatchNo, SharedBatchText());
            return Text(ctx.cupBatchNo);
        }
        return std::nullopt;
    }
    if (name == "authorization") return Text(ctx.cupAuth);
    if (name == "issuer") return Text(ctx.cupIssueInst);
    if (name == "acquirer") return Text(ctx.cupRecvInst);
    if (name == "expired") return Text(ctx.cupCardExpDate);
    return std::nullopt;
}

int Compose(Composer which, SaleHost& host, TxnOrderRecord& order, const TermIdentityEx& id,
            SaleContext& ctx) {
    host.log("组合凭证元素", "信息");
    PrepareCardFields(order, ctx);
    std::string templ;
    if (which == Composer::Body)
        templ = order.printBody + "\n" + order.printTail;
    else if (TerminalType(id) >= 4)
        templ = order.ticketHeader + "\n" + order.printTemplate + "\n" + order.ticketFooter;
    else
        templ = order.printTemplate;
    if (templ.size() > kVoucherCap - 1) templ.resize(kVoucherCap - 1);
    ctx.voucherText = ExpandTemplate(
        templ, [&](const std::string& name) { return PlainValue(which, host, order, id, ctx, name); });
    return 1;
}

struct EncCode {
    const char* name;
    const char* sale;
    const char* other;  // void and reprint
};

constexpr EncCode kEncCodes[] = {
    {"terminalid", "|C016023", "|C016023"},
    {"orderid", "|C028043", "|C028043"},
    {"voidorderid", "", "|C048063"},
    {"amount", "|M044055", "|M064075"},
    {"cardno", "|C056075", "|C076095"},
    {"referno", "|C076087", "|C096107"},
    {"authno", "|C110115", "|C130135"},
    {"voidauthno", "", "|C136141"},
    {"tradetime", "|C116119/|C120121/|C122123 |C124125:|C126127:|C128129",
     "|C142145/|C146147/|C148149 |C150151:|C152153:|C154155"},
    {"cardowner", "|C130153", "|C156179"},
    {"issuer", "|C154183", "|C180209"},
    {"acquirer", "|C184213", "|C210239"},
    {"expired", "|C214220", "|C240246"},
    {"batch", "|C221226", "|C247252"},
    {"ylterm", "|C227234", "|C253260"},
    {"ylmid", "|C235249", "|C261275"},
    {"authorization", "|C250255", "|C276281"},
};

const EncCode* FindEncCode(const std::string& name) {
    for (const EncCode& c : kEncCodes)
        if (name == c.name) return &c;
    return nullptr;
}

}  // namespace

std::string& SharedBatchText() {
    static std::string text;
    return text;
}

int ComposeVoucherFromTemplate(SaleHost& host, TxnOrderRecord& order, const TermIdentityEx& id,
                               SaleContext& ctx) {
    return Compose(Composer::Template, host, order, id, ctx);
}

int ComposeVoucherFromBody(SaleHost& host, TxnOrderRecord& order, const TermIdentityEx& id,
                           SaleContext& ctx) {
    return Compose(Composer::Body, host, order, id, ctx);
}

namespace {

int PrintOnTerminal(bool prepaid, SaleHost& host, TxnOrderRecord& order, const TermIdentityEx& id,
                    SaleContext& ctx) {
    const int type = TerminalType(id);
    host.progress("交易凭证开始打印...");
    if (type >= 15 && !order.printBody.empty() && !order.printTail.empty())
        ComposeVoucherFromBody(host, order, id, ctx);
    else
        ComposeVoucherFromTemplate(host, order, id, ctx);
    const std::string text = ctx.voucherText;
    const PadApi& pad = host.pad();
    host.log(prepaid ? "发送打印指令开始" : "打印指令开始", "信息");
    int answer = -100;
    if (type >= 4) {
        const int mode = order.printMode;
        if (pad.sendeprint)
            answer =
                pad.sendeprint(mode / 10000, mode % 10000 / 100, text.c_str(), static_cast<int>(text.size()));
    } else if (pad.sendprint) {
        answer = pad.sendprint(text.c_str(), static_cast<int>(text.size()));
    }
    host.log(prepaid ? "发送打印指令结束" : "打印指令结束", "信息");
    const int extra = (order.transType == 2 || order.transType == 12) ? 100 : 0;
    switch (answer) {
        case 1:
            ctx.printState = extra + 0;
            host.progress("凭证打印成功");
            break;
        case 0:
            ctx.printState = extra + 1;
            host.progress("凭证打印失败");
            break;
        case -1:
            ctx.printState = extra + 10;
            host.progress("打印机缺纸，请填装");
            break;
        case -2:
            ctx.printState = extra + 2;
            if (prepaid)
                host.log("打印机故障", "警告");
            else
                host.progress("打印失败，打印机故障");
            break;
        case -3:
            ctx.printState = extra + 3;
            host.progress("打印失败");
            break;
        default:
            break;
    }
    return 1;
}

}  // namespace

int PrintVoucherOnTerminal(SaleHost& host, TxnOrderRecord& order, const TermIdentityEx& id,
                           SaleContext& ctx) {
    return PrintOnTerminal(false, host, order, id, ctx);
}

int PrintPrepaidVoucherOnTerminal(SaleHost& host, TxnOrderRecord& order, const TermIdentityEx& id,
                                  SaleContext& ctx) {
    return PrintOnTerminal(true, host, order, id, ctx);
}

int PrintEncryptedVoucher(SaleHost& host, TxnOrderRecord& order, const TermIdentityEx& id, SaleContext& ctx) {
    host.log(" 全加密打印开始", "信息");
    char code[4] = {};
    const int type = static_cast<int>(order.transType);
    const bool known = type == 0 || type == 1 || type == 2;
    std::string body = order.printBody.substr(0, 2047);
    std::string tail = order.printTail.substr(0, 512);
    const std::string expanded = ExpandTemplate(
        body,
        [&](const std::string& name) -> std::optional<std::string> {
            if (name == "nowtime") return NowTimeText(host.localNow());
            const EncCode* c = FindEncCode(name);
            if (!c) return std::nullopt;
            return std::string(type == 0 ? c->sale : c->other);
        },
        [&](const std::string& name) { return !known && FindEncCode(name) != nullptr; });
    const PadApi& pad = host.pad();
    host.log("全加密打印指令开始", "信息");
    const int n = std::min(order.encPrintLength, static_cast<std::int32_t>(sizeof order.encPrintData));
    int answer = -100;
    if (pad.sendprint_Enc)
        answer = pad.sendprint_Enc(order.encPrintData, n < 0 ? 0 : n, order.decPrintLength, expanded.c_str(),
                                   static_cast<int>(expanded.size()), tail.c_str(),
                                   static_cast<int>(tail.size()), nullptr, code);
    host.log("全加密打印指令结束", "信息");
    ctx.printState = 1;
    switch (answer) {
        case 1:
            ctx.printState = 0, ctx.ErrorText = "打印成功", host.log("打印成功", "信息");
            if (pad.sendtowellcome) pad.sendtowellcome();
            host.sleepMs(1000);
            break;
        case 0:
            ctx.ErrorText = "T19 打印失败", host.log("打印失败", "警告");
            if (pad.sendtowellcome) pad.sendtowellcome();
            host.sleepMs(1000);
            break;
        case -1:
            ctx.printState = 10, ctx.ErrorText = "T18 打印机缺纸，打印失败", host.log("打印机缺纸", "警告");
            host.sleepMs(15000);
            break;
        case -2:
            ctx.printState = 2, ctx.ErrorText = "T19 打印机故障，打印失败", host.log("机器故障", "警告");
            break;
        case -3:
            ctx.printState = 3, ctx.ErrorText = "T20 取消打印，打印失败", host.log("取消打印", "警告");
            break;
        case -4:
            ctx.ErrorText = "T48 替换码出错", host.log("替换码出错", "警告");
            break;
        case -5:
            ctx.ErrorText = "T22 没有可打印的报文消息", host.log("没有可以打印的报文", "警告");
            break;
        case -6:
            ctx.ErrorText = "T23 报文校验出错", host.log("报文校验出错", "警告");
            break;
        case 99: {
            char text[512] = {};
            BankRespText(code, 3, text);
            ctx.ErrorText = text;
            host.log("交易失败", "警告");
            if (pad.sendtip) pad.sendtip(60, "交易失败", text, "     ", "   ");
            std::memcpy(ctx.StepCode, code, 3);
            host.sleepMs(2000);
            break;
        }
        default:
            break;
    }
    return answer;
}

int PrintTicketOnDefaultPrinter(const char* text) {
    if (!text) return -99;
    platform::RawPrintJob job;
    if (job.Open() != platform::PrintError::Ok) return -2;
    if (job.Start("岚帆台小票") != platform::PrintError::Ok) return -3;
    if (job.Write(text, std::strlen(text)) != platform::PrintError::Ok) return -4;
    static const unsigned char kDrawerKick[] = {0x1B, 0x70, 0x00, 0x05, 0xFF};  // ESC p: open the cash drawer
    if (job.Write(kDrawerKick, sizeof kDrawerKick) != platform::PrintError::Ok) return -4;
    if (job.End() != platform::PrintError::Ok) return -5;
    return 0;
}

}  // namespace txncore::sale
