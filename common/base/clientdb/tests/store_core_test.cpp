// Opening, the shipped encryption, the made tables, the generic row operations,
// the terminal parameter and the store mutex.

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include "store_fixture.h"

namespace clientdb::testing {
namespace {

using namespace std::chrono_literals;

// Reads in binary so that bytes compare exactly. A file that cannot be opened gives an empty
// string, the same as an empty file.
std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Gives the first column of the first row. A refused statement, no row and a null all come back as
// "", so a caller comparing with a real value fails in each of these cases.
std::string FirstText(sqlite3* db, const char* sql) {
    sqlite3_stmt* st = nullptr;
    std::string out;
    // The column's text belongs to the statement and dies with it, so it is copied into the result
    // before the finalize below. Finalizing a statement that was never prepared is a no-op.
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW &&
        sqlite3_column_text(st, 0))
        out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    return out;
}

// Takes a delivered file through encryption, removal and reopening, then runs the removal a second
// time. The row counts show that the content came through, the header bytes that the file on disk
// is plain.
TEST(ClientDbShippedEncryption, RemovedFromTheDeliveredFileAndPlainFileLeftAlone) {
    testkit::TempDir dir("clientdb-enc");
    const auto plain = dir.path() / "plain.db", path = dir.path() / "client.db";
    ASSERT_EQ(fixture::MakeDeliveredDb(plain), "");
    ASSERT_EQ(fixture::MakeEncryptedCopy(plain, path, kDefaultShippedKey), "");
    // A plain SQLite file begins with these 15 characters and a zero byte. Checking first that
    // they are absent proves the copy really was encrypted; otherwise the check after the removal
    // would pass without any work done.
    ASSERT_NE(ReadAll(path).substr(0, 15), "SQLite format 3");

    CClientDb store;
    EXPECT_EQ(store.RemoveShippedEncryption(path.string()), 0);
    EXPECT_EQ(ReadAll(path).substr(0, 15), "SQLite format 3");
    // Bytes 18 and 19 of the SQLite header are the write and read format versions: 2 stands for
    // write-ahead logging, 1 for a rollback journal.
    EXPECT_EQ(ReadAll(path).substr(18, 2), std::string("\2\2")) << "made in the logged mode";
    // The conversion's working copy and its side files must not stay beside the finished store.
    for (const char* left : {".plain", ".plain-journal", ".plain-wal"})
        EXPECT_FALSE(std::filesystem::exists(path.string() + left)) << left;
    ASSERT_TRUE(store.Open(path.string()));
    EXPECT_EQ(store.CountRows("PayCount"), 8);
    EXPECT_EQ(store.CountRows("ProvInfo"), 3);
    store.Close();

    // Every start runs the step again, on a file that is plain by now.
    const std::string before = ReadAll(path);
    EXPECT_EQ(store.RemoveShippedEncryption(path.string()), 0);
    // The whole content is compared, so a second run that rewrote even one header byte would fail
    // here, although it returned 0.
    EXPECT_EQ(ReadAll(path), before);
    ASSERT_TRUE(store.Open(path.string()));
    EXPECT_EQ(store.CountRows("PayCount"), 8);
}

// A failed removal must leave the file byte for byte as it was, so that a later run with the right
// key can still convert it.
TEST(ClientDbShippedEncryption, WrongKeyOrMissingFileChangesNothing) {
    testkit::TempDir dir("clientdb-enc");
    const auto plain = dir.path() / "plain.db", path = dir.path() / "client.db";
    ASSERT_EQ(fixture::MakeDeliveredDb(plain), "");
    ASSERT_EQ(fixture::MakeEncryptedCopy(plain, path, "Other1"), "");
    const std::string before = ReadAll(path);
    LogCapture log;
    CClientDb store;
    EXPECT_NE(store.RemoveShippedEncryption(path.string()), 0);
    EXPECT_EQ(ReadAll(path), before);
    EXPECT_TRUE(log.has("数据"));
    // The key is a setting: the right one opens it.
    EXPECT_EQ(store.RemoveShippedEncryption(path.string(), "Other1"), 0);
    EXPECT_EQ(ReadAll(path).substr(0, 15), "SQLite format 3");

    // SQLite by default creates a file that it is asked to open, so the folder is checked too: a
    // failed run must not leave an empty store behind.
    EXPECT_NE(store.RemoveShippedEncryption((dir.path() / "none.db").string()), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "none.db"));
}

