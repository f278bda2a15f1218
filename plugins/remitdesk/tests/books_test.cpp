#include <gtest/gtest.h>

#include "clientdb/client_db.h"
#include "remit_fixture.h"
#include "remitdesk/bank_sync.h"
#include "remitdesk/books.h"
#include "sim/frontend_defaults.h"
#include "sim/payee_book.h"

using namespace remit;

namespace {

Json::Value Message(const sim::RecordedRequest& r) {
    return *sim::parseJson(r.message());
}

std::vector<Json::Value> Sent(const sim::FrontEndServer& fe, const std::string& type) {
    std::vector<Json::Value> out;
    for (const auto& r : fe.requests())
        if (r.transType == type) out.push_back(Message(r));
    return out;
}

std::vector<std::string> Types(const sim::FrontEndServer& fe) {
    std::vector<std::string> out;
    for (const auto& r : fe.requests()) out.push_back(r.transType);
    return out;
}

Json::Value Record(const std::string& id, const std::string& name, const std::string& account) {
    Json::Value u(Json::objectValue);
    if (!id.empty()) u["ID"] = id;
    u["Name"] = name;
    u["Account"] = account;
    u["ProvId"] = "44";
    u["CityId"] = "5820";
    u["NomBankId"] = "102";
    u["BankId"] = "102585000011";
    u["Bankname"] = "工商银行珠海分行";
    u["Phone"] = "13800000001";
    u["Remark"] = "月结";
    return u;
}

// A 7002 reply holding `records`, `pages` pages in all.
Json::Value Page(const Json::Value& m, const std::vector<Json::Value>& records, int pages) {
    Json::Value v = sim::echoReply(m, "7002_00", "交易成功");
    v["pageCount"] = std::to_string(pages);
    v["TotalNum"] = std::to_string(records.size());
    v["ThisBatchTotal"] = std::to_string(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) v["UserData" + std::to_string(i)] = records[i];
    return v;
}

PayeeInput Input() {
    PayeeInput in;
    in.name = "张三";
    in.account = "6222020200112233445";
    in.bankKind = "102";
    in.bankKindName = "中国工商银行";
    in.provId = "44";
    in.cityId = "5820";
    in.branchId = "102585000011";
    in.branchName = "工商银行珠海分行";
    in.phone = "13800000001";
    return in;
}

std::vector<PayeeRecord> Stored(const std::string& path, const std::string& kind) {
    CClientDb db;
    std::vector<PayeeRecord> rows;
    if (db.Open(path)) db.GetPayees(kind, rows);
    return rows;
}

void Accept(sim::FrontEndServer& fe, const std::string& type) {
    fe.script(type, sim::ReplyWith{[type](const sim::RecordedRequest&, const Json::Value& m) {
                  return sim::echoReply(m, type + "_00", "交易成功");
              }});
}

struct BooksTest : RemitFixture {
    BooksTest() {
        CClientDb db;
        EXPECT_TRUE(db.Open(this->db()));
        db.InsertProvince("44", "广东省");
        db.InsertCity({"44", "5820", "珠海市"});
    }
};

}  // namespace

TEST_F(BooksTest, PageSkipsRecordsWithoutIdAndNamesTheRegionFromTheStore) {
    fe.script("7002", sim::ReplyWith{[](const sim::RecordedRequest&, const Json::Value& m) {
                  Json::Value half = Record("12", "王五", "6222000000000003");
                  half["CityId"] = "44100";
                  Json::Value v = Page(m, {Record("11", "张三", "6222000000000001"),
                                           Record("", "李四", "6222000000000002"), half},
                                       4);
                  v["TotalNum"] = "47";
                  return v;
              }});
    const BookPage p = QueryBookPage(1, 3, "张", db());
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.pageCount, 4);
    EXPECT_EQ(p.label, "第 3 页 共 4 页 |每页 15 条 共 47 条");
    ASSERT_EQ(p.rows.size(), 2u);
    EXPECT_EQ(p.rows[1].number, 2);
    EXPECT_EQ(p.rows[1].record.ID, "12");
    EXPECT_EQ(p.rows[0].areaname, "广东省珠海市");
    EXPECT_EQ(p.rows[1].areaname, "广东省");  // a city the store lacks leaves half the region
    EXPECT_EQ(p.rows[0].remark, "月结");
    // The names are kept for the next pages until a city download changes them.
    sim::serveBankCatalogue(fe, {1, 0, false});
    ASSERT_TRUE(SyncCities("44", db()).ok);
    const BookPage again = QueryBookPage(1, 3, "张", db());
    ASSERT_EQ(again.rows.size(), 2u);
    EXPECT_EQ(again.rows[0].areaname, "广东省");
    EXPECT_EQ(again.rows[1].areaname, "广东省测试城市1");
    const Json::Value m = Sent(fe, "7002").at(0);
    EXPECT_EQ(m["TransData"]["MsgType"].asString(), "1");
    EXPECT_EQ(m["TransData"]["CurPage"].asString(), "3");
    EXPECT_EQ(m["TransData"]["PageSize"].asString(), "15");
    EXPECT_EQ(m["userData"]["Name"].asString(), "张");
    EXPECT_EQ(TextsOf(1).buttons, std::string("编辑/删除"));
    EXPECT_EQ(TextsOf(0).buttons, std::string("编辑/汇款/删除"));
}

