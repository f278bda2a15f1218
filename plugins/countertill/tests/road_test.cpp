// The counter cashier's pay and save roads over the test host: the stand-in
// payment form and payment core in the program folder, the simulated front
// end, the saved-order dialog stood in by a function.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/background_requests.h"
#include "base/request_head.h"
#include "base/host_context.h"
#include "base/json_text.h"
#include "base/order_row_text.h"
#include "clientdb/client_db.h"
#include "clientdb/sqlite.h"
#include "countertill/counter_dlg.h"
#include "countertill/order_road.h"
#include "countertill/till_state.h"
#include "counter_goods.h"
#include "host_fixture.h"
#include "delivered_db.h"
#include "platform/module.h"
#include "platform/ui/msgbox.h"
#include "plughost/modal_steps.h"
#include "plughost/plug_host.h"
#include "sim/booth_catalogue.h"
#include "sim/frontend_defaults.h"
#include "sim/frontend_server.h"
#include "sim/stub_checkoutslip.h"
#include "sim/stub_txncore.h"

using namespace platform::ui;
using sim::StubCheckoutSlip;

namespace {

constexpr int kReturn = 25484;

// One goods line of a test. The stock goes to both the table and the cart; the two prices, in
// yuan, reach the cart alone. An empty pre means that the market price is charged.
struct Line {
    std::string id, stock, market, pre;
    int quantity;
};

bool Ready(Window& w) {
    auto* d = dynamic_cast<CCounterTillUIDlg*>(&w);
    return d && d->startupDone();
}

// Runs the pay and save roads on a real window. Run stores the goods, fills the cart and calls the
// test's action inside the modal loop; afterwards Row and Count read the database over connections
// of their own, and the slip helpers read what the payment form was given.
struct CounterRoadTest : CounterHostTest {
    std::vector<SavedOrderView> shownOrders;
    // What the stood-in dialog returns: whether it ended with OK, which clears the cart, whether
    // the order was paid there, and the way it was paid. The default is OK and unpaid.
    SavedOrderOutcome dialogAnswer{true, false, -1};

    void SetUp() override {
        CounterHostTest::SetUp();
        HostContext& c = host.context();
        c.m_strMerchNo = "898000000000001";
        c.m_strTermNo = "10000001";
        // "1" lets the merchant bear the fee, so the pay road sends no fee query. Tests of the
        // cardholder's fee set "0".
        c.m_strMerIsMerchFee = "1";
        // With no pay way switched on the road is refused before the form, so one is on by
        // default.
        c.m_bPayWay[0] = 1;
    }

