#include <gtest/gtest.h>

#include "clientdb/client_db.h"
#include "clientdb/sqlite.h"
#include "gbk_like.h"

namespace clientdb {
namespace {

TEST(ClientDbGbkLike, MatchesWholeCharactersOfGbkAndUtf8Texts) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    ASSERT_EQ(detail::InstallGbkLike(db), SQLITE_OK);
    const struct {
        std::string text, pattern;
        const char* escape;
        int match;
    } cases[] = {
        {"李四", "%张%", nullptr, 0},  // SQLite's own LIKE says 1
        {"张三", "%张%", nullptr, 1},
        {"建设银行深圳分行", "%银行%", nullptr, 1},
        {"建设银行", "建_银行", nullptr, 1},  // '_' is one character, two bytes
        {"建设银行", "建__银行", nullptr, 0},
        {"ABC-def", "abc%DEF", nullptr, 1},  // ASCII folds as before
        {"abc", "%B%", nullptr, 1},
        {"\x81\x61", "%\x81\x41%", nullptr, 0},  // a trail byte is no letter
        {"x\x81\x61", "x\x81\x41", nullptr, 0},
        {"50%off", "50\\%%", "\\", 1},
        {"500off", "50\\%%", "\\", 0},
        {"a_b", "%\\_%", "\\", 1},
        {"", "%", nullptr, 1},
        {"x", "", nullptr, 0},
        {AnsiToUtf8("茶叶"), AnsiToUtf8("%叶"), nullptr, 1},  // UTF-8 names
        {AnsiToUtf8("茶叶"), AnsiToUtf8("_叶"), nullptr, 1},
        {"12.00", "12", nullptr, 0},
        {"102581000125", "%012%", nullptr, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        const std::string sql = c.escape ? "select ? like ? escape ?" : "select ? like ?";
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), SQLITE_OK);
        sqlite3_bind_text(st, 1, c.text.data(), static_cast<int>(c.text.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, c.pattern.data(), static_cast<int>(c.pattern.size()), SQLITE_TRANSIENT);
        if (c.escape) sqlite3_bind_text(st, 3, c.escape, -1, SQLITE_TRANSIENT);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        EXPECT_EQ(sqlite3_column_int(st, 0), c.match);
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
}

}  // namespace
}  // namespace clientdb

namespace clientdb {
namespace {

int LikeResult(sqlite3* db, const std::string& text, const std::string& pattern, bool escape) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, escape ? "select ? like ? escape '!'" : "select ? like ?", -1, &st, nullptr);
    sqlite3_bind_text(st, 1, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, pattern.data(), static_cast<int>(pattern.size()), SQLITE_TRANSIENT);
    const int r = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
    sqlite3_finalize(st);
    return r;
}

// On ASCII texts SQLite's own LIKE is right: ours must agree with it.
TEST(ClientDbGbkLike, AgreesWithSqliteOnAsciiTexts) {
    sqlite3 *ours = nullptr, *theirs = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &ours), SQLITE_OK);
    ASSERT_EQ(sqlite3_open(":memory:", &theirs), SQLITE_OK);
    ASSERT_EQ(detail::InstallGbkLike(ours), SQLITE_OK);
    std::uint32_t seed = 12345;
    auto next = [&seed](std::uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    const char textChars[] = "abB!";
    const char patternChars[] = "aAb%_!";
    for (int i = 0; i < 3000; ++i) {
        std::string text, pattern;
        for (std::uint32_t k = next(7); k > 0; --k) text += textChars[next(4)];
        for (std::uint32_t k = next(6); k > 0; --k) pattern += patternChars[next(6)];
        const bool escape = next(2) == 1;
        SCOPED_TRACE(text + " LIKE " + pattern + (escape ? " ESCAPE !" : ""));
        const int expected = LikeResult(theirs, text, pattern, escape);
        if (expected < 0) continue;  // SQLite refuses a pattern ending in the escape
        EXPECT_EQ(LikeResult(ours, text, pattern, escape), expected);
    }
    sqlite3_close(ours);
    sqlite3_close(theirs);
}

}  // namespace
}  // namespace clientdb
