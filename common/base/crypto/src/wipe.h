#pragma once

#include <cstddef>

namespace crypto::detail {

// Clears key material the compiler might otherwise consider dead.
inline void Wipe(void* p, std::size_t n) {
    volatile unsigned char* v = static_cast<volatile unsigned char*>(p);
    while (n--) *v++ = 0;
}

}  // namespace crypto::detail
