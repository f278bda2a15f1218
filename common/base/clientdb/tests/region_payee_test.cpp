// Region, bank, payee, payout, notice, registration, procurement and address tables.

#include <fstream>

#include "base/lookup_lists.h"
#include "store_fixture.h"

namespace clientdb::testing {
namespace {

using ClientDbRegionTables = StoreTest;

TEST_F(ClientDbRegionTables, NameLookupsFallBackToTheId) {
    EXPECT_EQ(db.GetProvinceName("44"), "广东省");
    EXPECT_EQ(db.GetProvinceName("99"), "99");
    EXPECT_EQ(db.GetCityName("5840"), "深圳市");
    EXPECT_EQ(db.GetCityName("0000"), "0000");
    // The quotes must stay part of the ID. Read as SQL, the condition would hold for every row and
    // return some province's name instead of the text itself.
    EXPECT_EQ(db.GetProvinceName("44' or '1'='1"), "44' or '1'='1");
}

TEST_F(ClientDbRegionTables, ListReadsAppendAndTrimCities) {
    // One blank element is there beforehand, so the result, 3, is the number of rows read and not
    // the size of the list.
    std::vector<ProvinceRecord> provinces(1);
    EXPECT_EQ(db.GetProvinces(provinces), 3);
    EXPECT_EQ(provinces.size(), 4u);  // appended, not emptied first
    std::vector<HeadBankRecord> banks;
    EXPECT_EQ(db.GetBanks(banks), 3);
    EXPECT_EQ(banks[0].FBankName, "中国工商银行");

    exec("insert into CityInfo values(' 44 ',' 5820 ','  珠海市 ')");
    {
        // The inner scope gives the lock back before the calls below, which work on the same list;
        // a std::mutex must not be locked twice by one thread.
        std::lock_guard<std::mutex> g(CityListLock());
        CityList().push_back({"x", "y", "z"});
    }
    std::vector<CityRecord> cities;
    // Provinces are compared as stored, so ' 44 ' is not found under 44, but fields are trimmed
    // when read. That is why the same row appears in the full list below with ProvID 44.
    EXPECT_EQ(db.GetCities(cities, "44"), 2);  // the padded ProvID is not equal
    EXPECT_TRUE(CityList().empty());           // the process-wide list was emptied
    // The city list itself may be refilled.
    EXPECT_EQ(db.GetAllCities(CityList()), 5);
    EXPECT_EQ(CityList().back().CityName, "珠海市");
    EXPECT_EQ(CityList().back().ProvID, "44");
}

TEST_F(ClientDbRegionTables, BranchQueries) {
    std::vector<BankBranchRecord> list;
    BankBranchRecord f;
    f.ProvId = " 44 ";
    f.CityID = "5810";
    f.FBankId = "102 ";
    EXPECT_EQ(db.GetBankBranches(list, f), 2);

    list.clear();
    f.FBankId = "102";
    // The digits 012 occur inside 102581000125 but not in 102581000013, hence one hit; 581 occurs
    // in both, hence two. The list is cleared between the calls so that each one's rows start at
    // index 0.
    f.BankId = "012";  // anywhere in the number
    EXPECT_EQ(db.FindBankBranches(list, f), 1);
    EXPECT_EQ(list[0].BankId, "102581000125");
    list.clear();
    f.BankId = "581";
    EXPECT_EQ(db.FindBankBranches(list, f), 2);

    list.clear();
    f.ProvId = "44";
    EXPECT_EQ(db.GetBankBranchesWithCity(list, f), 2);
    EXPECT_EQ(list[0].CityID, "广州市");  // the city's name rides in CityID
    EXPECT_EQ(list[0].ProvId, "");
    list.clear();
    EXPECT_EQ(db.GetAllBankBranches(list), 3);

    // The record is given in the order province, city, head bank, branch number, name, and the
    // blank name does not prevent the match. One of three branches goes, and two of the four
    // cities.
    EXPECT_EQ(db.DeleteBankBranch({"44", "5810", "102", "102581000013", ""}), 0);
    EXPECT_EQ(db.DeleteCitiesOfProvince("44"), 0);
    EXPECT_EQ(scalar("select count(*) from BankInfo"), "2");
    EXPECT_EQ(scalar("select count(*) from CityInfo"), "2");
}

TEST_F(ClientDbRegionTables, ClearTableCodes) {
    // Codes 0 and 6 clear ProvInfo just as 1 does, so a number outside the list of tables is not a
    // harmless no-op: it costs the provinces.
    const struct {
        int code;
        const char* table;
    } cases[] = {{1, "ProvInfo"}, {0, "ProvInfo"},  {6, "ProvInfo"}, {2, "CityInfo"},
                 {3, "BankInfo"}, {4, "FBankInfo"}, {5, "sfkrgltm"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // Each case first adds a row, since ProvInfo is cleared three times and would otherwise
        // already be empty on the second and third.
        exec(std::string("insert into ") + c.table + "(" +
             (c.code == 5   ? "ID"
              : c.code == 4 ? "FBankId"
              : c.code == 3 ? "BankId"
              : c.code == 2 ? "CityID"
                            : "ProvID") +
             ") values('t')");
        EXPECT_EQ(db.ClearTable(c.code), 0);
        EXPECT_EQ(scalar(std::string("select count(*) from ") + c.table), "0");
    }
}

TEST_F(ClientDbRegionTables, FileImportsSplitAtCommasAndTrim) {
    // Fields come as province, head bank, city, branch number, name, so city and head bank are
    // swapped against BankBranchRecord. Only the first four commas split, which keeps the comma in
    // the third line's name. A line without commas becomes a name with the other columns empty,
    // and still counts as imported.
    const auto branches = dir.write("branches.txt",
                                    "44, 102 ,5810,102581000200, 中国工商银行番禺支行 \r\n"
                                    "only a name\n"
                                    "44,105,5840,105584000010,建设银行,福田支行\n");
    EXPECT_EQ(db.ImportBankBranchesFromFile(branches.string()), 3);
    EXPECT_EQ(scalar("select ProvId||'|'||FBankId||'|'||CityID||'|'||BankName from BankInfo where "
                     "BankId='102581000200'"),
              "44|102|5810|中国工商银行番禺支行");
    EXPECT_EQ(scalar("select ProvId||FBankId||CityID||BankId||'|'||BankName from BankInfo where "
                     "BankName='only a name'"),
              "|only a name");
    EXPECT_EQ(scalar("select BankName from BankInfo where BankId='105584000010'"), "建设银行,福田支行");

    const auto cities = dir.write("cities.txt", "44,5820,珠海市\n");
    EXPECT_EQ(db.ImportCitiesFromFile(cities.string()), 1);
    EXPECT_EQ(db.GetCityName("5820"), "珠海市");
    EXPECT_EQ(db.ImportCitiesFromFile((dir.path() / "none.txt").string()), 0);
}

TEST_F(ClientDbRegionTables, CommitTempCitiesReplacesTheCitiesFromTheStaging) {
    exec("insert into sfkrgltm(Merchid,ID,name) values('12','1201','天津市')");
    // Merchid, ID and name of the staging row become ProvID, CityID and CityName: 12, 1201 and
    // 天津市. Payees are staged in this same table, so a commit of one kind must not find rows of the
    // other waiting.
    EXPECT_EQ(db.CommitTempCities(), 0);
    EXPECT_EQ(scalar("select group_concat(ProvID||CityID||CityName) from CityInfo"), "121201天津市");
    EXPECT_EQ(scalar("select count(*) from sfkrgltm"), "0");

    // A failing step leaves everything as it was.
    exec("insert into sfkrgltm(Merchid,ID,name) values('13','1301','石家庄市')");
    // The trigger makes the insert into CityInfo fail. The count of 1 afterwards shows that the
    // old city is still there, so its removal and the insert succeed or fail together.
    exec("create trigger no_city before insert on CityInfo begin select raise(abort, 'refused'); end");
    EXPECT_EQ(db.CommitTempCities(), -1);
    EXPECT_EQ(scalar("select count(*) from CityInfo"), "1");
    EXPECT_EQ(scalar("select count(*) from sfkrgltm"), "1");
}

PayeeRecord Payee(const char* type, const char* id, const char* name, const char* account, const char* bank) {
    PayeeRecord p;
    p.Type = type;
    p.ID = id;
    p.Name = name;
    p.Account = account;
    p.Phone = "13800000000";
    // City comes before head bank here, whereas the select in the first payee test reads head bank
    // before city.
    p.Bank = {"44", "5810", "102", "102581000013", bank};
    return p;
}

using ClientDbPayeeBook = StoreTest;

TEST_F(ClientDbPayeeBook, InsertWritesBranchColumnsAndMerchant) {
    EXPECT_EQ(db.InsertPayee(Payee("1", "A1", "张三", "6222000011112222", "工行广州"), 1), 0);
    EXPECT_EQ(scalar("select Provid||'|'||FBankid||'|'||Cityid||'|'||Bankid||'|'||Merchid from SFkrgl"),
              "44|102|5810|102581000013|898440000000001");
    // The number picks the table. 1 writes to SFkrgl; with 2 the count there stays at 1, and
    // ClearPayees(2) leaves sfkrgltm empty without touching the book.
    EXPECT_EQ(db.InsertPayee(Payee("1", "A2", "x", "y", "z"), 2), 0);
    EXPECT_EQ(db.ClearPayees(2), 0);
    EXPECT_EQ(scalar("select count(*) from SFkrgl"), "1");
    EXPECT_EQ(scalar("select count(*) from sfkrgltm"), "0");
}

TEST_F(ClientDbPayeeBook, SearchListUpdateDelete) {
    db.InsertPayee(Payee("1", "A1", "张三", "111", "工商银行广州分行"), 1);
    db.InsertPayee(Payee("1", "A2", "李四", "222", "建设银行深圳分行"), 1);
    db.InsertPayee(Payee("2", "B1", "王五", "111", "工商银行天河支行"), 1);
    std::vector<PayeeRecord> list;
    EXPECT_EQ(db.SearchPayees("1", "银行", list), 2);
    EXPECT_EQ(list[0].Name, "李四");  // name order (GBK bytes)
    EXPECT_EQ(list[0].Type, "");
    EXPECT_EQ(list[0].Bank.BankName, "建设银行深圳分行");
    list.clear();
    EXPECT_EQ(db.SearchPayees("1", "张", list), 1);
    list.clear();
    EXPECT_EQ(db.SearchPayees("1", "无此人", list), 0);
    EXPECT_EQ(db.GetPayees("2", list), 1);
    EXPECT_EQ(db.GetPayeeBankName("111"), "工商银行广州分行");  // the name that sorts last (GBK bytes): 张三

    PayeeRecord p = Payee("1", "A1", "张三丰", "333", "农行");
    EXPECT_EQ(db.UpdatePayee(p), 0);
    EXPECT_EQ(scalar("select Name||Account from SFkrgl where ID='A1'"), "张三丰333");
    // The arguments are ID, then type, the reverse of the order in the Payee helper.
    EXPECT_EQ(db.DeletePayee("A1", "1"), 0);
    EXPECT_EQ(scalar("select count(*) from SFkrgl"), "2");
}

TEST_F(ClientDbPayeeBook, CommitReplacesTheBookInOneStep) {
    db.InsertPayee(Payee("1", "OLD", "旧", "1", "b"), 1);
    db.InsertPayee(Payee("1", "N1", "新一", "2", "b"), 0);
    db.InsertPayee(Payee("1", "N2", "新二", "3", "b"), 0);
    EXPECT_EQ(db.CommitTempPayees(), 0);
    EXPECT_EQ(scalar("select group_concat(ID) from SFkrgl"), "N1,N2");
    EXPECT_EQ(scalar("select count(*) from sfkrgltm"), "0");
    EXPECT_EQ(db.CommitTempPayees(), 0);  // an empty staging table leaves the book empty
    EXPECT_EQ(scalar("select count(*) from SFkrgl"), "0");

    // KEEP has to go in before the trigger exists, as the trigger refuses inserts into SFkrgl. N3
    // is staged with 0 in sfkrgltm, and is still there after the failed commit.
    db.InsertPayee(Payee("1", "KEEP", "留", "1", "b"), 1);
    db.InsertPayee(Payee("1", "N3", "新三", "2", "b"), 0);
    exec("create trigger no_payee before insert on SFkrgl begin select raise(abort, 'refused'); end");
    EXPECT_EQ(db.CommitTempPayees(), -1);
    EXPECT_EQ(scalar("select group_concat(ID) from SFkrgl"), "KEEP");
    EXPECT_EQ(scalar("select count(*) from sfkrgltm"), "1");
}

// HasPayeesOfMerchant is not a plain read: asked about a merchant without rows, it deletes the
// book, including the rows of the other merchant. The call that finds rows therefore has to come
// first.
TEST_F(ClientDbPayeeBook, MerchantWithoutRowsEmptiesTheBook) {
    db.InsertPayee(Payee("1", "A1", "x", "1", "b"), 1);
    EXPECT_TRUE(db.HasPayeesOfMerchant("898440000000001"));
    EXPECT_FALSE(db.HasPayeesOfMerchant("898440000000002"));
    EXPECT_EQ(scalar("select count(*) from SFkrgl"), "0");
}

using ClientDbOtherTables = StoreTest;

TEST_F(ClientDbOtherTables, PayoutRowsOfTheMerchant) {
    PayoutOrderRecord o;
    o.orderid = "PL1";
    o.Amount = "100.00";
    o.smsrate = "0.1";
    o.Status = "9";  // the written status is always "0"
    EXPECT_EQ(db.InsertPayoutOrder(o), 0);
    // This row belongs to another merchant, so GetPayoutOrders leaves it out and returns 1.
    // ClearPayoutOrders makes no such difference and deletes both rows.
    exec("insert into plorders(orderid,Merchid) values('PL2','other')");
    std::vector<PayoutOrderRecord> list;
    EXPECT_EQ(db.GetPayoutOrders(list), 1);
    EXPECT_EQ(list[0].Status, "0");
    EXPECT_EQ(list[0].smsrate, "0.1");
    EXPECT_EQ(db.SetPayoutOrderDone("PL1"), 0);
    EXPECT_EQ(scalar("select Status from plorders where orderid='PL1'"), "1");
    EXPECT_EQ(db.ClearPayoutOrders(), 0);
    EXPECT_EQ(scalar("select count(*) from plorders"), "0");
}

TEST_F(ClientDbOtherTables, NoticeRowIsCutToItsWidths) {
    SystemInfoRecord s;
    s.ID = "N1";
    // 150 single bytes and 30 two-byte characters make 210 bytes. After the x's a limit of 199
    // leaves 49 bytes, room for 24 whole pairs: 150 + 48 = 198.
    s.Title = std::string(150, 'x') + std::string(60, '\xB0');  // GBK pairs past the width
    s.Content = "正文";
    EXPECT_EQ(db.InsertSystemInfo(s), 0);
    SystemInfoRecord r;
    r.Url = "untouched";
    // True does not mean that a row was found: for a missing ID the record is simply left as it
    // was. A row that exists overwrites Url even with an empty text.
    EXPECT_TRUE(db.GetSystemInfoRow(r, "N2"));
    EXPECT_EQ(r.Url, "untouched");
    EXPECT_TRUE(db.GetSystemInfoRow(r, "N1"));
    EXPECT_EQ(r.Title.size(), 198u);  // 199 would split a character
    EXPECT_EQ(r.Content, "正文");
    EXPECT_EQ(r.Url, "");
}

// The binding's row keeps the encrypted working key as the binding wrote it.
TEST_F(ClientDbOtherTables, RegistrationKeepsTheEncryptedKey) {
    TerminalPara p;
    p.SerialNo = "000001";
    p.CYMerchNo = "898440000000001";
    p.TMK = "0123456789ABCDEF0123456789ABCDEF";
    p.TMKCheck = "82E13665";
    p.RetMessage = "it's ok";
    EXPECT_EQ(db.InsertTerminalPara(p), 0);
    EXPECT_EQ(scalar("select TMK||'|'||TMKCheck||'|'||RetMessage from TERMINALPARA"),
              "0123456789ABCDEF0123456789ABCDEF|82E13665|it's ok");
}

TEST_F(ClientDbOtherTables, ProcureOrdersUpsertAndPages) {
    db.CreateTablesIfMissing("bhxorderinfo");
    for (int i = 1; i <= 25; ++i) {
        ProcureOrderRecord o;
        o.orderno = "P" + std::to_string(i);
        // The zero before days 1 to 9 makes the text order of the times equal to their date order,
        // on which the pages depend.
        o.ordertime = "2014-05-" + std::string(i < 10 ? "0" : "") + std::to_string(i) + " 10:00:00";
        o.amount = "1";
        o.mobile = "13800000000";
        ASSERT_EQ(db.SaveProcureOrder(o), 0);
    }
    ProcureOrderRecord again;
    again.orderno = "P3";
    again.amount = "2";
    again.ordertime = "2014-05-03 10:00:00";
    EXPECT_EQ(db.SaveProcureOrder(again), 0);
    EXPECT_EQ(scalar("select count(*)||amount from bhxorderinfo where orderno='P3'"), "12");

    std::vector<ProcureOrderRecord> page;
    // The second argument is the number of rows to skip. P25 to P16 are passed over, and ten rows
    // from P15 down to P6 follow.
    EXPECT_EQ(db.GetProcureOrdersPage(page, 10), 10);
    EXPECT_EQ(page.front().orderno, "P15");  // rows 11-20, newest first
    EXPECT_EQ(page.back().orderno, "P6");
    EXPECT_EQ(db.GetProcureOrdersPage(page, 30), 0);
    EXPECT_TRUE(page.empty());
    // P3 matches by the amount its second save gave it, P1 by its number. P3 comes first because
    // its time is later.
    EXPECT_EQ(db.GetProcureOrdersPage(
                  page, 0, sql::Condition::Eq("amount", "2").Or(sql::Condition::Eq("orderno", "P1"))),
              2);
    EXPECT_EQ(page[0].orderno, "P3");
}

TEST_F(ClientDbOtherTables, UrlInfoFillsThePageAddressTableInGbk) {
    PageAddressTable().push_back({9, "old"});
    db.GetUrlInfo();
    ASSERT_EQ(PageAddressTable().size(), 2u);
    EXPECT_EQ(PageAddressTable()[0].number, 1);
    EXPECT_EQ(PageAddressTable()[0].text, "http://127.0.0.1/portal/首页");
    std::string text;
    LookupCodeText(2, text);
    EXPECT_EQ(text, "http://127.0.0.1/report/报表");
    // The table is shared by the whole process, so it is emptied for the tests that follow.
    PageAddressTable().clear();
}

}  // namespace
}  // namespace clientdb::testing
