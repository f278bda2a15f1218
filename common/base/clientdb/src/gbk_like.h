#pragma once

struct sqlite3;

namespace clientdb::detail {

// Replaces SQLite's LIKE on a connection by one that walks GBK texts by their
// characters. SQLite's own reads every byte from 0xC0 up as a broken UTF-8
// character, so "%张%" matched any two such bytes. UTF-8 texts (the goods and
// booth names) are walked as UTF-8. '%', '_', ESCAPE and ASCII case folding
// behave as before. Returns the SQLite code.
int InstallGbkLike(sqlite3* db);

}  // namespace clientdb::detail
