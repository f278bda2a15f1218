// The order string: 26 fields, each ended by '|', into the trade state.
#include <cstdlib>
#include <string>

#include "control/tellix_ctrl.h"
#include "ctrl_text.h"

namespace brisko {

namespace {

constexpr int kLastField = 25;
constexpr int kFieldsNeeded = 16;
constexpr std::int64_t kAmountCeiling = std::int64_t(1) << 32;  // fen; the core takes 32 bits

const codec::WideString kNotGiven = u" ";

std::int64_t Decimal(const codec::WideString& w) {
    return std::strtoll(Gbk(w).c_str(), nullptr, 10);
}

// A print text kept only when it has fewer characters than its buffer holds bytes.
std::string Bounded(const codec::WideString& w, std::size_t cap) {
    return w.size() < cap ? Gbk(w) : std::string();
}

}  // namespace

bool CtellixCtrl::ParseOrderString(codec::WideString order) {
    bool bad = false;
    int count = 0;
    VoucherFields& v = term.voucher;
    for (std::size_t bar = order.find(u'|'); bar != codec::WideString::npos; bar = order.find(u'|')) {
        const codec::WideString f = order.substr(0, bar);
        const bool blank = f == kNotGiven;
        order.erase(0, bar + 1);
        if (count > kLastField) {
            publishOrder();
            return !bad;
        }
        switch (count) {
            case 0:
                if (blank) bad = true;
                trade.Account = f;
                break;
            case 1: {
                if (blank) bad = true;
                term.OrderNo = Gbk(f);
                log(("订单号：" + term.OrderNo).c_str(), "信息");
                break;
            }
            case 2: {
                if (blank) bad = true;
                trade.Amount = Decimal(f);
                // A negative amount, or one the core's 32 bits would cut, is no order.
                if (trade.Amount < 0 || trade.Amount >= kAmountCeiling) bad = true;
                log(("金额：" + std::to_string(trade.Amount) + " (分)").c_str(), "信息");
                break;
            }
            case 3: {
                if (blank) bad = true;
                const auto type = static_cast<int>(std::strtoul(Gbk(f).c_str(), nullptr, 10));
                TradeType = type;
                PrintWay = static_cast<unsigned>(type) <= 99 ? 10000 : 0;
                break;
            }
            case 4:
                if (blank) bad = true;
                ip = Gbk(f);
                break;
            case 5:
                if (blank) bad = true;
                Port = static_cast<std::uint16_t>(Decimal(f));
                break;
            case 6: {
                if (blank) bad = true;
                std::lock_guard<std::mutex> l(textLock_);
                CallBackUrl = Gbk(f);  // set: a second parse must not repeat it
                break;
            }
            case 7:
                if (!blank) v.MerchantName = term.DialMerchantName = Gbk(f);
                break;
            case 8:
                v.UnionPayMerchantNo =
                    blank ? ReadTerParamOr(kUnionPayMerchantParam, kUnionPayMerchantDefault) : Gbk(f);
                break;
            case 9:
                v.UnionPayTerminalNo =
                    blank ? ReadTerParamOr(kUnionPayTerminalParam, kUnionPayTerminalDefault) : Gbk(f);
                break;
            case 10:
                if (!blank) TestMode = static_cast<int>(Decimal(f));
                break;
            case 11:
                if (blank) {
                    v.PrintTemplate.clear();
                    PrintHeader.clear();
                } else {
                    v.PrintTemplate = Bounded(f, 4096);
                }
                break;
            case 12:
                if (!blank) {
                    trade.PosMode = f == u"0022" ? 1 : f == u"0011" ? 2 : f == u"0012" ? 3 : 0;
                }
                break;
            case 13:
                if (blank) {
                    trade.ManualCardNo.clear();
                } else {
                    if (f.size() < 18) bad = true;
                    trade.ManualCardNo = f;
                }
                break;
            case 14:
                if (!blank) {
                    if (f == u"1")
                        PrintFlag = true;
                    else
                        PrintWay = static_cast<int>(Decimal(f));
                }
                break;
            case 15:
                v.ReceiptFooter = blank ? std::string() : Bounded(f, 4096);
                break;
            case 16:
                v.ReceiptFooter2 = blank ? std::string() : Bounded(f, 4096);
                break;
            case 17:
                if (blank) bad = true;
                cenyue_Note = Gbk(f);
                log(cenyue_Note.c_str(), "信息");
                break;
            case 18:
                if (blank) bad = true;
                term.v_OrderNo = Gbk(f);
                break;
            case 19:
                if (blank)
                    PrintHeader.clear();
                else
                    v.PrintBody = Bounded(f, 2048);
                break;
            case 20:
                if (blank)
                    PrintHeader.clear();
                else
                    v.PrintTail = Bounded(f, 1024);
                break;
            case 21:
                if (blank) bad = true;
                cenyue_Mac = Gbk(f);
                break;
            case 22:
                ReceiptFormat = f;
                break;
            case 23:
            case 24:
                if (blank && TradeType == 101) bad = true;
                (count == 23 ? OrigOrderNo : OrigTraceNo) = Gbk(f);
                break;
            case 25: {
                LargeAmountOption = blank ? 0 : std::atoi(Gbk(f).c_str());
                if (LargeAmountOption > 0) {
                    term.IsLargeAmount = 1;
                    LargeAmountCode = static_cast<std::uint8_t>(LargeAmountOption & 0xFF);
                    if (LargeAmountOption & 1) term.LargeAmountBit0 = 1;
                    if (LargeAmountOption & 2) term.LargeAmountBit1 = 1;
                    if (LargeAmountOption & 4) term.LargeAmountBit2 = 1;
                } else {
                    term.IsLargeAmount = 0;
                }
                break;
            }
        }
        ++count;
    }
    publishOrder();
    return count >= kFieldsNeeded && !bad;
}

std::string CtellixCtrl::TextAfterColon(const codec::WideString& text) {
    std::size_t at = text.size() > 1 ? text.find(u':', 1) : codec::WideString::npos;
    if (at == codec::WideString::npos) at = text.find(u'\uFF1A');
    return Gbk(at == codec::WideString::npos ? text : text.substr(at + 1));
}

}  // namespace brisko
