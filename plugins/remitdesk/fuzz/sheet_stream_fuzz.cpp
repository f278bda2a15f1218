// What a sheet reader hands back, of any bytes: a sheet whose every cell lies
// inside it, or a refusal.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "sheet_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* d, std::size_t n) {
    const auto s = sheet::Decode(std::string_view(reinterpret_cast<const char*>(d), n));
    if (s)
        for (const auto& cell : s->cells)
            if ((cell.first >> 32) >= s->rows || (cell.first & 0xFFFFFFFFu) >= s->columns) __builtin_trap();
    return 0;
}