// Connections close without folding the log into the file while the process
// keeps the store. A file put in the store's place (made again, or a delivered
// file converted) must then read as itself, never with the old file's log.
TEST(ClientDbOpen, AFilePutInTheStoresPlaceReadsAsItself) {
    // MadeAgain deletes the main file and builds a new one under the same name, RenamedOver moves
    // a finished file over it, and DeliveredAndConverted does so with an encrypted file that is
    // then made plain.
    enum class Way { MadeAgain, RenamedOver, DeliveredAndConverted };
    for (const Way way : {Way::MadeAgain, Way::RenamedOver, Way::DeliveredAndConverted}) {
        SCOPED_TRACE(int(way));
        testkit::TempDir dir("clientdb-replaced");
        const auto path = dir.path() / "client.db", plain = dir.path() / "plain.db";
        ASSERT_EQ(fixture::MakeDeliveredDb(path), "");
        // Each turn opens, adds one row and closes through the object's end. The three 'old' rows
        // are what would show up later if the old log were applied to the new file.
        for (int i = 0; i < 3; ++i) {
            CClientDb store;
            ASSERT_TRUE(store.Open(path.string()));
            ASSERT_EQ(sqlite3_exec(store.handle(), "insert into PayCount values('old','1','1')", nullptr, nullptr,
                                   nullptr),
                      SQLITE_OK);
        }
        // This is the condition the test stands on: with no log left over, nothing could leak into
        // the new file and the rest would prove nothing.
        ASSERT_TRUE(std::filesystem::exists(path.string() + "-wal")) << "the log stays between connections";
        if (way == Way::MadeAgain) {
            // Just the main file goes; the old log stays beside the path at which the new file is
            // made.
            std::filesystem::remove(path);
            ASSERT_EQ(fixture::MakeDeliveredDb(path), "");
        } else if (way == Way::RenamedOver) {
            ASSERT_EQ(fixture::MakeDeliveredDb(plain), "");
            std::filesystem::rename(plain, path);
        } else {
            ASSERT_EQ(fixture::MakeDeliveredDb(plain), "");
            ASSERT_EQ(fixture::MakeEncryptedCopy(plain, dir.path() / "new.db", kDefaultShippedKey), "");
            std::filesystem::rename(dir.path() / "new.db", path);
            CClientDb step;
            ASSERT_EQ(step.RemoveShippedEncryption(path.string()), 0);
        }
        // The first pass expects the 8 delivered rows and adds one, so the second expects 8 + 1 =
        // 9. That shows both that no 'old' row came in and that a new row outlives its connection.
        for (int pass = 0; pass < 2; ++pass) {
            CClientDb store;
            ASSERT_TRUE(store.Open(path.string()));
            ASSERT_EQ(FirstText(store.handle(), "PRAGMA integrity_check;"), "ok");
            EXPECT_EQ(store.CountRows("PayCount"), 8 + pass);
            ASSERT_EQ(sqlite3_exec(store.handle(), "insert into PayCount values('new','1','1')", nullptr, nullptr,
                                   nullptr),
                      SQLITE_OK);
        }
    }
}