    // Goods of the test's own, then the cart filled with them and `act` run on the window.
    void Run(const std::vector<Line>& lines, const std::function<void(CCounterTillUIDlg&)>& act) {
        {
            // The scope closes this connection before the window starts on the same file. The
            // goods numbers must be new to the table, which is why tests that loop over Run
            // rebuild the database first.
            CClientDb db;
            ASSERT_TRUE(db.Open(Db()));
            for (const Line& l : lines) {
                clientdb::GoodsRecord g;
                g.ID = 1;
                g.GoodsID = l.id;
                g.GoodsName = "商品" + l.id;
                g.StoreNum = l.stock;
                ASSERT_EQ(db.InsertGoods(g), 0);
            }
        }
        ModalSteps script(host.hostWindow(),
                          {{Ready,
                            [&](Window& w) {
                                auto& d = dynamic_cast<CCounterTillUIDlg&>(w);
                                for (const Line& l : lines) {
                                    SearchGoodsRecord r;
                                    r.text[kSgId] = "1";
                                    r.text[kSgGoodsId] = l.id;
                                    r.text[kSgGoodsName] = "商品" + l.id;
                                    r.text[kSgStoreNum] = l.stock;
                                    r.text[kSgMarketPrice] = l.market;
                                    r.text[kSgPrePrice] = l.pre;
                                    ASSERT_TRUE(d.cart().AddGoods(r)) << l.id;
                                    // AddGoods puts in one piece, so counting starts at 1: a
                                    // quantity of 2 takes one increase. IncreaseQuantity names no
                                    // line, so it has to follow directly on the AddGoods of its
                                    // own goods.
                                    for (int q = 1; q < l.quantity; ++q) ASSERT_TRUE(d.cart().IncreaseQuantity());
                                }
                                act(d);
                            }}},
                          kReturn);
        const PayWayList ways{"BankPay"};
        // The last argument gets the window before its loop runs, in time to replace the
        // saved-order dialog by a function that records the view and returns the prepared answer.
        RunCounterForm(FromHandle(host.hostWindow()), &host.context(), &ways, 1, false, [this](CCounterTillUIDlg& d) {
            d.m_savedOrderDialog = [this](Window*, const SavedOrderView& v) {
                shownOrders.push_back(v);
                return dialogAnswer;
            };
        });
    }
    // Columns by name for the row whose key equals v. Reading an absent column with [] gives an
    // empty text, so a missing value shows up as a failed comparison.
    std::map<std::string, std::string> Row(clientdb::sql::Name table, clientdb::sql::Name key, const std::string& v) {
        CClientDb db;
        db.Open(Db());
        return db.SelectRowColumns(table, clientdb::sql::Condition::Eq(key, v));
    }
    int Count(clientdb::sql::Name table) {
        CClientDb db;
        db.Open(Db());
        return db.CountRows(table);
    }
    static std::string Names(const std::vector<StubCheckoutSlip::Call>& calls) {
        return StubCheckoutSlip::ParamNames(calls);
    }
    static std::string Value(const std::vector<StubCheckoutSlip::Call>& calls, const std::string& name) {
        return StubCheckoutSlip::ParamValue(calls, name);
    }
    // Uses EXPECT because a function returning a value cannot use ASSERT; on bad text the failure
    // is recorded and the test goes on.
    static Json::Value Parse(const std::string& text) {
        Json::Value v;
        EXPECT_TRUE(ParseJsonText(text, v)) << text;
        return v;
    }
};

// The sum many tests count on: 2 x 10.00 + 1 x 3.00 = 23.00, in fen texts 000000002300, for two
// kinds and three pieces.
const std::vector<Line> kTwoLines = {{"P1", "10", "12.50", "10.00", 2}, {"P2", "5", "3.00", "3.00", 1}};

}  // namespace

