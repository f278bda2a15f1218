/*
 * Tests CLocalParamDb on real SQLite files in temporary folders. Most tests act through the store
 * and then read the file back over a second connection, so they see what was committed and not
 * what the object remembers. A clock set by the test makes dated rows exact. The return codes are
 * part of what is tested: 0 is success for most calls, and negative values tell the failures
 * apart.
 */
#include "txncore/local_param_db.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "testkit/temp_dir.h"

using namespace txncore;

namespace {

// A fixed local time for the dated rows.
std::chrono::system_clock::time_point localTime(int y, int mo, int d, int h, int mi, int s, int ms) {
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    // A negative value lets mktime work out whether daylight saving applies on that date.
    tm.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&tm)) + std::chrono::milliseconds(ms);
}

// Reads rows straight from the file, apart from the class under test.
std::vector<std::vector<std::string>> rows(const std::string& path, const std::string& sql) {
    // Opens its own connection on each call, so rows still queued or uncommitted in the store do
    // not show. A failed open or prepare yields no rows, just like an empty table.
    sqlite3* db = nullptr;
    std::vector<std::vector<std::string>> out;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) return out;
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK) {
        while (sqlite3_step(s) == SQLITE_ROW) {
            std::vector<std::string> r;
            for (int i = 0; i < sqlite3_column_count(s); ++i) {
                const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
                // A NULL column gets a visible mark, which keeps it apart from an empty text.
                r.emplace_back(t ? t : "<null>");
            }
            out.push_back(r);
        }
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    return out;
}

// The asserts leave only this helper; the calling test is marked failed but runs on.
void exec(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    sqlite3_close(db);
}

// Opens a new default-form store for each test. The order of the members matters: path_ is built
// from dir_, and db_ is destroyed before the folder object its file lives in.
class Store : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(db_.Open(path_), 0); }
    testkit::TempDir dir_{"store"};
    std::string path_ = dir_.str() + "/brisko.sqlite";
    CLocalParamDb db_;
};

}  // namespace

TEST_F(Store, OpenCreatesTheTablesOnceAndCloseReports) {
    const auto tables = rows(path_, "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name;");
    ASSERT_EQ(tables.size(), 4u);
    EXPECT_EQ(tables[0][0], "ICTransResult");
    EXPECT_EQ(tables[1][0], "Log");
    EXPECT_EQ(tables[2][0], "Log2");
    EXPECT_EQ(tables[3][0], "Ter_information");
    ASSERT_EQ(db_.SetTerParam("ComPort", "3"), 0);
    // Close gives 1 when it closed an open store and 0 when there was nothing to close.
    EXPECT_EQ(db_.Close(), 1);
    EXPECT_EQ(db_.Close(), 0);
    EXPECT_EQ(db_.Open(path_), 0);  // existing file, all four tables: nothing changes
    EXPECT_EQ(rows(path_, "SELECT * FROM Ter_information;").size(), 1u);

    // The terminal link form makes two tables where the default form makes four.
    CLocalParamDb link(StoreForm::TerminalLink);
    const std::string other = dir_.str() + "/link.sqlite";
    ASSERT_EQ(link.Open(other), 0);
    EXPECT_EQ(rows(other, "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name;").size(), 2u);

    CLocalParamDb bad;
    // Open does not create missing parent folders.
    EXPECT_EQ(bad.Open(dir_.str() + "/missing/dir/x.sqlite"), -2);
    EXPECT_FALSE(bad.IsOpen());
}

