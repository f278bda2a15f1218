#include <gtest/gtest.h>

#include <filesystem>

#include "clientdb/client_db.h"
#include "remit_fixture.h"
#include "remitdesk/batch_confirm.h"
#include "remitdesk/batch_import.h"
#include "remitdesk/batch_upload.h"
#include "remitdesk/spreadsheet_bridge.h"
#include "sim/frontend_defaults.h"
#include "sim/payout_batches.h"

using namespace remit;
namespace fs = std::filesystem;

namespace {

std::string Sheet(const std::string& name) {
    return (fs::path(TEST_SHEETS) / name).string();
}

ImportedRow Row(int i, const std::string& mobile = "13800138000") {
    ImportedRow r;
    r.values = {"收款人" + std::to_string(i), "62220300000000" + std::to_string(10000 + i), "测试银行第1支行",
                "102100000001", std::to_string(100 + i) + ".00", mobile, "货款", "第" + std::to_string(i) + "行"};
    return r;
}

std::vector<ImportedRow> Rows(int n) {
    std::vector<ImportedRow> rows;
    for (int i = 1; i <= n; ++i) rows.push_back(Row(i));
    return rows;
}

struct BatchFixture : RemitFixture {
    std::vector<UploadedOrder> listed;
    std::vector<std::chrono::milliseconds> pauses;
    UploadResult Upload(const std::vector<ImportedRow>& rows) {
        UploadSetup setup{"cashier", "898440153990001", db(), std::chrono::milliseconds(1000)};
        UploadEvents events;
        events.orders = [this](std::vector<UploadedOrder> o) { listed.insert(listed.end(), o.begin(), o.end()); };
        events.pause = [this](std::chrono::milliseconds ms) { return pauses.push_back(ms), true; };
        return UploadBatches(rows, setup, events);
    }
    std::vector<Json::Value> Sent(const std::string& type) const {
        std::vector<Json::Value> out;
        for (const auto& r : fe.requests())
            if (r.transType == type) out.push_back(*sim::parseJson(r.message()));
        return out;
    }
    int StoredOrders() {
        CClientDb store;
        return store.Open(db()) ? store.CountRows("plorders") : -1;
    }
};

}  // namespace

TEST(BatchImport, SheetsAreReadOrRefusedWithTheirMessage) {
    SpreadsheetBridge bridge;
    bridge.Load(SUITE_BIN_DIR);
    const struct {
        std::string sheet;
        std::string refusal;  // empty: read
        std::string amount;   // of the first row
    } cases[] = {
        {"empty_row2.xls", kImportEmpty, ""},      {"amount_0.xls", kImportTooLarge, ""},
        {"amount_1.xls", "", "499999.99"},         {"amount_2.xls", kImportTooSmall, ""},
        {"amount_3.xls", "", "1.00"},              {"amount_4.xls", kImportBadAmount, ""},
        {"amount_5.xls", kImportBadAmount, ""},    {"amount_6.xls", "", "7.25"},
        {"amount_7.xls", kImportBadAmount, ""},    {"damaged.xls", UnreadableFileText(Sheet("damaged.xls")), ""},
        {"book.xlsx", UnreadableFileText(Sheet("book.xlsx")), ""}, {"none.xls", kImportNoFile, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sheet);
        const ImportRead read = ReadImportFile(bridge, Sheet(c.sheet));
        EXPECT_EQ(read.refusal, c.refusal);
        if (c.refusal.empty()) {
            ASSERT_EQ(read.rows.size(), 1u);
            EXPECT_EQ(read.rows[0].Get("Amount"), c.amount);
        }
    }
    EXPECT_EQ(ReadImportFile(bridge, "").refusal, kImportNoFile);
    EXPECT_EQ(ReadImportFile(bridge, TEST_SHEETS).refusal, kImportNoFile);  // a folder

    // A 19-digit account stored as a number cannot be read exactly: the row
    // and column are named, the row before stays read.
    const ImportRead wide = ReadImportFile(bridge, Sheet("account_number.xls"));
    EXPECT_NE(wide.refusal.find("第3行第2列"), std::string::npos) << wide.refusal;
    EXPECT_EQ(wide.rows.size(), 1u);
}