TEST_F(CounterRoadTest, APaidCartGoesThroughTheFormLowersTheStockAndIsCleared) {
    StubCheckoutSlip slip(host.programDir());
    // The first number is the form's result, 1 for paid, and the second the pay way. Way 1 is not
    // a T+0 way, so the quota plays no part.
    slip.ScriptResult(1, 1);
    bool cleared = false;
    Run(kTwoLines, [&](CCounterTillUIDlg& d) {
        d.OnPay();
        // OnPay comes back after the whole road, form included, so the cart can be looked at right
        // away.
        cleared = !d.cart().IsLine(1);
        EXPECT_TRUE(d.road().order->goods.empty());
        EXPECT_TRUE(d.GetDlgItem(34503)->IsWindowEnabled());
    });
    EXPECT_TRUE(boxes.empty()) << boxes[0];
    EXPECT_TRUE(cleared);
    const auto set = slip.Calls("SetParam");
    // Compares names and order together, as the names are joined in the order of the calls. A
    // parameter added or moved in the road has to be changed here as well.
    EXPECT_EQ(Names(set), "FACT SUBMONEY MONEY JSON SQL ENTER QFTEXISTS CHECKPOS LIMITIP ORDERINFO POSPJSON ");
    EXPECT_EQ(Value(set, "FACT"), "0.00");
    EXPECT_EQ(Value(set, "SUBMONEY"), "23.00");
    EXPECT_EQ(Value(set, "MONEY"), "23.00");
    EXPECT_EQ(Value(set, "ENTER"), "2");
    EXPECT_EQ(Value(set, "QFTEXISTS"), "FALSE");
    // The block repeats figures checked below: 2 kinds, the sum in fen, and 3 pieces at its end.
    EXPECT_EQ(Value(set, "ORDERINFO"), "/N/C/2/000000002300//3");
    const Json::Value order = Parse(Value(set, "JSON"));
    const Json::Value& goods = order["GoodsData"];
    EXPECT_EQ(order["AppHead"]["TransType"].asString(), "1001");
    EXPECT_EQ(order["TransData"]["CYMerchNo"].asString(), "898000000000001");
    EXPECT_EQ(order["TransData"]["OrderCreator"].asString(), "op");
    EXPECT_EQ(goods["GoodsKinds"].asString(), "2");
    EXPECT_EQ(goods["TotalNum"].asString(), "3");
    EXPECT_EQ(goods["TotalPrice"].asString(), "000000002300");
    // Price is the market price, DisCountPrice the price charged, and GoodsPrice the line's sum: 2
    // x 10.00 gives 000000002000.
    EXPECT_EQ(goods["Goods1"]["Price"].asString(), "000000001250");
    EXPECT_EQ(goods["Goods1"]["DisCountPrice"].asString(), "000000001000");
    EXPECT_EQ(goods["Goods1"]["GoodsPrice"].asString(), "000000002000");
    EXPECT_EQ(goods["Goods2"]["OutGoodsID"].asString(), "P2");
    // The two texts differ here: the order has no MarketPrice at all, the terminal's text has one
    // that is empty.
    EXPECT_FALSE(goods.isMember("MarketPrice"));
    const Json::Value posp = Parse(Value(set, "POSPJSON"));
    EXPECT_EQ(posp["MarketPrice"].asString(), "");
    EXPECT_EQ(posp["good1"]["GoodsNo"].asString(), "P1");
    EXPECT_EQ(posp["good2"]["GoodsPrice"].asString(), "000000000300");
    clientdb::OfflineOrderHead head;
    // Despite its name the parameter holds the order head as a row text, which is read back into
    // its fields.
    ASSERT_TRUE(ReadOrderRowText(Value(set, "SQL"), head));
    EXPECT_EQ(head.amount, "23.00");
    EXPECT_EQ(head.TotalNum, "3");
    EXPECT_EQ(head.AllDiscount, "100");
    EXPECT_EQ(head.termid, "10000001");
    std::string serial;
    {
        CClientDb db;
        db.Open(Db());
        db.NextSerialNo(serial);
    }
    // Asking for the serial draws a new one. If the road drew 7, the head holds 6 and this call
    // gets 8, hence the 2.
    EXPECT_EQ(std::atol(head.term_seq.c_str()), std::atol(serial.c_str()) - 2) << "serial - 1 of the road's number";
    const auto shown = slip.Calls("ShowPayForm");
    ASSERT_EQ(shown.size(), 1u);
    // The comparison stops ahead of the SQL part, whose contents, such as the serial, are checked
    // field by field above.
    EXPECT_EQ(shown[0].args.substr(0, shown[0].args.find("\nSQL=")),
              "block=/N/C/2/000000002300//3\n"
              "goods=P1/商品P1/000000001250/2/000000002000/000000001000//\n"
              "goods=P2/商品P2/000000000300/1/000000000300/000000000300//");
    // The scratch rows and their copy in the order lines.
    EXPECT_EQ(Count("ordergoodst"), 2);
    EXPECT_EQ(Count("ordergoods"), 2);
    EXPECT_EQ(Row("ordergoodst", "ID", "1")["PrePrice"], "10.00");
    EXPECT_EQ(Row("goodsdata", "GoodsID", "P1")["StoreNum"], "8");
    EXPECT_EQ(Row("goodsdata", "GoodsID", "P2")["StoreNum"], "4");
    EXPECT_TRUE(fe.requests().empty()) << "the merchant pays the fee: no query";
}

