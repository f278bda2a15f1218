#include "termfleet/tms_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "testkit/temp_dir.h"

namespace {

std::vector<std::string> rows(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    std::vector<std::string> out;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) return out;
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK) {
        while (sqlite3_step(s) == SQLITE_ROW) {
            std::string row;
            for (int i = 0; i < sqlite3_column_count(s); ++i) {
                const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
                row += std::string(i ? "|" : "") + (t ? t : "");
            }
            out.push_back(row);
        }
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    return out;
}

TEST(TmsStore, AMissingRowIsCreatedEmptyAndAStoredPortIsReadBack) {
    testkit::TempDir dir("termfleet-store");
    termfleet::TmsStore store(dir.path());
    std::string v = "junk";
    EXPECT_EQ(store.LoadTmsParam(v, "LastActiviteCom", 16), -2);
    EXPECT_EQ(v, "");
    EXPECT_EQ(rows(store.path().string(), "SELECT Param_name,Param_type,Param_val FROM Ter_information"),
              std::vector<std::string>{"LastActiviteCom|N|"});
    EXPECT_EQ(store.LoadTmsParam(v, "LastActiviteCom", 16), 0);
    store.SaveLastActiviteCom("12");
    EXPECT_EQ(store.LoadTmsParam(v, "LastActiviteCom", 16), 0);
    EXPECT_EQ(v, "12");
    // A name is a bound value, never part of the statement.
    EXPECT_EQ(store.LoadTmsParam(v, "x' OR '1'='1", 16), -2);
    EXPECT_EQ(v, "");
}

TEST(TmsStore, ReadCodesAndALongValue) {
    testkit::TempDir dir("termfleet-store");
    termfleet::TmsStore store(dir.path());
    ASSERT_EQ(store.OpenStore(), 0);
    EXPECT_EQ(store.WriteTmsParam("TMS_update_level", "9123"), 0);
    std::string v;
    EXPECT_EQ(store.ReadTmsParam("TMS_update_level", v, 4), 0);
    EXPECT_EQ(v, "9123");
    EXPECT_EQ(store.ReadTmsParam("TMS_update_level", v, 3), -3);
    EXPECT_EQ(store.ReadTmsParam("absent", v, 4), -2);
    store.CloseStore();
    EXPECT_EQ(store.ReadTmsParam("TMS_update_level", v, 4), -1);  // not open
}

TEST(TmsStore, ShownTextsAreLoggedInUtf8WithTheirEvent) {
    testkit::TempDir dir("termfleet-store");
    termfleet::TmsStore store(dir.path());
    store.LogShownText("请求串口资源成功");  // GBK in this program
    const auto r = rows(store.path().string(), "SELECT date,time,event,Information FROM tmslog");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_NE(r[0].find(u8"|显示|请求串口资源成功"), std::string::npos) << r[0];
    EXPECT_EQ(r[0][4], '-');
    EXPECT_EQ(r[0][13], ':');
}

}  // namespace

TEST(TmsStoreText, WideTextIsCutAt255Characters) {
    EXPECT_EQ(termfleet::ToWideText("检查机具中"), u"检查机具中");
    EXPECT_EQ(termfleet::ToWideText(std::string(300, 'a')), std::u16string(255, u'a'));
    EXPECT_EQ(termfleet::ToWideText(""), u"");
}
