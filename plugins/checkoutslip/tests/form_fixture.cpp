#include "form_fixture.h"

#include <chrono>
#include <thread>

#include "checkoutslip/host_parameters.h"
#include "checkoutslip/order_step.h"
#include "checkoutslip/pay_form.h"
#include "clientdb/client_db.h"
#include "clientdb/sqlite.h"
#include "base/json_text.h"
#include "base/request_head.h"
#include "base/order_row_text.h"
#include "delivered_db.h"
#include "platform/ui/app.h"

using namespace platform::ui;

HostContext& FormFixture::ProcessHost() {
    static auto* host = new HostContext;  // never freed, on purpose
    return *host;
}

void FormFixture::SetUp() {
    InitUi();
    ctx = HostContext{};
    ASSERT_EQ(clientdb::fixture::MakeDeliveredDb(dir.path() / "client.db"), "");
    std::filesystem::create_directories(dir.path() / "log");
    fe = std::make_unique<sim::FrontEndServer>();
    ctx.m_strAppDir = dir.str() + "/";
    ctx.m_strMerchName = "小店";
    ctx.m_strUserId = "op";
    ctx.m_strMerchNo = "898000000000001";
    ctx.m_strTermNo = "12345678";
    ctx.m_strUrl = fe->url();
    ctx.m_strSpare47 = "1";  // the agreement is signed
    ctx.m_strMerIsMerchFee = "1";
    ResetParams();
    g_pubdata = &ctx;  // the form sets it too; calls before a form find this test's record
    stub = std::make_unique<sim::StubTxnCore>(dir.path());
    ASSERT_EQ(core.Load(dir.path() / "txncore.so"), platform::ModuleError::Ok);
    Params().paymentLibrary = core.handle();
    Params().terminalEvent = &terminalEvent;
    boxAnswer = [](const MessageBoxCall&) { return IDOK; };
    SetMessageBoxHook([this](const MessageBoxCall& c) {
        boxes.push_back(c);
        return boxAnswer(c);
    });
}

void FormFixture::TearDown() {
    FlushBugInfo();
    g_pubdata = nullptr;  // never left pointing at this test's record
    SetMessageBoxHook({});
    SetPayFormOpenedHook({});
    core.Free();
    ResetParams();
}

void FormFixture::SetCounts(const std::map<std::string, std::string>& counts) {
    CClientDb db;
    ASSERT_TRUE(db.Open(ctx.m_strAppDir + "client.db"));
    for (const char* way : clientdb::fixture::kPayWays) {
        auto it = counts.find(way);
        db.SetPayExists(way, it == counts.end() ? "0" : "1");
        if (it != counts.end())
            db.UpdateField("PayCount", "Count", it->second, clientdb::sql::Condition::Eq("PayID", way));
    }
}

void FormFixture::SetTerminalParam(const std::string& apFte) {
    ASSERT_EQ(clientdb::fixture::MakeParamStore(dir.path() / "brisko.sqlite", {{"ApFte_2_8", apFte}}), "");
}

void FormFixture::RunForm(const std::function<void(CCertainPayDlg&)>& drive) {
    SetPayFormOpenedHook([&](CCertainPayDlg& form) {
        drive(form);
        if (!form.endedByPage()) form.SendMessage(WM_PAYFORM_CLOSE);
    });
    RunPayForm(0, &ctx, &payWays);
}

bool FormFixture::WaitFor(const std::function<bool()>& done) {
    return PumpMessagesUntil(done, std::chrono::seconds(10));
}

std::string FormFixture::OrderValue(const std::string& orderNo, const char* column) {
    CClientDb db;
    if (!db.Open(ctx.m_strAppDir + "client.db")) return "?";
    std::string row;
    db.SelectRow("orders", row, 0, clientdb::sql::Condition::Eq("OrderNo", orderNo));
    const std::string key = std::string(column) + "=";
    std::size_t at = row.find(key);
    while (at != std::string::npos && at != 0 && row[at - 1] != '&') at = row.find(key, at + 1);
    if (at == std::string::npos) return "?";
    const auto end = row.find('&', at);
    return row.substr(at + key.size(), end == std::string::npos ? std::string::npos : end - at - key.size());
}

int FormFixture::OrderRows(const std::string& orderNo) {
    CClientDb db;
    if (!db.Open(ctx.m_strAppDir + "client.db")) return -1;
    return db.CountRows("orders", clientdb::sql::Condition::Eq("OrderNo", orderNo));
}

void FormFixture::StoreOrderWithGoods(const std::string& orderNo) {
    const std::string db = ctx.m_strAppDir + "client.db";
    {
        CClientDb store;
        ASSERT_TRUE(store.Open(db));
        clientdb::TempGoodsLine line;
        line.OrderNo = "0";
        line.ID = 1;
        line.GoodsID = "G1";
        line.GoodsName = "苹果";
        line.num = "2";
        line.PrePrice = "17.50";
        line.Subtotal = "35.00";
        ASSERT_EQ(store.InsertTempGoods(line), 0);
    }
    clientdb::OfflineOrderHead h;
    h.OutOrderNo = "T" + orderNo;
    h.mid = "898000000000001";
    h.amount = "35.00";
    h.PayState = "1";
    ASSERT_TRUE(StoreNewOrder(db, WriteOrderRowText(h), orderNo, "N"));
}

void FormFixture::ExecStore(const char* sql) {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open((ctx.m_strAppDir + "client.db").c_str(), &raw), SQLITE_OK);
    sqlite3_busy_timeout(raw, 10000);
    EXPECT_EQ(sqlite3_exec(raw, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    sqlite3_close(raw);
}

void FormFixture::UseNewOrder(const char* outOrderNo, const char* goods) {
    clientdb::OfflineOrderHead h;
    h.OutOrderNo = outOrderNo;
    h.mid = "898000000000001";
    h.amount = "20.00";
    h.PayState = "1";
    Params().entryCodeText = "1";
    Params().subtotal = Params().totalAmount = "20.00";
    Params().orderRow = WriteOrderRowText(h);
    Params().orderMessage = std::string(R"({"AppHead":{"TransType":"1001"},"GoodsData":{"TotalPrice":"000000002000")") +
                            goods + R"(},"TransData":{}})";
}

std::string FormFixture::HoldUntilPaid(const char* orderNo) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::string no;
    while (std::chrono::steady_clock::now() < until) {
        no = orderNo ? orderNo : CreatedOrderNo();
        if (!no.empty() && OrderValue(no, "PayState") == "4") break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return no;
}

std::string FormFixture::CreatedOrderNo() {
    for (const auto& r : fe->requests()) {
        if (r.transType != "1001") continue;
        Json::Value v;
        if (ParseJsonText(r.replyJson, v)) return v["CYOrderNo"].asString();
    }
    return {};
}