// Every line's stock is lowered, by what the table holds, in one go.
TEST_F(CounterRoadTest, EveryLineOfAPaidCartLowersItsStock) {
    StubCheckoutSlip slip(host.programDir());
    slip.ScriptResult(1, 1);
    // S2 sells its whole stock, so 5 - 5 must end at exactly 0. The further lines bring the cart
    // to twelve, past the single-digit line numbers.
    std::vector<Line> lines = {{"S1", "10", "1.00", "", 2}, {"S2", "5", "1.00", "", 5}};
    for (int i = 3; i <= 12; ++i) lines.push_back({"S" + std::to_string(i), "3", "1.00", "", 1});
    Run(lines, [](CCounterTillUIDlg& d) { d.OnPay(); });
    EXPECT_EQ(Row("goodsdata", "GoodsID", "S1")["StoreNum"], "8");
    EXPECT_EQ(Row("goodsdata", "GoodsID", "S2")["StoreNum"], "0");
    for (int i = 3; i <= 12; ++i) EXPECT_EQ(Row("goodsdata", "GoodsID", "S" + std::to_string(i))["StoreNum"], "2") << i;
}

// A paid cart whose stock the store refuses is still cleared, and the
// cashier is told.
TEST_F(CounterRoadTest, AStockTheStoreRefusesAfterPayingIsTold) {
    StubCheckoutSlip slip(host.programDir());
    slip.ScriptResult(1, 1);
    bool cleared = false;
    Run(kTwoLines, [&](CCounterTillUIDlg& d) {
        {
            // Dropped from inside the action, when the window has started and the cart is full, so
            // that the stock update after paying is what meets the missing table. The connection
            // is closed again before OnPay.
            CClientDb db;
            db.Open(Db());
            sqlite3_exec(db.handle(), "drop table goodsdata;", nullptr, nullptr, nullptr);
        }
        d.OnPay();
        cleared = !d.cart().IsLine(1);
    });
    ASSERT_EQ(boxes.size(), 1u);
    // Compares just the beginning, as the rest of the text is not fixed here.
    EXPECT_EQ(boxes[0].rfind("付款已完成，但本地更新库存失败", 0), 0u) << boxes[0];
    EXPECT_TRUE(cleared);
}

TEST_F(CounterRoadTest, TheCardholdersFeeGoesInAsFact) {
    host.context().m_strMerIsMerchFee = "0";
    // With no rate and 0.30 in the rule, 100.00 of goods costs the cardholder 100.30. SUBMONEY
    // stays without the fee; MONEY and the order's TotalPrice include it.
    sim::serveFeeRule(fe, 0.0, 0.30);
    StubCheckoutSlip slip(host.programDir());
    slip.ScriptResult(0);
    Run({{"F1", "5", "100.00", "", 1}}, [](CCounterTillUIDlg& d) { d.OnPay(); });
    const auto set = slip.Calls("SetParam");
    EXPECT_EQ(Value(set, "FACT"), "0.30");
    EXPECT_EQ(Value(set, "SUBMONEY"), "100.00");
    EXPECT_EQ(Value(set, "MONEY"), "100.30");
    EXPECT_EQ(Parse(Value(set, "JSON"))["GoodsData"]["TotalPrice"].asString(), "000000010030");
    EXPECT_EQ(Row("goodsdata", "GoodsID", "F1")["StoreNum"], "5") << "not paid: the stock stays";
}

