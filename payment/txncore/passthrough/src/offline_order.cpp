#include "passthrough/offline_order.h"

#include <cstring>

namespace txncore::posp {

bool Base36(unsigned long value, std::size_t width, std::string& out) {
    static const char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string s;
    do {
        s.insert(s.begin(), kDigits[value % 36]);
        value /= 36;
    } while (value != 0);
    if (s.size() > width) return false;
    out = std::string(width - s.size(), '0') + s;
    return true;
}

int MakeOfflineOrderNumber(const std::string& storedTerminal, const platform::CalendarTime& at, std::string& out) {
    const std::string term = storedTerminal.size() == 8 ? storedTerminal : std::string(8, '0');
    unsigned long n = 0;
    for (const char c : term) {
        if (c < '0' || c > '9') break;
        n = n * 10 + static_cast<unsigned long>(c - '0');
    }
    std::string number = "Z", part;
    const struct {
        unsigned long value;
        std::size_t width;
        int failure;
    } parts[] = {{n, 6, -1},           {at.year % 10u, 1, -2}, {at.month, 1, -3}, {at.day, 1, -4},
                 {at.hour, 1, -5},     {at.minute, 2, -6},     {at.second, 2, -7}};
    for (const auto& p : parts) {
        if (!Base36(p.value, p.width, part)) return p.failure;
        number += part;
    }
    out = number + "0";
    return 0;
}

int OfflineCreateOrder(PospHost& host, char* buffer) {
    sale::SaleHost& base = host.base();
    base.log("脱机订单号生成开始", "信息");
    host.preflight();
    if (!buffer) return -1;
    const std::string stored = base.readParam("CYTerminal").substr(0, 32);
    std::string number;
    if (const int r = MakeOfflineOrderNumber(stored, base.localNow(), number)) return r;
    std::memcpy(buffer, number.data(), kOfflineOrderLength);
    base.log("脱机订单号生成结束", "信息");
    return 0;
}

}  // namespace txncore::posp
