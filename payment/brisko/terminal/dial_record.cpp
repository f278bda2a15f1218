#include "terminal/dial_record.h"

#include <algorithm>
#include <cstring>

namespace brisko {

std::size_t DialTradeRecord::offset(int slot) {
    // Slot 6 is five bytes wider than the rest, which shifts every later slot.
    return slot <= 6 ? static_cast<std::size_t>(slot) * 30 : 215 + static_cast<std::size_t>(slot - 7) * 30;
}

std::size_t DialTradeRecord::width(int slot) {
    return slot == 6 ? 35 : 30;
}

void DialTradeRecord::Store(int i, const void* src, std::size_t n) {
    if (i < 0 || i >= kSlots) return;
    char* s = slot(i);
    std::memset(s, (i == 3 || i == 4) ? '0' : 0, width(i));
    if (src) std::memcpy(s, src, std::min(n, width(i)));
}

}  // namespace brisko