// A closed connection serves the next open of the file: whatever its user
// left behind must not reach the next user.
TEST(ClientDbOpen, AReopenedStoreIsAsAFreshConnection) {
    // What the first user leaves behind: a begun transaction, a weaker sync setting, a statement
    // in the middle of its rows, or no call to Close at all.
    enum class Left { OpenTransaction, RelaxedCommits, UnfinishedStatement, ClosedByTheObjectsEnd };
    for (const Left left :
         {Left::OpenTransaction, Left::RelaxedCommits, Left::UnfinishedStatement, Left::ClosedByTheObjectsEnd}) {
        SCOPED_TRACE(int(left));
        testkit::TempDir dir("clientdb-reopen");
        const std::string path = (dir.path() / "client.db").string();
        ASSERT_EQ(fixture::MakeDeliveredDb(path), "");
        sqlite3_stmt* unfinished = nullptr;
        sqlite3* refused = nullptr;  // a connection with a statement open does not close
        {
            // The inner scope ends the object before the file is opened again, which is the only
            // close that the ClosedByTheObjectsEnd case gets.
            CClientDb store;
            ASSERT_TRUE(store.Open(path));
            if (left == Left::OpenTransaction) {
                // The row is inserted after "begin" and never committed. If it survived, the count
                // below would be 9 instead of 8.
                ASSERT_EQ(sqlite3_exec(store.handle(), "begin; insert into PayCount values('x','1','1')", nullptr,
                                       nullptr, nullptr),
                          SQLITE_OK);
            }
            if (left == Left::RelaxedCommits) store.SetCommitSync(CClientDb::CommitSync::Relaxed);
            if (left == Left::UnfinishedStatement) {
                ASSERT_EQ(sqlite3_prepare_v2(store.handle(), "select * from PayCount", -1, &unfinished, nullptr),
                          SQLITE_OK);
                ASSERT_EQ(sqlite3_step(unfinished), SQLITE_ROW);
                refused = store.handle();
            }
            if (left != Left::ClosedByTheObjectsEnd) store.Close();
        }
        // The statement must go first, since sqlite3_close refuses a connection that still has
        // one. In the other three cases both pointers are null and both calls do nothing.
        sqlite3_finalize(unfinished);
        sqlite3_close(refused);
        // Two stores hold the same file at once. Should one be served by the kept connection, the
        // other must still get its own, and both must look new.
        CClientDb again, beside;
        ASSERT_TRUE(again.Open(path));
        ASSERT_TRUE(beside.Open(path));
        EXPECT_NE(again.handle(), beside.handle()) << "one connection per user";
        for (sqlite3* db : {again.handle(), beside.handle()}) {
            // Autocommit is nonzero just when the connection is outside a transaction.
            EXPECT_NE(sqlite3_get_autocommit(db), 0) << "no transaction carried over";
            // 2 is SQLite's FULL level; a setting left over from SetCommitSync would show here as
            // another number.
            EXPECT_EQ(FirstText(db, "PRAGMA synchronous;"), "2") << "every commit synced";
            // Asked with a null statement, SQLite gives the connection's first one, so null here
            // means that none is left. FirstText has already finalized its own.
            EXPECT_EQ(sqlite3_next_stmt(db, nullptr), nullptr);
        }
        EXPECT_EQ(again.CountRows("PayCount"), 8) << "the unfinished write is undone";
        // Written through one connection and counted through the other: 8 + 1 = 9 shows that both
        // work on the same file.
        ASSERT_EQ(sqlite3_exec(again.handle(), "insert into PayCount values('y','1','1')", nullptr, nullptr,
                               nullptr),
                  SQLITE_OK);
        EXPECT_EQ(beside.CountRows("PayCount"), 9);
    }
}

TEST(ClientDbOpen, MissingFolderFailsWithLogLineAndCloseIsHarmless) {
    testkit::TempDir dir("clientdb-open");
    LogCapture log;
    CClientDb store;
    // SQLite can create a missing file but not its folders, so this open has to fail.
    EXPECT_FALSE(store.Open((dir.path() / "no" / "such" / "client.db").string()));
    ASSERT_FALSE(log.lines().empty());
    EXPECT_EQ(log.lines()[0], std::make_pair(std::string("数据"), std::string("Sqlite连接失败！")));
    EXPECT_EQ(store.Close(), 0);
    // A store that is not open answers -2, apart from the -1 of a refused statement. CountRows has
    // no such code and gives 0, as for an empty table.
    EXPECT_EQ(store.InsertProvince("1", "x"), -2);
    EXPECT_EQ(store.CountRows("ProvInfo"), 0);
}