// The amount's bounds hold for the figure as the sheet gives it, before it is
// put in fen: 0.995 is below 1 yuan; what is kept is its "%.2f".
TEST(BatchImport, AmountsAreCheckedAsReadThenKeptToTheFen) {
    const struct {
        const char* amount;
        std::string refusal;
        const char* kept;
    } cases[] = {
        {"0.995", kImportTooSmall, ""},      {"0.999999", kImportTooSmall, ""}, {"1", "", "1.00"},
        {"1.004", "", "1.00"},               {"12.5", "", "12.50"},             {"499999.99", "", "499999.99"},
        {"499999.999", kImportTooLarge, ""}, {"500000", kImportTooLarge, ""},   {"-3", kImportTooSmall, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        const ImportRead read = ReadImportRows([&](int row, int col) -> std::optional<std::string> {
            if (row != 2) return std::string();
            return col == 5 ? std::string(c.amount) : col == 1 ? std::string("张三") : std::string("1");
        });
        EXPECT_EQ(read.refusal, c.refusal);
        if (c.refusal.empty()) {
            ASSERT_EQ(read.rows.size(), 1u);
            EXPECT_EQ(read.rows[0].Get("Amount"), c.kept);
        }
    }
}

TEST(BatchImport, MobilesLoseTheirDecimalsNullIsEmptyAndTheFirstEmptyNameEndsTheData) {
    SpreadsheetBridge bridge;
    bridge.Load(SUITE_BIN_DIR);
    const ImportRead read = ReadImportFile(bridge, Sheet("mobiles.xls"));
    ASSERT_EQ(read.refusal, "");
    ASSERT_EQ(read.rows.size(), 3u);  // row 5 is "(NULL)": rows 5 and 6 are not data
    EXPECT_EQ(read.rows[0].Get("Mphone"), "13800138000");  // typed "13800138000.0"
    EXPECT_EQ(read.rows[0].Get("Note"), "");                // "(NULL)"
    EXPECT_EQ(read.rows[1].Get("Mphone"), "13800138000");  // a number cell
    EXPECT_EQ(read.rows[2].Get("Mphone"), ".5");
    EXPECT_EQ(read.rows[0].Get("ReceiveAcc"), "6222020000000000001");  // 19 digits as text, whole
    EXPECT_EQ(read.rows[0].Get("Amount"), "100.00");
    EXPECT_EQ(read.rows[0].Get("NoSuchKey"), "");
    EXPECT_EQ(ImportLineText(read.rows[2]),
              "收款人3,6222020000000000003,测试银行第3支行,102100000003,100.00,.5,货款,第3行");

    testkit::TempDir empty{"nolib"};
    SpreadsheetBridge without;
    without.Load(empty.path());
    EXPECT_EQ(ReadImportFile(without, Sheet("mobiles.xls")).refusal, kImportNoLibrary);
}

TEST(BatchUpload, SmsFeeFollowsTheMobilesLength) {
    const struct {
        const char* mobile;
        const char* fee;
    } cases[] = {{"13800138000", "0.20"}, {"138-0013-80", "0.20"}, {"1380013800", "0.00"},
                 {"NULL", "0.00"},        {"1380NULL000", "0.00"}, {"", "0.00"}};
    for (const auto& c : cases) EXPECT_EQ(SmsRateFor(c.mobile), c.fee) << c.mobile;
}

TEST_F(BatchFixture, TenRowsGoInOneBatchAndOrdersWithoutNumberAreNeitherListedNorStored) {
    sim::serveBatchUploads(fe, {{}, {3}, false});
    std::vector<ImportedRow> rows = Rows(10);
    rows[1].values[5] = "NULL";
    rows[2].values[5] = "1380013800";
    const UploadResult r = Upload(rows);
    const auto sent = Sent("7007");
    ASSERT_EQ(sent.size(), 1u);
    const Json::Value& m = sent[0];
    EXPECT_EQ(m["TransData"]["Num"].asString(), "10");
    EXPECT_FALSE(m.isMember("userData"));
    EXPECT_TRUE(m.isMember("userData9"));
    EXPECT_FALSE(m.isMember("userData10"));
    const Json::Value& first = m["userData0"];
    EXPECT_EQ(first["UserName"].asString(), "cashier");
    EXPECT_EQ(first["Merch"].asString(), "898440153990001");
    EXPECT_EQ(first["Type"].asString(), "K");
    EXPECT_EQ(first["Payway"].asString(), "2");
    EXPECT_EQ(first["Transchannel"].asString(), "a");
    EXPECT_EQ(first["Status"].asString(), "0");
    EXPECT_EQ(first["Amount"].asString(), "101.00");
    EXPECT_EQ(first["ReceiveAcc"].asString(), rows[0].Get("ReceiveAcc"));
    EXPECT_EQ(first["SmsRate"].asString(), "0.20");
    EXPECT_EQ(m["userData1"]["SmsRate"].asString(), "0.00");
    EXPECT_EQ(m["userData2"]["SmsRate"].asString(), "0.00");
    EXPECT_EQ(m["userData0"]["Transday"], m["userData9"]["Transday"]);

    EXPECT_EQ(r.batches, 1);
    EXPECT_TRUE(r.failedLines.empty());
    ASSERT_EQ(listed.size(), 9u);
    EXPECT_EQ(listed[1].number, 2);
    EXPECT_EQ(listed[2].number, 4);  // the third row came back without a number
    EXPECT_EQ(listed[0].TradeAmount, "103.20");  // 101.00, the 2.00 fee and the SMS fee
    EXPECT_EQ(StoredOrders(), 9);
    EXPECT_EQ(pauses.size(), 1u);  // a full batch: one pause before it goes

    // The store keeps the payee's account masked: nothing reads it back.
    CClientDb store;
    ASSERT_TRUE(store.Open(db()));
    std::vector<clientdb::PayoutOrderRecord> kept;
    store.GetPayoutOrders(kept);
    ASSERT_EQ(kept.size(), 9u);
    EXPECT_EQ(kept[0].Receiveacc, clientdb::MaskCardNo(rows[0].Get("ReceiveAcc")));
    EXPECT_EQ(kept[0].xiaoji, "103.20");
    EXPECT_EQ(kept[0].Status, "0");
}

TEST_F(BatchFixture, ARefusedBatchGoesToTheErrorLinesAndTheOthersAreNumberedWithoutGap) {
    sim::serveBatchUploads(fe, {{2}, {}, false});
    const std::vector<ImportedRow> rows = Rows(21);
    const UploadResult r = Upload(rows);
    const auto sent = Sent("7007");
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[2]["TransData"]["Num"].asString(), "1");
    EXPECT_TRUE(sent[2].isMember("userData0"));
    EXPECT_FALSE(sent[2].isMember("userData1"));
    EXPECT_EQ(sent[0]["AppHead"]["SerialNo"], sent[2]["AppHead"]["SerialNo"]);
    ASSERT_EQ(r.failedLines.size(), 10u);
    EXPECT_EQ(r.failedLines[0], ImportLineText(rows[10]));
    EXPECT_EQ(r.failedLines[9], ImportLineText(rows[19]));
    ASSERT_EQ(listed.size(), 11u);
    for (std::size_t i = 0; i < listed.size(); ++i) EXPECT_EQ(listed[i].number, int(i) + 1);
    EXPECT_EQ(listed[10].ReceiveName, rows[20].Get("ReceiveName"));
    EXPECT_EQ(StoredOrders(), 11);
    EXPECT_EQ(pauses.size(), 4u);  // the short last batch waits once more
}

