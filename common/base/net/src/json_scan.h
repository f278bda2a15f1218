#pragma once

// Where a JSON string's plain run ends, 16 bytes a step where the machine has
// SSE2: the byte-by-byte loops were the dearest part of reading a reply and of
// writing a request.

#include <array>
#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace json_scan {

// For the bytes short of a whole step: 1 where a string's plain run ends (the
// quotation mark, the backslash), 2 where an escape is needed (also controls).
inline constexpr std::array<unsigned char, 256> kStops = [] {
    std::array<unsigned char, 256> stops{};
    for (int c = 0; c < 0x20; ++c) stops[static_cast<std::size_t>(c)] = 2;
    stops['"'] = stops['\\'] = 3;
    return stops;
}();

// The first quotation mark or backslash in [at, end), or end.
inline const char* StringStop(const char* at, const char* end) {
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    for (; end - at >= 16; at += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const int hits =
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)));
        if (hits) return at + __builtin_ctz(static_cast<unsigned>(hits));
    }
#endif
    while (at != end && !(kStops[static_cast<unsigned char>(*at)] & 1)) ++at;
    return at;
}

// The first byte in [at, end) that a JSON string cannot hold as it is: the
// quotation mark, the backslash and the controls below 0x20; or end.
inline const char* EscapeNeeded(const char* at, const char* end) {
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i space = _mm_set1_epi8(' ');
    for (; end - at >= 16; at += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        // Unsigned: max(b, 0x20) == b exactly when b >= 0x20, GBK bytes included.
        const __m128i control =
            _mm_xor_si128(_mm_cmpeq_epi8(_mm_max_epu8(bytes, space), bytes), _mm_set1_epi8(-1));
        const int hits = _mm_movemask_epi8(_mm_or_si128(
            control, _mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash))));
        if (hits) return at + __builtin_ctz(static_cast<unsigned>(hits));
    }
#endif
    while (at != end && !kStops[static_cast<unsigned char>(*at)]) ++at;
    return at;
}

}  // namespace json_scan