TEST_F(BooksTest, RefusedPageAndDeleteCarryTheServersTextAndChangeNothing) {
    fe.script("7002", sim::ReplyWith{[](const sim::RecordedRequest&, const Json::Value& m) {
                  return sim::echoReply(m, "7002_01", "查询失败");
              }});
    fe.script("7001", sim::Times{1}, sim::ReplyWith{[](const sim::RecordedRequest&, const Json::Value& m) {
                  return sim::echoReply(m, "7001_01", "记录不存在");
              }});
    Accept(fe, "7001");
    const BookPage p = QueryBookPage(0, 1, "", db());
    EXPECT_FALSE(p.ok);
    EXPECT_EQ(p.error, "查询失败");
    {
        CClientDb store;
        ASSERT_TRUE(store.Open(db()));
        PayeeRecord r{"0", "77", "张三", "6222000000000001", "", {}};
        store.InsertPayee(r, 1);
    }
    const Outcome refused = DeleteBookRecord(0, "77", db());
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.error, "记录不存在");
    EXPECT_EQ(Stored(db(), "0").size(), 1u);

    EXPECT_TRUE(DeleteBookRecord(0, "77", db()).ok);
    EXPECT_TRUE(Stored(db(), "0").empty());
    const Json::Value m = Sent(fe, "7001").back();
    EXPECT_EQ(m["TransData"]["oprType"].asString(), "3");
    EXPECT_EQ(m["TransData"]["MsgType"].asString(), "0");
    EXPECT_EQ(m["userData"]["ID"].asString(), "77");
    EXPECT_EQ(m["userData"]["Account"].asString(), "");
    EXPECT_EQ(m["userData"]["MerchId"].asString(), "");
}

TEST(BookRules, ChecksComeInOrderWithTheRoleOfTheKind) {
    struct Case {
        int kind;
        void (*clear)(PayeeInput&);
        const char* message;
        int focus;
    } cases[] = {
        {0, [](PayeeInput& i) { i.name.clear(), i.account.clear(); }, "请输入收款人姓名", 1},
        {1, [](PayeeInput& i) { i.account.clear(), i.bankKind.clear(); }, "请输入付款人卡（账）号", 2},
        {1, [](PayeeInput& i) { i.bankKind.clear(), i.provId.clear(); }, "请选择付款行别", 0},
        {0, [](PayeeInput& i) { i.provId.clear(), i.cityId.clear(); }, "请选择省份地区", 0},
        {0, [](PayeeInput& i) { i.cityId.clear(); }, "请选择城市地区", 0},
        {0, [](PayeeInput& i) { i.branchId.clear(); }, "请选择开户网点", 0},
        {0, [](PayeeInput& i) { i.phone.clear(), i.remark.clear(); }, "", 0},
    };
    for (const auto& c : cases) {
        PayeeInput in = Input();
        in.kind = c.kind;
        c.clear(in);
        const CheckFailure f = CheckPayeeInput(in);
        EXPECT_EQ(f.message, c.message);
        EXPECT_EQ(f.focus, c.focus) << c.message;
    }
}

TEST(BookRules, AccountsInTheLogKeepSixAndFour) {
    EXPECT_EQ(MaskAccount("6222020200112233445"), "622202*********3445");
    EXPECT_EQ(MaskAccount("62220202001"), "622202*2001");
    EXPECT_EQ(MaskAccount("6222020200"), "**********");
    EXPECT_EQ(MaskAccount(""), "");
}

TEST(BookRules, ChooseKeepsPositionsAndFiltersByNameOrBranchOnly) {
    std::vector<PayeeRecord> all(10);
    for (int i = 0; i < 10; ++i) {
        all[i].Name = "客户" + std::to_string(i + 1);
        all[i].Account = "6222" + std::to_string(i + 1);
        all[i].Bank.BankName = "建设银行";
    }
    all[1].Name = "珠海甲";
    all[4].Bank.BankName = "珠海分行";
    all[8].Name = "老珠海";
    all[6].Account = "珠海";  // the account is not searched
    std::vector<int> numbers;
    for (const auto& r : ChooseRows(all, "珠海")) numbers.push_back(r.number);
    EXPECT_EQ(numbers, (std::vector<int>{2, 5, 9}));
    EXPECT_EQ(ChooseRows(all, "").size(), 10u);
    EXPECT_EQ(ChooseRows(all, "").back().number, 10);
}

