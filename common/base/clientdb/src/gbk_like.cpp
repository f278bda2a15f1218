/*
 * Implements SQL LIKE over bytes that may be GBK or UTF-8, both as a function registered on a
 * connection and as a pattern object for texts already in memory. A comparison reads both texts as
 * UTF-8 when both are well formed, otherwise both as GBK. A plain %text% pattern then goes to
 * Contains and other patterns to Walk. Both step through the text by CharLen, so a match starts on
 * a character boundary of the chosen reading. The Text views own nothing: their bytes belong to
 * the caller, the pattern object or SQLite and must outlive the call.
 */
#include "gbk_like.h"

#include <cstddef>
#include <string>

#include "clientdb/sqlite.h"

namespace clientdb::detail {
namespace {

using Byte = unsigned char;

struct Text {
    const Byte* s;
    std::size_t n;
};

// The test is structural: a lead byte gives the length, and the bytes after it must be
// continuation bytes. ASCII and empty texts pass. The GBK bytes D5 C5 fail, because D5 announces
// two bytes and C5 is no continuation byte.
bool ValidUtf8(Text t) {
    std::size_t i = 0;
    while (i < t.n) {
        const Byte c = t.s[i];
        std::size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + len > t.n) return false;
        for (std::size_t k = 1; k < len; ++k)
            if ((t.s[i + k] & 0xC0) != 0x80) return false;
        i += len;
    }
    return true;
}

// Needs i < t.n. The result is at least 1 and is cut to the bytes left, so loops advance and a
// character broken off at the end is not read past.
std::size_t CharLen(Text t, std::size_t i, bool utf8) {
    const Byte c = t.s[i];
    std::size_t len = 1;
    if (utf8)
        len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
    else if (c >= 0x81 && c <= 0xFE)
        len = 2;
    return i + len <= t.n ? len : t.n - i;
}

Byte Fold(Byte c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<Byte>(c - 'A' + 'a') : c;
}

// Only single-byte characters fold: a GBK trail byte may look like a letter.
bool SameChar(Text a, std::size_t i, std::size_t la, Text b, std::size_t j, std::size_t lb) {
    if (la != lb) return false;
    if (la == 1) return Fold(a.s[i]) == Fold(b.s[j]);
    for (std::size_t k = 0; k < la; ++k)
        if (a.s[i + k] != b.s[j + k]) return false;
    return true;
}

enum class Token { Any, One, Literal, Never };

// The pattern element at p: its kind, where its literal character starts and its
// length, and where the next element starts.
Token Next(Text p, std::size_t i, bool utf8, Text esc, std::size_t& litAt, std::size_t& litLen,
           std::size_t& next) {
    std::size_t len = CharLen(p, i, utf8);
    const bool escape = esc.n > 0 && len == esc.n && SameChar(p, i, len, esc, 0, esc.n);
    // Escape is tested before the wildcards, so an escaped '%' or '_' comes back as a literal.
    if (escape && i + len == p.n) {  // an escape with nothing after it matches nothing, as in SQLite
        next = p.n;
        return Token::Never;
    }
    if (escape) {
        litAt = i + len;
        litLen = CharLen(p, litAt, utf8);
        next = litAt + litLen;
        return Token::Literal;
    }
    litAt = i;
    litLen = len;
    next = i + len;
    if (len == 1 && p.s[i] == '%') return Token::Any;
    if (len == 1 && p.s[i] == '_') return Token::One;
    return Token::Literal;
}

// The searches' usual pattern, '%' text '%' with no other wildcard: a search
// for the text at each character start.
bool ContainsPattern(Text p, Text esc) {
    // Refusing is always allowed here, as Walk handles every pattern. A GBK trail byte equal to
    // '_' (0x5F) also refuses, which costs speed but not correctness.
    if (p.n < 2 || p.s[0] != '%' || p.s[p.n - 1] != '%') return false;
    for (std::size_t i = 1; i + 1 < p.n; ++i)
        if (p.s[i] == '%' || p.s[i] == '_' || (esc.n > 0 && p.s[i] == esc.s[0])) return false;
    return true;
}

bool Contains(Text t, Text lit, bool utf8) {
    if (lit.n == 0) return true;
    // Stepping by characters keeps B0 A1 from matching inside C4 B0 A1 A1 read as GBK: the tries
    // start at offsets 0 and 2, not at 1.
    for (std::size_t i = 0; i + lit.n <= t.n; i += CharLen(t, i, utf8)) {
        std::size_t k = 0;
        while (k < lit.n) {
            const std::size_t len = CharLen(lit, k, utf8);
            if (!SameChar(lit, k, len, t, i + k, CharLen(t, i + k, utf8))) break;
            k += len;
        }
        if (k == lit.n) return true;
    }
    return false;
}

// The walk with wildcards; `utf8` tells how both texts are read.
bool Walk(Text p, Text t, Text esc, bool utf8) {
    // Only the latest '%' needs remembering. With %ab on "aab", the 'b' fails at offset 1, so '%'
    // takes the first 'a' and the walk resumes at offset 1, where "ab" fits.
    std::size_t pi = 0, ti = 0;
    bool star = false;
    std::size_t starP = 0, starT = 0;
    while (ti < t.n) {
        if (pi < p.n) {
            std::size_t at, len, next;
            const Token k = Next(p, pi, utf8, esc, at, len, next);
            if (k == Token::Any) {
                star = true;
                starP = next;
                starT = ti;
                pi = next;
                continue;
            }
            const std::size_t tl = CharLen(t, ti, utf8);
            if (k == Token::One || (k == Token::Literal && SameChar(p, at, len, t, ti, tl))) {
                pi = next;
                ti += tl;
                continue;
            }
        }
        if (!star) return false;
        starT += CharLen(t, starT, utf8);  // let the last '%' take one more character
        ti = starT;
        pi = starP;
    }
    // With the text used up, what is left of the pattern must be '%' alone, as other elements need
    // a character.
    while (pi < p.n) {
        std::size_t at, len, next;
        if (Next(p, pi, utf8, esc, at, len, next) != Token::Any) return false;
        pi = next;
    }
    return true;
}

bool Like(Text p, Text t, Text esc) {
    const bool utf8 = ValidUtf8(p) && ValidUtf8(t);
    if (ContainsPattern(p, esc)) return Contains(t, {p.s + 1, p.n - 2}, utf8);
    return Walk(p, t, esc, utf8);
}

Text Of(std::string_view s) {
    return {reinterpret_cast<const Byte*>(s.data()), s.size()};
}

Text Arg(sqlite3_value* v) {
    // The text is fetched before its length, because fetching may convert the value and the length
    // must be that of the converted text.
    const auto* s = static_cast<const Byte*>(sqlite3_value_text(v));
    return {s, s ? static_cast<std::size_t>(sqlite3_value_bytes(v)) : 0};
}

void LikeFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    // like(pattern, text [, escape]), as "text LIKE pattern [ESCAPE e]" calls it.
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    Text esc{nullptr, 0};
    if (argc == 3) {
        esc = Arg(argv[2]);
        const bool utf8 = ValidUtf8(esc);
        // The escape is measured in its own encoding, so one multi-byte character is accepted too.
        if (esc.n == 0 || CharLen(esc, 0, utf8) != esc.n) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
    }
    sqlite3_result_int(ctx, Like(Arg(argv[0]), Arg(argv[1]), esc) ? 1 : 0);
}

}  // namespace

GbkLikePattern::GbkLikePattern(std::string_view pattern)
    : pattern_(pattern), utf8_(ValidUtf8(Of(pattern_))), contains_(ContainsPattern(Of(pattern_), {nullptr, 0})) {}

bool GbkLikePattern::IsUtf8(std::string_view text) {
    return ValidUtf8(Of(text));
}

bool GbkLikePattern::Matches(std::string_view text, bool textUtf8) const {
    const Text p = Of(pattern_), t = Of(text);
    const bool utf8 = utf8_ && textUtf8;
    return contains_ ? Contains(t, {p.s + 1, p.n - 2}, utf8) : Walk(p, t, {nullptr, 0}, utf8);
}

int InstallGbkLike(sqlite3* db) {
    // SQLite calls the two-argument form without ESCAPE and the three-argument form with it, so
    // both have to be replaced to agree.
    int rc = sqlite3_create_function(db, "like", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, LikeFunction,
                                     nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function(db, "like", 3, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, LikeFunction,
                                     nullptr, nullptr);
    return rc;
}

}  // namespace clientdb::detail