TEST(ClientDbOpen, FileMadeByTheStoreIsPlain) {
    testkit::TempDir dir("clientdb-open");
    const auto path = dir.path() / "new.db";
    CClientDb store;
    ASSERT_TRUE(store.Open(path.string()));
    store.CreateTablesIfMissing("buginfo");
    // A row is written so that the file has content and a header to look at; SQLite may leave a
    // new database at zero bytes until the first write.
    EXPECT_EQ(store.InsertBugInfo("1", "2", "3", "4", "5"), 0);
    store.Close();
    EXPECT_EQ(ReadAll(path).substr(0, 15), "SQLite format 3");
}

// The payment store is read here too: should this be the first to make it,
// it is made owner-only (it will hold keys), and so is its journal.
TEST(ClientDbOpen, APaymentStoreItMakesIsOwnerOnly) {
    testkit::TempDir dir("clientdb-open");
    const auto path = dir.path() / "brisko.sqlite";
    CClientDb store;
    ASSERT_TRUE(store.Open(path.string()));
    store.CreateTablesIfMissing("buginfo");
    EXPECT_EQ(store.InsertBugInfo("1", "2", "3", "4", "5"), 0);
    store.Close();
    // The mask takes in every group and other bit. 0600 leaves nothing after it, while 0640 would
    // leave the group's read bit and fail.
    const auto mask = std::filesystem::perms::group_all | std::filesystem::perms::others_all;
    EXPECT_EQ(std::filesystem::status(path).permissions() & mask, std::filesystem::perms::none);
}

TEST(ClientDbOpen, GbkPathIsOpenedAsUtf8) {
    testkit::TempDir dir("clientdb-open");
    const std::string gbkName = "数据";  // GBK bytes at run time
    // The folder is made under the converted name, while Open below gets the raw GBK bytes. It
    // finds the folder only if it makes the same conversion itself.
    const std::filesystem::path folder = dir.path() / AnsiToUtf8(gbkName);
    std::filesystem::create_directories(folder);
    ASSERT_EQ(fixture::MakeDeliveredDb(folder / "client.db"), "");
    CClientDb store;
    ASSERT_TRUE(store.Open(dir.str() + "/" + gbkName + "/client.db"));
    EXPECT_EQ(store.CountRows("PayCount"), 8);
}

using ClientDbStoreCore = StoreTest;

// CreateTablesIfMissing may be called again at will and makes a table just for names it knows;
// other names pass without effect.
TEST_F(ClientDbStoreCore, CreateTablesIfMissingMakesOnlyTheTwoKnownTables) {
    db.CreateTablesIfMissing("buginfo");
    // SQLite keeps the text of the create statement, so this compares column names, order and
    // types in one go.
    EXPECT_EQ(scalar("select sql from sqlite_master where name='buginfo'"),
              "CREATE TABLE buginfo(date char(10),time char(10),type char(10),action char(10),remark "
              "varchar(100))");
    db.CreateTablesIfMissing("buginfo");  // already there: nothing happens
    EXPECT_EQ(scalar("select count(*) from sqlite_master where name='buginfo'"), "1");
    db.CreateTablesIfMissing("bhxorderinfo");
    EXPECT_EQ(scalar("select count(*) from sqlite_master where name='bhxorderinfo'"), "1");
    EXPECT_EQ(scalar("select orderno||amount||cgscymerch from bhxorderinfo"), "<none>");
    db.CreateTablesIfMissing("Buginfo");
    db.CreateTablesIfMissing("other");
    // The two made tables are in the 24; a table for "other" would make it 25.
    EXPECT_EQ(scalar("select count(*) from sqlite_master where type='table'"), "24");
}

