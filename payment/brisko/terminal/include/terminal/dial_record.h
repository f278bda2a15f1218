#pragma once
// The dial-up terminal's record: eighteen text slots that its init and trade
// replies fill and the front-end messages read back.

#include <cstddef>

namespace brisko {

struct DialTradeRecord {
    static constexpr int kSlots = 18;
    static constexpr std::size_t kSize = 545;
    char bytes[kSize] = {};

    static std::size_t offset(int slot);
    static std::size_t width(int slot);  // 30, slot 6 35
    char* slot(int i) { return bytes + offset(i); }
    const char* slot(int i) const { return bytes + offset(i); }
    // Fills the whole slot ("0" characters in slots 3 and 4, zero bytes
    // elsewhere), then copies at most the slot's width of src to its start.
    void Store(int i, const void* src, std::size_t n);
};

}  // namespace brisko
