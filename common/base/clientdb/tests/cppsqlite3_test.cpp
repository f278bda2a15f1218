// The SQLite wrapper classes and the picture store.

#include "clientdb/cppsqlite3.h"
#include "clientdb/pic_store.h"
#include "store_fixture.h"

namespace clientdb::testing {
namespace {

TEST(ClientDbCppSQLite3, ExceptionMessages) {
    const struct {
        int code;
        const char* text;
        const char* message;
    } cases[] = {{1000, "Database not open", "CPPSQLITE_ERROR[1000]: Database not open"},
                 {26, "x", "UNKNOWN_ERROR[26]: x"},
                 {5, nullptr, "SQLITE_BUSY[5]: "},
                 {25, "r", "SQLITE_RANGE[25]: r"},
                 {101, "d", "SQLITE_DONE[101]: d"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        CppSQLite3Exception e(c.code, c.text);
        EXPECT_STREQ(e.errorMessage(), c.message);
        CppSQLite3Exception copy = e;
        EXPECT_STREQ(copy.errorMessage(), c.message);
    }
}

TEST(ClientDbCppSQLite3, StatementsQueriesAndTheirErrors) {
    testkit::TempDir dir("cppsqlite3");
    CppSQLite3DB db;
    EXPECT_THROW(db.compileStatement("select 1"), CppSQLite3Exception);
    db.open((dir.str() + "/t.db").c_str());
    db.compileStatement("create table t(a text, b blob)").execDML();
    {
        CppSQLite3Statement ins = db.compileStatement("insert into t values(?,?)");
        const unsigned char blob[] = {0, 1, 2, 255};
        ins.bind(1, "one");
        ins.bind(2, blob, 4);
        EXPECT_EQ(ins.execDML(), 1);
        ins.bind(1, "two");
        EXPECT_EQ(ins.execDML(), 1);
        // A copy takes the statement; both go without finalizing it twice.
        CppSQLite3Statement moved(ins);
        EXPECT_THROW(ins.execDML(), CppSQLite3Exception);
        EXPECT_EQ(moved.execDML(), 1);
    }
    CppSQLite3Statement sel = db.compileStatement("select a, b from t order by rowid");
    CppSQLite3Query q = sel.execQuery();
    int rows = 0, n = 0;
    while (!q.eof()) {
        const unsigned char* b = q.getBlobField(1, n);
        EXPECT_EQ(n, 4);
        EXPECT_EQ(b[3], 255);
        EXPECT_THROW(q.getBlobField(2, n), CppSQLite3Exception);
        q.nextRow();
        ++rows;
    }
    EXPECT_EQ(rows, 3);
    q.finalize();
    sel.finalize();
    try {
        db.compileStatement("select * from missing");
        FAIL();
    } catch (const CppSQLite3Exception& e) {
        EXPECT_EQ(e.errorCode(), SQLITE_ERROR);
        EXPECT_EQ(std::string(e.errorMessage()).rfind("SQLITE_ERROR[1]: no such table", 0), 0u);
    }
    CppSQLite3Table t = db.getTable("select a from t order by rowid");
    EXPECT_EQ(t.numRows(), 3);
    t.setRow(1);
    EXPECT_STREQ(t.getStringField(0), "two");
    EXPECT_THROW(t.setRow(3), CppSQLite3Exception);
}

using ClientDbPictures = StoreTest;

TEST_F(ClientDbPictures, SavedPictureIsLoadedBack) {
    const std::string png("\x89PNG\r\n\x1a\n\0\x01\x02", 11);
    dir.write("image/logo.png", png);
    dir.write("image/empty.png", "");
    CDbPicOper pictures;
    pictures.SavePicture("logo.png");
    pictures.SavePicture("empty.png");     // stores nothing
    pictures.SavePicture("missing.png");   // stores nothing
    pictures.SavePicture("../client.db");  // not a file of the image folder
    EXPECT_EQ(scalar("select count(*) from PicInBinary"), "1");

    std::vector<unsigned char> bytes;
    long length = -1;
    pictures.LoadPicture("logo.png", bytes, length);
    EXPECT_EQ(length, 11);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), png);

    std::vector<unsigned char> none;
    long noLength = -1;
    pictures.LoadPicture("homegtsy.png", none, noLength);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(noLength, -1);
}

}  // namespace
}  // namespace clientdb::testing