TEST_F(BooksTest, AddChecksTheAccountSavesAndTakesTheIdFromThe7001Reply) {
    fe.script("7001", sim::ReplyWith{[](const sim::RecordedRequest&, const Json::Value& m) {
                  Json::Value v = sim::echoReply(m, "7001_00", "交易成功");
                  v["ID"] = "5001";
                  return v;
              }});
    Accept(fe, "7000");
    PayeeInput in = Input();
    in.kind = 1;
    const SaveResult r = SavePayee(in, "898440153990001", db());
    ASSERT_TRUE(r.saved) << r.error;
    EXPECT_EQ(r.id, "5001");
    EXPECT_EQ(Types(fe), (std::vector<std::string>{"7000", "7001"}));
    const Json::Value check = Sent(fe, "7000").at(0);
    EXPECT_EQ(check["userData"]["ReceiveAcc"].asString(), in.account);
    EXPECT_EQ(check["userData"]["ReceiveBank"].asString(), "中国工商银行");
    const Json::Value save = Sent(fe, "7001").at(0);
    EXPECT_EQ(save["TransData"]["MsgType"].asString(), "1");
    EXPECT_EQ(save["TransData"]["oprType"].asString(), "0");
    EXPECT_EQ(save["userData"]["ID"].asString(), "");
    EXPECT_EQ(save["userData"]["NomBankId"].asString(), "102");
    EXPECT_EQ(save["userData"]["BankId"].asString(), "102585000011");
    EXPECT_EQ(save["userData"]["MerchId"].asString(), "898440153990001");
    const auto rows = Stored(db(), "1");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].ID, "5001");
    EXPECT_EQ(rows[0].Bank.BankName, "工商银行珠海分行");
}

TEST_F(BooksTest, NewIdWithoutOneInTheReplyMatchesNameAndAccountOverEveryPage) {
    // Twelve records share the name: the last of the first ten is another's.
    fe.script("7002", sim::ReplyWith{[](const sim::RecordedRequest&, const Json::Value& m) {
                  std::vector<Json::Value> recs;
                  const bool first = m["TransData"]["CurPage"].asString() == "1";
                  for (int i = first ? 1 : 11; i <= (first ? 10 : 12); ++i)
                      recs.push_back(Record(std::to_string(900 + i), "张三", "62220000000" + std::to_string(i)));
                  if (!first) recs[1]["Account"] = "6222020200112233445";
                  return Page(m, recs, 2);
              }});
    Accept(fe, "7000");
    Accept(fe, "7001");
    SaveResult r = SavePayee(Input(), "", db());
    ASSERT_TRUE(r.saved);
    EXPECT_EQ(r.id, "912");
    const auto lookups = Sent(fe, "7002");
    ASSERT_EQ(lookups.size(), 2u);
    EXPECT_EQ(lookups[0]["TransData"]["PageSize"].asString(), "10");
    EXPECT_EQ(lookups[0]["userData"]["Name"].asString(), "张三");

    PayeeInput unknown = Input();
    unknown.account = "6222999999999999";
    r = SavePayee(unknown, "", db());
    EXPECT_TRUE(r.saved);
    EXPECT_EQ(r.id, "");  // nothing matched: no other record's id
    EXPECT_EQ(Stored(db(), "0").size(), 2u);
}

TEST_F(BooksTest, MismatchOrRefusalSavesNothingAndAnEditUpdatesItsRow) {
    fe.script("7000", sim::Times{1}, sim::ReplyWith{[](const sim::RecordedRequest&, const Json::Value& m) {
                  return sim::echoReply(m, "7000_01", "不符");
              }});
    Accept(fe, "7000");
    SaveResult r = SavePayee(Input(), "", db());
    EXPECT_FALSE(r.saved);
    EXPECT_TRUE(r.checkFailed);
    EXPECT_EQ(r.error, kAccountBankMismatch);
    EXPECT_TRUE(Sent(fe, "7001").empty());

    fe.script("7001", sim::Times{1}, sim::ReplyWith{[](const sim::RecordedRequest&, const Json::Value& m) {
                  return sim::echoReply(m, "7001_01", "账号已存在");
              }});
    Accept(fe, "7001");
    r = SavePayee(Input(), "", db());
    EXPECT_FALSE(r.saved);
    EXPECT_FALSE(r.checkFailed);
    EXPECT_EQ(r.error, "账号已存在");
    EXPECT_TRUE(Stored(db(), "0").empty());

    {
        CClientDb store;
        ASSERT_TRUE(store.Open(db()));
        store.InsertPayee({"0", "31", "张三", "6222000000000001", "", {"44", "5820", "102", "1", "旧网点"}}, 1);
    }
    PayeeInput edit = Input();
    edit.mode = 1;
    edit.id = "31";
    r = SavePayee(edit, "", db());
    ASSERT_TRUE(r.saved);
    EXPECT_EQ(Sent(fe, "7001").back()["TransData"]["oprType"].asString(), "1");
    EXPECT_EQ(Sent(fe, "7001").back()["userData"]["ID"].asString(), "31");
    const auto rows = Stored(db(), "0");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].Account, "6222020200112233445");
    EXPECT_EQ(rows[0].Bank.BankName, "工商银行珠海分行");
    EXPECT_TRUE(Sent(fe, "7002").empty());
}