// What stops the road before the form: each leaves the cart, shows why and
// never loads the form.
TEST_F(CounterRoadTest, RefusalsBeforeTheFormKeepTheCart) {
    const struct {
        const char* name;
        std::function<void(CounterRoadTest&)> setUp;
        std::vector<Line> lines;
        const char* box;  // its beginning; empty: the form is shown
    } cases[] = {
        {"no pay way", [](CounterRoadTest& t) { t.host.context().m_bPayWay[0] = 0; }, kTwoLines,
         "您没有开通支付方式,请联系客服:"},
        {"QR only",
         [](CounterRoadTest& t) {
             // Way 6 by itself is enough to get through to the form.
             t.host.context().m_bPayWay[0] = 0;
             t.host.context().m_bPayWay[6] = 1;
         },
         kTwoLines, ""},
        {"500000.00", [](CounterRoadTest&) {}, {{"M1", "5", "500000.00", "", 1}}, ""},
        {"500000.01 with the fee",
         [](CounterRoadTest& t) {
             // The goods alone come to 500000.00, which the case before lets through. The fee of
             // 0.01 takes the sum one fen over, so the limit is checked with the fee included.
             t.host.context().m_strMerIsMerchFee = "0";
             sim::serveFeeRule(t.fe, 0.0, 0.01);
         },
         {{"M2", "5", "500000.00", "", 1}}, "合计金额已超过50万,不能完成交易，请咨询客服。\n客服电话:"},
        {"fee refused",
         [](CounterRoadTest& t) {
             // The fee query goes out just when the cardholder pays, so the switch is needed for
             // the refusal to be met at all.
             t.host.context().m_strMerIsMerchFee = "0";
             t.fe.script("3005", sim::Reply{R"({"RetCode":"96","RetMessage":"系统忙"})"});
         },
         kTwoLines, "获取手续费失败："},
        {"scratch table gone",
         [](CounterRoadTest& t) {
             CClientDb db;
             db.Open(t.Db());
             sqlite3_exec(db.handle(), "drop table ordergoodst;", nullptr, nullptr, nullptr);
         },
         kTwoLines, "清除临时商品失败，不能完成交易"},
    };
    StubCheckoutSlip slip(host.programDir());
    slip.ScriptResult(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        slip.ClearCalls();
        fe.clearScripts();
        // Cases change the context and the database, so the defaults are put back before setUp
        // runs. Rebuilding the database restores a dropped table and removes the goods that the
        // previous Run inserted.
        host.context().m_strMerIsMerchFee = "1";
        host.context().m_bPayWay[0] = 1;
        host.context().m_bPayWay[6] = 0;
        ASSERT_EQ(MakeCounterGoodsDb(Db()), "");
        c.setUp(*this);
        bool kept = false;
        Run(c.lines, [&](CCounterTillUIDlg& d) {
            d.OnPay();
            kept = d.cart().IsLine(1);
        });
        EXPECT_TRUE(kept);
        if (*c.box) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].rfind(c.box, 0), 0u) << boxes[0];
            // No call of any kind was recorded, so the form was not merely left unshown but not
            // used at all.
            EXPECT_TRUE(slip.Calls().empty());
        } else {
            EXPECT_TRUE(boxes.empty()) << boxes[0];
            EXPECT_EQ(slip.Calls("ShowPayForm").size(), 1u);
        }
    }
}

TEST_F(CounterRoadTest, AMissingFormIsNamedAndTheCartStays) {
    bool kept = false, enabled = false;
    Run(kTwoLines, [&](CCounterTillUIDlg& d) {
        d.OnPay();
        kept = d.cart().IsLine(1);
        // After the failed load the window must be usable again, with its button enabled and its
        // hot keys back on.
        enabled = d.GetDlgItem(25475)->IsWindowEnabled() && d.HotKeysOn();
    });
    ASSERT_EQ(boxes.size(), 1u);
    // No StubCheckoutSlip is set up in this test, so the program folder has no form to load.
    EXPECT_NE(boxes[0].find("checkoutslip.so"), std::string::npos) << boxes[0];
    EXPECT_TRUE(kept);
    EXPECT_TRUE(enabled);
    EXPECT_EQ(Row("goodsdata", "GoodsID", "P1")["StoreNum"], "10");
}

