#include <cstdlib>
#include <string>
#include <vector>

#include "platform/text.h"
#include "txncore/records.h"
#include "txncore/status.h"
#include "txncore/terminal.h"

namespace txncore {

namespace {

std::string Narrow(const std::u16string& w) {
    return platform::Utf16ToGbk(w).text;
}

long long Decimal(const std::u16string& w) {
    return std::strtoll(Narrow(w).c_str(), nullptr, 10);
}

int PosMode(const std::u16string& w) {
    if (w == u"0021") return 0;
    if (w == u"0022") return 1;
    if (w == u"0011") return 2;
    if (w == u"0012") return 3;
    return 0;
}

}  // namespace

int ParseSysParams(const char16_t* text, TxnOrderRecord& o) {
    ShowProgressMsg("参数解析中...");
    if (!text) return 0;
    const std::u16string all(text);
    bool error = false;
    int count = 0;
    std::size_t start = 0;
    for (std::size_t bar; (bar = all.find(u'|', start)) != std::u16string::npos; start = bar + 1, ++count) {
        if (count == 22) return 1;  // a 23rd field ends the parse at once
        const std::u16string f = all.substr(start, bar - start);
        const bool blank = f == u" ";
        switch (count) {
            case 0:
                blank ? void(error = true) : void(o.merchantNo = f);
                break;
            case 1:
                blank ? void(error = true) : void(o.orderNo = f);
                break;
            case 2:
                blank ? void(error = true) : void(o.amount = Decimal(f));
                break;
            case 3:
                if (blank) {
                    error = true;
                } else {
                    o.transType = static_cast<std::uint32_t>(Decimal(f));
                    o.printMode = o.transType < 100 ? 10000 : 0;
                }
                break;
            case 4:
                blank ? void(error = true) : void(o.ip = f);
                break;
            case 5:
                blank ? void(error = true) : void(o.port = static_cast<std::int32_t>(Decimal(f)));
                break;
            case 6:
                blank ? void(error = true) : void(o.returnUrl += f);
                break;
            case 7:
                if (!blank) o.merchantName = o.merchantName2 = f;
                break;
            case 8:
                blank ? void(o.cupMerchantNo += u"305440157220105") : void(o.cupMerchantNo = f);
                break;
            case 9:
                blank ? void(o.cupTerminalNo += u"03055800") : void(o.cupTerminalNo = f);
                break;
            case 10:
                if (!blank) o.testFlag = static_cast<std::int32_t>(Decimal(f));
                break;
            case 11:
                if (!blank) o.printTemplate = Narrow(f);
                break;
            case 12:
                if (!blank) o.posMode = PosMode(f);
                break;
            case 13:
                o.keyedCardNo.clear();
                if (!blank) {
                    o.keyedCardNo = f;
                    if (f.size() < 18) error = true;
                }
                break;
            case 14:
                if (!blank) {
                    if (f == u"1")
                        o.printOn = 1;
                    else
                        o.printMode = static_cast<std::int32_t>(Decimal(f));
                }
                break;
            case 15:
                if (!blank) o.ticketHeader = Narrow(f);
                break;
            case 16:
                if (!blank) o.ticketFooter = Narrow(f);
                break;
            case 17:
                blank ? void(error = true) : void(o.additionalField += f);
                break;
            case 18:
                blank ? void(error = true) : void(o.voidedOrderNo += f);
                break;
            case 19:
                if (!blank) o.printBody = Narrow(f);
                break;
            case 20:
                if (!blank) o.printTail = Narrow(f);
                break;
            case 21:
                blank ? void(error = true) : void(o.macText += f);
                break;
            default:
                break;
        }
    }
    if (count < 16 || error) return 0;
    return 1;
}

}  // namespace txncore