TEST_F(BatchFixture, EveryBatchRefusedLeavesTheStoreEmptyAndEveryRowInTheErrorLines) {
    {
        CClientDb store;
        ASSERT_TRUE(store.Open(db()));
        clientdb::PayoutOrderRecord old;
        old.orderid = "PL-OLD";
        ASSERT_EQ(store.InsertPayoutOrder(old), 0);
    }
    sim::serveBatchUploads(fe, {{}, {}, true});
    const UploadResult r = Upload(Rows(11));
    EXPECT_EQ(r.failedLines.size(), 11u);
    EXPECT_TRUE(listed.empty());
    EXPECT_EQ(StoredOrders(), 0);  // the earlier import's orders went too

    // No front end at all: refused alike, with the transport's text logged.
    ctx.m_strUrl = "http://127.0.0.1:1/cgi-bin/entrans";
    ClearPublicData();
    EXPECT_EQ(Upload(Rows(3)).failedLines.size(), 3u);
}

TEST_F(BatchFixture, ConfirmSendsTheOneOrderFormOrTheNumberedObjectsAndTheSubtotals) {
    auto order = [](int i) {
        BatchOrder o;
        o.OrderNo = "PL" + std::to_string(i);
        o.ReceiveName = "收款人" + std::to_string(i);
        o.ReceiveAcc = "6222030000000001" + std::to_string(100 + i);
        o.ReceiveBank = "测试银行第1支行";
        o.ReceiveBankId = "102100000001";
        o.Amount = "10.50";
        o.Rate = "2.00";
        o.SmsRate = "0.20";
        o.xiaoji = "12.70";
        return o;
    };
    const PayoutPayer payer{"李四", "6217000000000000009", "301100010001", "测试银行第1支行"};
    for (int n : {1, 2}) {
        SCOPED_TRACE(n);
        std::vector<BatchOrder> orders;
        BatchTotals totals;
        for (int i = 0; i < n; ++i) {
            orders.push_back(order(i));
            totals.Add(orders.back().Amount, orders.back().Rate, orders.back().SmsRate, orders.back().xiaoji);
        }
        const BatchConfirmResult r = ConfirmBatch(orders, payer, totals);
        ASSERT_TRUE(r.ok) << r.error;
        const Json::Value m = Sent("7009").back();
        const Json::Value& u = m["userData"];
        EXPECT_EQ(u["isMany"].asString(), n == 1 ? "1" : "0");
        EXPECT_EQ(u["Num"].asString(), std::to_string(n));
        EXPECT_EQ(u["implType"].asString(), "1");
        EXPECT_EQ(u["Amount"].asString(), n == 1 ? "12.70" : "25.40");  // the subtotals, fees in
        EXPECT_EQ(u["Rate"].asString(), n == 1 ? "2.00" : "4.00");
        EXPECT_EQ(u["SmsRate"].asString(), n == 1 ? "0.20" : "0.40");
        EXPECT_EQ(u["PayAcc"].asString(), payer.account);
        EXPECT_EQ(u["PayBankId"].asString(), payer.bankId);
        EXPECT_EQ(u.isMember("ReceiveAcc"), n == 1);
        if (n == 1) {
            EXPECT_EQ(u["ReceveBank"].asString(), "测试银行第1支行");
            EXPECT_EQ(u["ReceiveBankId"].asString(), "102100000001");
            EXPECT_EQ(m["OrderData"]["OrderNo"].asString(), "PL0");
            EXPECT_EQ(r.orderNo, "PL0");
        } else {
            EXPECT_FALSE(m.isMember("OrderData"));
            EXPECT_EQ(m["OrderData0"]["OrderNo"].asString(), "PL0");
            EXPECT_EQ(m["OrderData1"]["OrderNo"].asString(), "PL1");
            EXPECT_FALSE(r.batchNo.empty());
        }
        EXPECT_NE(r.printData.find("|" + r.orderNo + "|" + (n == 1 ? "1270" : "2540") + "|"), std::string::npos);
    }
    fe.script("7009", sim::Reply{"{\"RetCode\":\"7009_01\",\"RetMessage\":\"付款账户余额不足\"}"});
    const BatchConfirmResult refused = ConfirmBatch({order(1)}, payer, {});
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.error, "付款账户余额不足");
}
