#pragma once

#include <string.h>
#include <cstddef>

namespace crypto::detail {

// Clears key material the compiler might otherwise consider dead.
inline void Wipe(void* p, std::size_t n) {
    explicit_bzero(p, n);
}

}  // namespace crypto::detail