TEST_F(Store, TerminalParametersInsertUpdateAndRead) {
    ASSERT_EQ(db_.SetTerParam("Serial", "0123456789"), 0);
    // The second set replaces the value, so the table still holds a single row.
    ASSERT_EQ(db_.SetTerParam("Serial", "9876543210"), 0);
    EXPECT_EQ(rows(path_, "SELECT * FROM Ter_information;"),
              (std::vector<std::vector<std::string>>{{"Serial", "N", "9876543210"}}));

    char buf[16] = {};
    // The size passed is the room for the value alone: ten characters do not fit in 9 and just fit
    // in 10.
    EXPECT_EQ(db_.GetTerParam("Serial", buf, 9), -3);
    EXPECT_EQ(db_.GetTerParam("Serial", buf, 10), 0);
    EXPECT_EQ(std::string(buf, 10), "9876543210");
    EXPECT_EQ(buf[10], '\0');  // no terminator written: the caller cleared it
    EXPECT_EQ(db_.GetTerParam("Nothing", buf, 10), -2);

    // Names and values are bound, never part of the statement.
    const char* nasty = "x'); DROP TABLE Ter_information; --";
    ASSERT_EQ(db_.SetTerParam(nasty, "温馨'提示"), 0);
    char v[32] = {};
    EXPECT_EQ(db_.GetTerParam(nasty, v, 31), 0);
    EXPECT_STREQ(v, "温馨'提示");

    // Several rows with one name: the last one read wins.
    exec(path_, "INSERT INTO Ter_information VALUES('Dup','N','first'),('Dup','N','second');");
    char d[16] = {};
    EXPECT_EQ(db_.GetTerParam("Dup", d, 15), 0);
    EXPECT_STREQ(d, "second");

    const std::string big(1024, 'b');
    ASSERT_EQ(db_.SetTerParam("Big", big.c_str()), 0);
    // The buffer has room for 1024 bytes, so the refusal can only come from the store's own limit
    // on a value.
    std::vector<char> huge(2048);
    EXPECT_EQ(db_.GetTerParam("Big", huge.data(), 2000), -3);  // values hold at most 1023 bytes
}

TEST_F(Store, EnvironmentParametersNeedTheInstalledTable) {
    char buf[64] = {};
    // Code -1 means the table cannot be read, while -2 below means the table is there but has no
    // such name.
    EXPECT_EQ(db_.GetEnvParam("url", buf, 63), -1);  // Env_info comes with the installation
    EXPECT_EQ(db_.SetEnvParam("url", "x"), -1);
    exec(path_,
         "CREATE TABLE Env_info(Param_name TEXT,Param_type TEXT,Param_val TEXT);"
         "INSERT INTO Env_info VALUES('url','N','http://127.0.0.1:9080/cgi-bin/entrans');");
    EXPECT_EQ(db_.GetEnvParam("url", buf, 63), 0);
    EXPECT_STREQ(buf, "http://127.0.0.1:9080/cgi-bin/entrans");
    EXPECT_EQ(db_.GetEnvParam("SerialNo", buf, 63), -2);
    // Once the table exists, setting an unknown name inserts it with type N.
    EXPECT_EQ(db_.SetEnvParam("SerialNo", "7"), 0);
    EXPECT_EQ(rows(path_, "SELECT * FROM Env_info WHERE Param_name='SerialNo';"),
              (std::vector<std::vector<std::string>>{{"SerialNo", "N", "7"}}));
}

// Milliseconds are padded to two digits, not three: 7 is written as ".07" and 123 as ".123". The
// text is masked on its way in, so the card number must be found only with its middle starred.
TEST_F(Store, LogRowsCarryDateTimeAndMaskedTexts) {
    db_.SetClock([] { return localTime(2015, 3, 5, 9, 5, 3, 7); });
    ASSERT_EQ(db_.AddLog("信息", "card 6222021234567890128 track 6222021234567890128=25121010000"), 0);
    db_.SetClock([] { return localTime(2015, 3, 5, 14, 5, 9, 123); });
    ASSERT_EQ(db_.AddLog("警告", "plain"), 0);
    const auto r = rows(path_, "SELECT * FROM Log2;");
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0][0], "2015-03-05");
    EXPECT_EQ(r[0][1], "09:05:03.07");
    EXPECT_EQ(r[1][1], "14:05:09.123");
    EXPECT_EQ(r[0][2], "信息");
    EXPECT_EQ(r[0][3].find("6222021234567890128"), std::string::npos);
    EXPECT_NE(r[0][3].find("622202*********0128"), std::string::npos);
    // AddLog of the default form writes to Log2; Log stays empty.
    EXPECT_EQ(rows(path_, "SELECT * FROM Log;").size(), 0u);
}