TEST_F(ClientDbStoreCore, BugInfoRowsAreReadByIndexAndDeletedFromTheFront) {
    db.CreateTablesIfMissing("buginfo");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(db.InsertBugInfo("140506", "10203" + std::to_string(i), "login", "step", "it's \"quoted\""),
                  0);
    std::string row;
    // Rows are counted from 0, so index 0 gives time 102030 and index 2 gives 102032.
    db.SelectRow("buginfo", row, 0);
    EXPECT_EQ(row, "date=140506&time=102030&type=login&action=step&remark=it's \"quoted\"&");
    db.SelectRow("buginfo", row, 2);
    EXPECT_EQ(row, "date=140506&time=102032&type=login&action=step&remark=it's \"quoted\"&");
    // An index past the last row empties the string instead of leaving the row read before it, so
    // a caller can end a loop on "".
    db.SelectRow("buginfo", row, 3);
    EXPECT_EQ(row, "");
    // A condition picks the first matching row; the index plays no part.
    db.SelectRow("buginfo", row, 0, sql::Condition::Eq("time", "102031"));
    // The first 25 characters are the date pair (12), the time pair (12) and one more: enough to
    // tell that the second row came back although the index was 0.
    EXPECT_EQ(row.substr(0, 25), "date=140506&time=102031&t");

    EXPECT_EQ(db.CountRows("buginfo"), 3);
    // Of the times 102030, 102031 and 102032, two are not below the bound.
    EXPECT_EQ(db.CountRows("buginfo", sql::Condition::Ge("time", "102031")), 2);
    EXPECT_EQ(db.CountRows(""), 0);

    // A fourth row, with a null in it, joins the three. Deleting two from the front leaves 4 - 2 =
    // 2.
    exec("insert into buginfo values('140507','1','a','b',null)");
    db.DeleteFirstRows("buginfo", 2);
    EXPECT_EQ(db.CountRows("buginfo"), 2);
    // Asking for more rows than there are empties the table and is no error.
    db.DeleteFirstRows("buginfo", 10);
    EXPECT_EQ(db.CountRows("buginfo"), 0);
    EXPECT_TRUE(log.has("delete table buginfo succ"));
}

TEST_F(ClientDbStoreCore, SelectRowGivesNullAsEmptyValue) {
    db.CreateTablesIfMissing("buginfo");
    // Null in the middle and at the end: both fields keep their name and "=", so the reader can
    // still split the row, but cannot tell null from an empty text.
    exec("insert into buginfo values('140507',null,'a','b',null)");
    std::string row;
    db.SelectRow("buginfo", row, 0);
    EXPECT_EQ(row, "date=140507&time=&type=a&action=b&remark=&");
}

TEST_F(ClientDbStoreCore, ValuesNeverChangeTheStatement) {
    db.CreateTablesIfMissing("bhxorderinfo");
    ProcureOrderRecord o;
    o.orderno = "P1";
    ASSERT_EQ(db.SaveProcureOrder(o), 0);
    o.orderno = "P2";
    ASSERT_EQ(db.SaveProcureOrder(o), 0);
    // Pasted between quotes, this text would turn the condition into one that is true for both
    // orders. Bound as a value, it is just an order number that no row has.
    const std::string evil = "1' or '1'='1";
    // An update that matches no row still returns 0; success here does not mean that something
    // changed.
    EXPECT_EQ(db.UpdateField("bhxorderinfo", "orderstatues", evil, sql::Condition::Eq("orderno", evil)), 0);
    EXPECT_EQ(scalar("select count(*) from bhxorderinfo where orderstatues is not null and orderstatues<>''"),
              "0");
    EXPECT_EQ(db.UpdateField("bhxorderinfo", "orderstatues", "1", sql::Condition::Eq("orderno", "P2")), 0);
    EXPECT_EQ(scalar("select orderno from bhxorderinfo where orderstatues='1'"), "P2");
    EXPECT_EQ(db.CountRows("bhxorderinfo", sql::Condition::Eq("orderno", evil)), 0);
}

TEST_F(ClientDbStoreCore, NamesThatAreNotIdentifiersAndWholeTableUpdatesAreRefused) {
    db.CreateTablesIfMissing("buginfo");
    ASSERT_EQ(db.InsertBugInfo("1", "2", "3", "4", "5"), 0);
    // The name is held in an array and wrapped in sql::Name by hand, unlike the literals that the
    // other calls pass directly.
    char table[] = "buginfo; drop table orders";
    // The table has one row, so 0 comes from the refusal. A caller cannot tell a refused name from
    // an empty table by the count.
    EXPECT_EQ(db.CountRows(sql::Name(table)), 0);
    // An empty condition would mean every row, which UpdateField turns down with -1.
    EXPECT_EQ(db.UpdateField("buginfo", "remark", "x", {}), -1);
    EXPECT_EQ(db.UpdateField("buginfo", sql::Name(table), "x", sql::Condition::Eq("date", "1")), -1);
    EXPECT_EQ(scalar("select remark from buginfo"), "5");
    EXPECT_EQ(scalar("select count(*) from sqlite_master where name='orders'"), "1");
}