// A paid T+0 collection (ways 0 and 5) lowers the available quota, never below 0.00.
TEST_F(CounterRoadTest, PaidT0CollectionsLowerTheQuota) {
    const struct {
        int payWay;
        const char* quota;
        const char* noticeLength;
        // The cart comes to 23.00: 100.00 becomes 77.00, while 10.00 would fall to -13.00 and
        // stops at 0.00. Way 1 leaves the quota alone, and so does way 5 when entry 3 is other
        // than "000".
        const char* after;
    } cases[] = {{0, "100.00", "000", "77.00"}, {5, "10.00", "000", "0.00"}, {1, "100.00", "000", "100.00"},
                 {5, "100.00", "012", "100.00"}};
    StubCheckoutSlip slip(host.programDir());
    for (const auto& c : cases) {
        HostContext& ctx = host.context();
        ctx.m_bT0Enabled = 1;
        ctx.m_strT0Info[1] = c.quota;
        ctx.m_strT0Info[3] = c.noticeLength;
        // Results of the previous case are cleared first, so the form answers with this case's
        // way.
        slip.ClearScript();
        slip.ScriptResult(1, c.payWay);
        ASSERT_EQ(MakeCounterGoodsDb(Db()), "");
        Run(kTwoLines, [](CCounterTillUIDlg& d) { d.OnPay(); });
        EXPECT_EQ(ctx.m_strT0Info[1], c.after) << c.payWay << " " << c.quota;
    }
}

// ---- the save road ----

TEST_F(CounterRoadTest, AnOfflineTerminalTakesTheCoresNumberAndPostsNothing) {
    // This stored parameter puts the terminal offline, so the order number comes from the core's
    // OfflineCreateOrder and not from the front end.
    ASSERT_EQ(clientdb::fixture::MakeParamStore(host.programDir() / "brisko.sqlite", {{"ApFte_2_8", "Z1xx"}}), "");
    sim::StubTxnCore core(host.programDir());
    core.Script("OfflineCreateOrder", 0, "Z100000000000042");
    platform::Module lib;
    ASSERT_EQ(lib.Load(host.programDir() / "txncore.so"), platform::ModuleError::Ok);
    // The counter gets the bare handle, so lib has to stay in scope for as long as the window may
    // call the core. TearDown sets the pointer back to null.
    Counter().txnCore = lib.handle();
    // Shows up as "100%" in the dialog's texts and in the stored order.
    g_strOrderRate = "100";
    bool cleared = false;
    Run(kTwoLines, [&](CCounterTillUIDlg& d) {
        d.OnSaveOrder();
        cleared = !d.cart().IsLine(1);
    });
    EXPECT_TRUE(boxes.empty()) << boxes[0];
    EXPECT_TRUE(fe.requests().empty());
    ASSERT_EQ(shownOrders.size(), 1u);
    const SavedOrderView& v = shownOrders[0];
    EXPECT_EQ(v.texts[0], "Z100000000000042");
    EXPECT_EQ(v.texts[2], "23.00");
    EXPECT_EQ(v.texts[3], "23.00");
    // No order discount was given, so nothing counts as saved; the markdown from 12.50 to 10.00 is
    // already inside the 23.00.
    EXPECT_EQ(v.texts[4], "0.00");
    EXPECT_EQ(v.texts[6], "100%");
    EXPECT_EQ(v.texts[9], "");
    EXPECT_EQ(std::string(v.block.orderNo), "Z100000000000042");
    // Looked at as text, because a parsed value would not tell whether the number stands first.
    EXPECT_EQ(v.pospJson.rfind(R"({"OrderNo":"Z100000000000042",)", 0), 0u) << v.pospJson;
    EXPECT_EQ(Parse(v.pospJson)["GoodsKinds"].asString(), "2");
    EXPECT_TRUE(cleared) << "the dialog's OK clears the cart";
    auto order = Row("orders", "OrderNo", "Z100000000000042");
    EXPECT_EQ(order["amount"], "23.00");
    EXPECT_EQ(order["AllDiscount"], "100%");
    EXPECT_EQ(order["TotalNum"], "3");
    EXPECT_EQ(Row("ordergoods", "ID", "2")["OrderNo"], "Z100000000000042");
    EXPECT_EQ(Row("goodsdata", "GoodsID", "P1")["StoreNum"], "10") << "saving sells nothing yet";
}