// A queued row takes its time when queued, not when written. The clock moves on between calls, so
// times .01, .02 and .03 in rowid order prove both the stamping and that the queue goes in ahead
// of the row that triggers the write.
TEST_F(Store, QueuedLogRowsLandInOrderWithTheNextWriteOrAtClose) {
    // Counts over a separate connection, so it sees only committed rows.
    const auto count = [&] { return rows(path_, "SELECT count(*) FROM Log2;")[0][0]; };
    db_.SetClock([] { return localTime(2015, 3, 5, 9, 0, 0, 1); });
    db_.QueueLog("sent", "card 6222021234567890128");
    db_.SetClock([] { return localTime(2015, 3, 5, 9, 0, 0, 2); });
    db_.QueueLog("sent", "second");
    EXPECT_EQ(count(), "0");  // nothing written yet
    db_.SetClock([] { return localTime(2015, 3, 5, 9, 0, 0, 3); });
    ASSERT_EQ(db_.AddLog("own", "third"), 0);
    EXPECT_EQ(rows(path_, "SELECT date, time, Information FROM Log2 ORDER BY rowid;"),
              (std::vector<std::vector<std::string>>{
                  {"2015-03-05", "09:00:00.01", "card 622202*********0128"},
                  {"2015-03-05", "09:00:00.02", "second"},
                  {"2015-03-05", "09:00:00.03", "third"}}));

    // A parameter set takes them too; FlushLog and Close write what is left.
    db_.QueueLog("sent", "fourth");
    // Three rows are stored by now; this set brings the queued fourth along.
    ASSERT_EQ(db_.SetTerParam("k", "v"), 0);
    EXPECT_EQ(count(), "4");
    db_.QueueLog("sent", "fifth");
    EXPECT_EQ(db_.FlushLog(), 0);
    EXPECT_EQ(count(), "5");
    db_.QueueLog("sent", "sixth");
    // The result is 1 as for any open store, and the sixth row must be in the file afterwards.
    EXPECT_EQ(db_.Close(), 1);
    EXPECT_EQ(count(), "6");
    db_.QueueLog("sent", "closed");  // a closed store keeps nothing, as AddLog
    EXPECT_EQ(db_.FlushLog(), 0);
}

// Thirty days before 31 March is 1 March. The cut date itself is kept and only earlier rows go, so
// 28 February is the one removed.
TEST_F(Store, PurgeKeepsTheLastDays) {
    db_.SetClock([] { return localTime(2015, 3, 31, 12, 0, 0, 0); });
    exec(path_,
         "INSERT INTO Log2 VALUES('2015-02-28','1','e','i'),('2015-03-01','1','e','i'),"
         "('2015-03-31','1','e','i');");
    // Ten characters of date and the terminator.
    char cut[11];
    EXPECT_EQ(db_.DateDaysAgo(30, cut), 1);
    EXPECT_STREQ(cut, "2015-03-01");
    ASSERT_EQ(db_.PurgeLog(30), 0);
    EXPECT_EQ(rows(path_, "SELECT date FROM Log2 ORDER BY date;"),
              (std::vector<std::vector<std::string>>{{"2015-03-01"}, {"2015-03-31"}}));
    // Without the table, purging and adding fail with codes of their own.
    exec(path_, "DROP TABLE Log2;");
    EXPECT_EQ(db_.PurgeLog(30), -4);
    EXPECT_EQ(db_.AddLog("e", "i"), -3);
}

// Checks the order number and both texts byte for byte; the first two columns are not compared.
TEST_F(Store, IcResultsAreStoredAsUtf8) {
    db_.SetClock([] { return localTime(2015, 3, 5, 9, 5, 3, 7); });
    ASSERT_EQ(db_.AddIcResult("20150305000001", "失败", "联机返回数据异常"), 0);
    const auto r = rows(path_, "SELECT * FROM ICTransResult;");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0][2], "20150305000001");
    EXPECT_EQ(r[0][3], u8"失败");
    EXPECT_EQ(r[0][4], u8"联机返回数据异常");
}