TEST_F(ClientDbStoreCore, StatementSqliteRefusesIsAFailureWithLogLine) {
    // buginfo does not exist yet: the insert is refused.
    EXPECT_EQ(db.InsertBugInfo("1", "2", "login", "4", "5"), -1);
    ASSERT_TRUE(log.has("insert error"));
    // rfind with position 0 tests for a beginning, so whatever follows the prefix is free to vary.
    EXPECT_EQ(log.lines().back().second.rfind("login-1-no such table", 0), 0u) << log.lines().back().second;
    exec("drop table ProvInfo");
    EXPECT_EQ(db.InsertProvince("1", "x"), -1);
    // Deleting an order that does not exist is a success; only the missing table further down
    // makes the same call fail.
    EXPECT_EQ(db.DeleteOrder("x"), 0);
    exec("drop table orders");
    EXPECT_NE(db.DeleteOrder("x"), 0);
}

TEST_F(ClientDbStoreCore, TerminalParamFromTheParameterStore) {
    const auto brisko = dir.path() / "brisko.sqlite";
    ASSERT_EQ(
        fixture::MakeParamStore(brisko, {{"CYTerminal", "12345678"}, {"ApFte_2_8", "1"}, {"ApFte_2_8", "2"}}),
        "");
    CClientDb store;
    ASSERT_TRUE(store.Open(brisko.string()));
    // The starting value shows whether the call wrote to the string: a name without a row leaves
    // it untouched, so callers can set a default beforehand.
    std::string v = "keep";
    store.GetTerminalParam("CYTerminal", v);
    EXPECT_EQ(v, "12345678");
    store.GetTerminalParam("ApFte_2_8", v);
    EXPECT_EQ(v, "2");  // the last row wins
    v = "keep";
    store.GetTerminalParam("TMS_isSupport", v);
    EXPECT_EQ(v, "keep");
    store.GetTerminalParam("x' or '1'='1", v);
    EXPECT_EQ(v, "keep");
}

TEST_F(ClientDbStoreCore, BusyTimeoutLetsAWriterWaitForAnotherConnection) {
    CClientDb other;
    ASSERT_TRUE(other.Open(dbPath().string()));
    // "begin immediate" takes the write lock at once, before any write. It is taken ahead of
    // starting the thread, so the lock is in place when the insert comes.
    ASSERT_EQ(sqlite3_exec(other.handle(), "begin immediate", nullptr, nullptr, nullptr), SQLITE_OK);
    std::thread release([&] {
        std::this_thread::sleep_for(300ms);
        sqlite3_exec(other.handle(), "commit", nullptr, nullptr, nullptr);
    });
    EXPECT_EQ(db.InsertProvince("99", "x"), 0);  // waited, not failed at once
    release.join();
    // The 3 delivered provinces and the one that waited.
    EXPECT_EQ(db.CountRows("ProvInfo"), 4);
}

TEST_F(ClientDbStoreCore, LockIsReentrantAndMakesOtherThreadsWait) {
    ASSERT_TRUE(db.Lock());
    ASSERT_TRUE(db.Lock());                         // the holder gets it again at once
    EXPECT_EQ(db.SetPayExists("BankPay", "1"), 0);  // locked operation inside the hold
    std::atomic<bool> done{false};
    // The thread uses a store object of its own, so what it waits for must be shared between
    // objects and not belong to one of them.
    std::thread t([&] {
        CClientDb store;
        ASSERT_TRUE(store.Open(dbPath().string()));
        store.SetPayExists("CashPay", "1");
        done = true;
    });
    std::this_thread::sleep_for(200ms);
    EXPECT_FALSE(done.load());
    // Two calls of Lock need two of Unlock. After the first the mutex is still held, so the other
    // thread must not have moved.
    db.Unlock();
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(done.load());
    db.Unlock();
    t.join();
    EXPECT_TRUE(done.load());
}