// A save the front end or the core refuses stores nothing and shows no dialog.
TEST_F(CounterRoadTest, RefusedSavesStoreNothing) {
    const struct {
        const char* name;
        std::function<void(CounterRoadTest&)> setUp;
        const char* box;
    } cases[] = {
        {"offline without a number",
         [](CounterRoadTest& t) {
             ASSERT_EQ(clientdb::fixture::MakeParamStore(t.host.programDir() / "brisko.sqlite", {{"ApFte_2_8", "Z1"}}),
                       "");
         },
         "脱机订单生成失败"},
        {"01", [](CounterRoadTest& t) { t.fe.script("1001", sim::Reply{R"({"RetCode":"01","RetMessage":"商户已冻结"})"}); },
         "商户已冻结"},
        {"no answer", [](CounterRoadTest& t) { t.fe.script("1001", sim::Drop{}); }, "连接失败,请检查本地网络或者稍候再试!"},
        {"not JSON", [](CounterRoadTest& t) { t.fe.script("1001", sim::Reply{"<html>"}); }, "解包错误!"},
    };
    sim::StubTxnCore core(host.programDir());
    // The core answers the offline case with an error, so no number comes out of it. The remaining
    // cases go to the front end.
    core.Script("OfflineCreateOrder", -1);
    platform::Module lib;
    ASSERT_EQ(lib.Load(host.programDir() / "txncore.so"), platform::ModuleError::Ok);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        shownOrders.clear();
        fe.clearScripts();
        // Removing the parameter store brings the terminal back online; the offline case writes it
        // again in its setUp.
        std::filesystem::remove(host.programDir() / "brisko.sqlite");
        // A fresh database lets the counts at the end start from no orders and no order lines.
        ASSERT_EQ(MakeCounterGoodsDb(Db()), "");
        Counter().txnCore = lib.handle();
        c.setUp(*this);
        bool kept = false;
        Run(kTwoLines, [&](CCounterTillUIDlg& d) {
            d.OnSaveOrder();
            kept = d.cart().IsLine(1);
        });
        // Set anew before each run and taken away after it, so the counter holds the handle just
        // while a window is up.
        Counter().txnCore = nullptr;
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], c.box);
        EXPECT_TRUE(shownOrders.empty());
        EXPECT_TRUE(kept);
        EXPECT_EQ(Count("orders"), 0);
        EXPECT_EQ(Count("ordergoods"), 0);
    }
}

// "0000" passes; a quote in the number keeps the terminal's text valid, the
// number still first; a paid T+0 way through the dialog lowers the quota.
TEST_F(CounterRoadTest, AnOnlineSaveTakesTheFrontEndsNumber) {
    fe.script("1001", sim::Reply{R"({"RetCode":"0000","RetMessage":"成功","CYOrderNo":"N2026\"7"})"});
    HostContext& ctx = host.context();
    ctx.m_bT0Enabled = 1;
    ctx.m_strT0Info[1] = "50.00";
    ctx.m_strT0Info[3] = "000";
    // The dialog ends without OK but paid by way 5, a T+0 way. So the cart must stay while the
    // quota still falls, 50.00 - 23.00 = 27.00.
    dialogAnswer = {false, true, 5};
    bool kept = false;
    Run(kTwoLines, [&](CCounterTillUIDlg& d) {
        d.OnSaveOrder();
        kept = d.cart().IsLine(1);
    });
    EXPECT_TRUE(boxes.empty()) << boxes[0];
    ASSERT_EQ(shownOrders.size(), 1u);
    const std::string& posp = shownOrders[0].pospJson;
    // The quote must be escaped in the text and come back as a plain quote when parsed; the next
    // check covers the second half.
    EXPECT_EQ(posp.rfind(R"({"OrderNo":"N2026\"7",)", 0), 0u) << posp;
    EXPECT_EQ(Parse(posp)["OrderNo"].asString(), "N2026\"7");
    const auto posted = fe.waitForTransType("1001", std::chrono::seconds(5));
    ASSERT_TRUE(posted);
    // The lookup by a number that contains a quote also shows that it was stored unchanged.
    EXPECT_EQ(Row("orders", "OrderNo", "N2026\"7")["amount"], "23.00");
    EXPECT_TRUE(kept) << "not OK: the cart stays";
    EXPECT_EQ(ctx.m_strT0Info[1], "27.00");
}