// Prefixes are tried from six digits downwards. 622202 matches the six-digit row and gives debit;
// 622209 has no such row, so its first five, 62220, give credit. 629999 could match only the
// two-digit row, which is not considered.
TEST(StoreCardBin, LongestPrefixWins) {
    testkit::TempDir dir("cardbin");
    const std::string path = dir.str() + "/cardbin.db3";
    CLocalParamDb db;
    ASSERT_EQ(db.Open(path), 0);
    char type[16] = {};
    EXPECT_EQ(db.FindCardType("6222021234567890123", type, 15), -1);  // no table yet
    exec(path,
         "CREATE TABLE t_card_bin(issue_data TEXT, card_type TEXT);"
         "INSERT INTO t_card_bin VALUES('622202','debit'),('62220','credit'),('62','short');");
    EXPECT_EQ(db.FindCardType("6222021234567890123", type, 15), 0);
    EXPECT_STREQ(type, "debit");
    // Cleared so that nothing of the first answer can pass for part of the second.
    std::memset(type, 0, sizeof type);
    EXPECT_EQ(db.FindCardType("6222091234567890123", type, 15), 0);
    EXPECT_STREQ(type, "credit");
    EXPECT_EQ(db.FindCardType("6299991234567890123", type, 15), -2);  // two digits are never tried
    // The row is found, but "debit" needs five bytes and only four are offered.
    EXPECT_EQ(db.FindCardType("622202", type, 4), -3);
    EXPECT_EQ(db.FindCardType("6222", type, 15), -2);  // shorter numbers are taken whole
}

TEST_F(Store, WaitsForAnotherWriterInsteadOfLosingTheRow) {
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once, so the store meets a busy database until the
    // commit.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; INSERT INTO Log VALUES('a','b','c','d');", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    // The lock is held for about 300 ms while the main thread is already trying to write. That
    // thread leaves this connection alone until the join.
    std::thread commit([other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        sqlite3_exec(other, "COMMIT;", nullptr, nullptr, nullptr);
    });
    // Returns 0 only if the store waits out the lock; giving up on the first busy answer would
    // fail here.
    EXPECT_EQ(db_.SetTerParam("LastActiviteCom", "5"), 0);
    commit.join();
    sqlite3_close(other);
    char v[4] = {};
    EXPECT_EQ(db_.GetTerParam("LastActiviteCom", v, 3), 0);
    EXPECT_STREQ(v, "5");
}

namespace {

namespace fs = std::filesystem;

// Keeps just the permission bits, so the result compares directly with an expected mode.
fs::perms ModeOf(const std::string& path) {
    return fs::status(path).permissions() & fs::perms::mask;
}

}  // namespace

// The store holds key blocks: made owner-only, and a store or journal left
// readable by an older version is made owner-only again when opened.
TEST(StoreMode, TheStoreAndItsJournalAreOwnerOnly) {
    // With no mask, no permission bits are removed on creation, so owner-only files must be the
    // store's own doing. The earlier mask is put back at the end.
    const mode_t was = ::umask(0);  // the widest a process may run with
    const auto ownerOnly = fs::perms::owner_read | fs::perms::owner_write;
    for (const bool existed : {false, true}) {
        SCOPED_TRACE(existed ? "existed readable" : "new");
        testkit::TempDir dir{"store-mode"};
        const std::string path = dir.str() + "/brisko.sqlite";
        // Builds the older state: a database and an empty journal beside it, both open to
        // everybody.
        if (existed) {
            exec(path, "CREATE TABLE t(a);");
            std::ofstream(path + "-journal");
            fs::permissions(path, fs::perms::all);
            fs::permissions(path + "-journal", fs::perms::all);
        }
        CLocalParamDb db;
        ASSERT_EQ(db.Open(path), 0);
        // A real write, so that the log and index files checked below exist.
        ASSERT_EQ(db.SetTerParam("YLtpktak_8", std::string(48, 'A').c_str()), 0);
        EXPECT_EQ(ModeOf(path), ownerOnly);
        // The write-ahead log and its index stay while the store is open.
        for (const char* side : {"-wal", "-shm"}) {
            ASSERT_TRUE(fs::exists(path + side)) << side;
            EXPECT_EQ(ModeOf(path + side), ownerOnly) << side;
        }
        // A journal left from before is gone with the switch to the log, or owner-only.
        if (existed && fs::exists(path + "-journal")) {
            EXPECT_EQ(ModeOf(path + "-journal"), ownerOnly);
        }
    }
    ::umask(was);
}