TEST_F(ClientDbStoreCore, OperationFailsWhenTheMutexCannotBeHad) {
    std::atomic<bool> held{false}, release{false};
    // The holder has to be another thread: this one would be let in again at once, since the lock
    // is reentrant.
    std::thread holder([&] {
        CClientDb store;
        ASSERT_TRUE(store.Lock());
        held = true;
        while (!release) std::this_thread::sleep_for(5ms);
        store.Unlock();
    });
    while (!held) std::this_thread::sleep_for(5ms);
    // The short wait lets the refusals come quickly while the holder keeps the mutex until it is
    // told to stop.
    db.SetLockWait(100ms);
    EXPECT_EQ(db.SetPayExists("BankPay", "1"), -1);
    EXPECT_EQ(db.InsertHeadBank("9", "x"), -1);
    EXPECT_TRUE(log.has("数据"));
    release = true;
    holder.join();
    db.SetLockWait(CClientDb::kLockWait);
    // scalar reads past the store's operations, so it shows the row as it is: the refused call
    // wrote nothing. The call after it succeeds, so a failed wait leaves no lasting mark on the
    // store.
    EXPECT_EQ(scalar("select PayExists from PayCount where PayID='BankPay'"), "0");
    EXPECT_EQ(db.SetPayExists("BankPay", "1"), 0);
}

}  // namespace
}  // namespace clientdb::testing

namespace clientdb::testing {
namespace {

using ClientDbBatch = StoreTest;

TEST_F(ClientDbBatch, CommitKeepsAndDroppingUndoesEveryWrite) {
    {
        // The batch is one outer transaction around three operations, and its fate is decided by
        // whether Commit was called before the scope ends.
        StoreBatch batch(db);
        ASSERT_TRUE(batch.ok());
        EXPECT_EQ(db.InsertProvince("50", "重庆市"), 0);
        std::string serial;
        EXPECT_EQ(db.NextSerialNo(serial), 0);  // its own transaction nests
        EXPECT_EQ(db.CommitTempPayees(), 0);
        EXPECT_EQ(batch.Commit(), 0);
    }
    EXPECT_EQ(db.CountRows("ProvInfo"), 4);
    // The table holds the number after the one handed out, so one call leaves 2.
    EXPECT_EQ(scalar("select SerialNo from serialno"), "2");
    {
        // The same writes without Commit. NextSerialNo reports 0 inside, yet its step is undone
        // with the rest: had it stuck, the checks below would find 5 provinces and serial number
        // 3.
        StoreBatch batch(db);
        ASSERT_TRUE(batch.ok());
        EXPECT_EQ(db.InsertProvince("51", "四川省"), 0);
        std::string serial;
        EXPECT_EQ(db.NextSerialNo(serial), 0);
    }  // no commit
    EXPECT_EQ(db.CountRows("ProvInfo"), 4);
    EXPECT_EQ(scalar("select SerialNo from serialno"), "2");

    // On a store that was never opened the batch can be made and dropped, but it is not ok and its
    // Commit gives -1.
    CClientDb closed;
    StoreBatch none(closed);
    EXPECT_FALSE(none.ok());
    EXPECT_EQ(none.Commit(), -1);
}

TEST_F(ClientDbBatch, StatementsKeptForTheBatchTakeEachCallsValuesAndEndWithIt) {
    for (bool commit : {false, true}) {
        SCOPED_TRACE(commit);
        // The table is emptied outside the batch, so the count after it comes from the batch
        // alone: 0 when dropped, 50 when committed.
        ASSERT_EQ(db.ClearGoods(), 0);
        {
            StoreBatch batch(db);
            ASSERT_TRUE(batch.ok());
            for (int i = 0; i < 50; ++i) {
                // A new record for each row, so an odd row's empty name is its own and not left
                // from the record before.
                GoodsRecord g;
                g.ID = 1;
                g.GoodsID = "G" + std::to_string(i);
                if (i % 2 == 0) g.GoodsName = "商品" + std::to_string(i);  // odd rows: no name at all
                ASSERT_EQ(db.InsertGoods(g), 0);
                if (i == 10) {
                    std::string ids;
                    db.GetGoodsIds(ids);  // a read between the writes sees them
                    // Eleven rows, G0 to G10, are in by now; the first 7 characters are enough to
                    // show that uncommitted rows are visible to their own connection.
                    EXPECT_EQ(ids.substr(0, 7), "|G0|G1|");
                }
            }
            if (commit) {
                EXPECT_EQ(batch.Commit(), 0);
            }
        }
        EXPECT_EQ(db.CountGoods(), commit ? 50 : 0);
    }
    // A row without a name keeps none: the values of the call before are gone.
    EXPECT_EQ(scalar("select GoodsName from goodsdata where GoodsID='G7'"), "");
    // Odd numbers below 50 are 25 rows. They hold an empty text and not null, which this
    // comparison would not match.
    EXPECT_EQ(scalar("select count(*) from goodsdata where GoodsName=''"), "25");
    // Nothing of the batch is left open: the connection closes at once.
    CClientDb other;
    ASSERT_TRUE(other.Open(dbPath().string()));
    {
        StoreBatch batch(other);
        GoodsRecord g;
        g.GoodsID = "X";
        EXPECT_EQ(other.InsertGoods(g), 0);
        EXPECT_EQ(batch.Commit(), 0);
    }
    EXPECT_EQ(other.Close(), SQLITE_OK);
}

TEST_F(ClientDbBatch, OtherWritersWaitForTheBatch) {
    std::atomic<bool> done{false};
    // Declared outside the batch's scope so that it can be joined after the batch has ended;
    // joining while the batch still held the store would wait on a thread that cannot go on.
    std::thread writer;
    {
        StoreBatch batch(db);
        ASSERT_TRUE(batch.ok());
        // Started once the batch is ok, so the writer is sure to find the store taken.
        writer = std::thread([&] {
            CClientDb other;
            ASSERT_TRUE(other.Open(dbPath().string()));
            EXPECT_EQ(other.SetPayExists("AliPay", "1"), 0);
            done = true;
        });
        std::this_thread::sleep_for(200ms);
        EXPECT_FALSE(done.load());
        EXPECT_EQ(batch.Commit(), 0);
    }
    writer.join();
    EXPECT_EQ(scalar("select PayExists from PayCount where PayID='AliPay'"), "1");
}

}  // namespace
}  // namespace clientdb::testing

