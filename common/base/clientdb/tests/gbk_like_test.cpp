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
