#pragma once

#include <string>
#include <string_view>

struct sqlite3;

namespace clientdb::detail {

// Replaces SQLite's LIKE on a connection by one that walks GBK texts by their
// characters. SQLite's own reads every byte from 0xC0 up as a broken UTF-8
// character, so "%张%" matched any two such bytes. UTF-8 texts (the goods and
// booth names) are walked as UTF-8. '%', '_', ESCAPE and ASCII case folding
// behave as before. Returns the SQLite code.
int InstallGbkLike(sqlite3* db);

// The same LIKE (no ESCAPE) for texts read out of the store, the pattern
// looked at once for a run of texts.
class GbkLikePattern {
public:
    explicit GbkLikePattern(std::string_view pattern);
    static bool IsUtf8(std::string_view text);
    // `textUtf8`: IsUtf8 of the text, worked out once where it is kept.
    bool Matches(std::string_view text, bool textUtf8) const;

private:
    std::string pattern_;
    bool utf8_;
    bool contains_;
};

}  // namespace clientdb::detail