namespace clientdb::testing {
namespace {

using ClientDbConditions = StoreTest;

TEST_F(ClientDbConditions, ContainsMatchesWildcardsLiterallyAndConditionsNest) {
    // With the row below, "0%" stands literally in two names, while a 0 stands in three. The
    // underscore is in one name only, but as a wildcard it would match every name that is not
    // empty.
    for (const char* name : {"50%折扣", "500折扣", "a_b", "axb"}) ASSERT_EQ(db.InsertProvince("1", name), 0);
    ASSERT_EQ(db.InsertProvince("2", "50%折扣"), 0);
    // Each case gives a condition and the rows it must match. An empty condition joined by And
    // adds no limit, so just the ProvID "2" row is left. Below "2" come the four added rows and
    // "11".
    const struct {
        sql::Condition c;
        int count;
    } cases[] = {
        {sql::Condition::Contains("ProvName", "0%"), 2},
        {sql::Condition::Like("ProvName", "%0%"), 3},
        {sql::Condition::Contains("ProvName", "_"), 1},
        {sql::Condition::Contains("ProvName", "折扣").And(sql::Condition::Eq("ProvID", "1")), 2},
        {sql::Condition::Eq("ProvID", "2")
             .Or(sql::Condition::Eq("ProvName", "axb"))
             .And(sql::Condition::Ne("ProvName", "x")),
         2},
        {sql::Condition().And(sql::Condition::Eq("ProvID", "2")), 1},
        {sql::Condition::Lt("ProvID", "2"), 5},  // text order: "11" too
    };
    for (const auto& c : cases) {
        // Puts the condition's text into a failure message, since the cases have no names.
        SCOPED_TRACE(c.c.text());
        EXPECT_EQ(db.CountRows("ProvInfo", c.c), c.count);
    }
}

}  // namespace
}  // namespace clientdb::testing
