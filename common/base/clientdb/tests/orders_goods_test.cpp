// Orders, cart and order lines, goods, booths, server time, serial numbers,
// pay-way counters and the local-data reset.

#include <utility>

#include "store_fixture.h"

namespace clientdb::testing {
namespace {

using ClientDbOrders = StoreTest;

// One row is taken through its states, so the order of the calls matters. The selects join columns
// with ||, which yields NULL as soon as one part is NULL; the "(null)" in the expected strings is
// therefore text stored in the column.
TEST_F(ClientDbOrders, NewOrderPaidAndFailedStates) {
    ASSERT_EQ(db.InsertOrder("O1", "000001", "898440000000001", "12345678", "2", "12.00", "0", "100",
                             "2014-05-06 10:00:00", "1"),
              0);
    EXPECT_EQ(scalar("select OrderSrc||PayState||CheckState||Currency||OrderType from orders"), "C10156N");

    ASSERT_EQ(db.SetOrderPaid("6222021234567890123", "O1", "2", "1", "000123", "0"), 0);
    // Read column by column, the expected string is PayState 4, b39_respcode 00, PayWay 2,
    // CheckState 1, Flag 1, three times the text (null), VoidNO 000123 and CardType 0.
    EXPECT_EQ(scalar("select "
                     "PayState||b39_respcode||PayWay||CheckState||Flag||Errmsg||Unionpay_code||Server_code||"
                     "VoidNO||CardType from orders"),
              "400211(null)(null)(null)0001230");
    // Only the first six and last four digits of a card number are kept.
    EXPECT_EQ(scalar("select cardno from orders"), "622202*********0123");

    // The second card replaces the first, and the mask keeps the length: 19 digits gave nine
    // asterisks, 16 digits give six. The last argument, 4, lands in Flag, the last digit of
    // "1014".
    ASSERT_EQ(db.SetOrderFailed("余额不足", "51", "E1", "6222021234567890", "O1", "4"), 0);
    EXPECT_EQ(scalar("select PayState||b39_respcode||Flag||Unionpay_code||Server_code||cardno from orders"),
              "1014"
              "51"
              "E1"
              "622202******7890");
    // The message is converted from ANSI on its way in, so this method and
    // SetOrderFailedWithMessage expect their text in different encodings.
    EXPECT_EQ(scalar("select Errmsg from orders"), AnsiToUtf8("余额不足"));
    ASSERT_EQ(db.SetOrderFailedWithMessage("超时", "O1"), 0);
    EXPECT_EQ(scalar("select Errmsg from orders"), "超时");  // as given, no conversion

    ASSERT_EQ(db.SetOrderPaidByCash("O1"), 0);
    EXPECT_EQ(scalar("select PayState||PayWay||CheckState||Errmsg from orders"), "411(null)");
    ASSERT_EQ(db.SetOrderPaidRenumbered("O2", "1234", "O1", "3", "1", "", "2"), 0);
    EXPECT_EQ(scalar("select OrderNo||PayWay||cardno from orders"), "O231234");

    std::string v = "keep";
    // GetOrderType returns 0 for a row it finds and GetOrderPayWay returns 0 for none, so the
    // result does not tell whether the order exists. A caller can only compare with the value it
    // set beforehand.
    EXPECT_EQ(db.GetOrderType("O2", v), 0);
    EXPECT_EQ(v, "N");
    EXPECT_EQ(db.GetOrderPayWay("none", v), 0);
    EXPECT_EQ(v, "N");  // no row: unchanged
    db.GetOrderFlag("O2", v);
    EXPECT_EQ(v, "1");
    EXPECT_EQ(db.DeleteOrder("O2"), 0);
    EXPECT_EQ(scalar("select count(*) from orders"), "0");
}

TEST_F(ClientDbOrders, UsageOfflineAndFullOrders) {
    UsageOrder u;
    u.OrderNo = "U1";
    u.Useage = "水电费";
    u.PayState = "1";
    EXPECT_EQ(db.InsertUsageOrder(u), 0);
    u.OrderNo = "U2";
    EXPECT_EQ(db.InsertUsageOrder(u), 0);
    std::vector<std::string> usages{"x"};
    EXPECT_EQ(db.GetOrderUsages(usages), 1);
    EXPECT_EQ(usages.back(), "水电费");

    OfflineOrderHead h;
    h.OutOrderNo = "OUT1";
    h.term_seq = "000042";
    h.amount = "5.00";
    h.PayState = "1";
    EXPECT_EQ(db.InsertOrderLine(h, "OFF1", "N"), 0);
    EXPECT_EQ(scalar("select OutOrderNo||term_seq||amount||PayWay||Currency||OrderType from orders where "
                     "OrderNo='OFF1'"),
              "OUT10000425.001156N");

    FullOrder f;
    f.OrderNo = "F1";
    f.cardno = "6222021234567890123";
    f.PCAttachNote = "note";
    f.Flag = "flag";
    f.BuyerName = "O'Brien";
    // With false a row is inserted, with true the row of the same OrderNo is rewritten. The second
    // save must leave the count at 1, the first character of "1买家5".
    EXPECT_EQ(db.SaveFullOrder(false, f), 0);
    EXPECT_EQ(scalar("select PCAttachNote||Flag||BuyerName||cardno from orders where OrderNo='F1'"),
              "noteflagO'Brien622202*********0123");
    f.BuyerName = "买家";
    f.PayState = "5";
    EXPECT_EQ(db.SaveFullOrder(true, f), 0);
    EXPECT_EQ(scalar("select count(*)||BuyerName||PayState from orders where OrderNo='F1'"), "1买家5");

    std::string nos;
    // The merchant is set directly because the records above carry no mid. Each number in the
    // result follows a bar, and a merchant without orders empties the string.
    exec("update orders set mid='M1' where OrderNo in ('U1','F1')");
    EXPECT_EQ(db.GetOrderNosOfMerchant("M1", nos), 0);
    EXPECT_EQ(nos, "|U1|F1");
    EXPECT_EQ(db.GetOrderNosOfMerchant("M2", nos), 0);
    EXPECT_EQ(nos, "");
}

TEST_F(ClientDbOrders, FullOrderPutsEveryTextInItsColumn) {
    FullOrder f;
    f.OrderNo = "OrderNo-v";
    f.mid = "mid-v";
    f.termid = "termid-v";
    f.GoodsKinds = "GoodsKinds-v";
    f.TotalNum = "TotalNum-v";
    f.MarketPrice = "MarketPrice-v";
    f.amount = "amount-v";
    f.order_date = "order_date-v";
    f.trans_date = "trans_date-v";
    f.PayState = "PayState-v";
    f.OrderSrc = "OrderSrc-v";
    f.PayWay = "PayWay-v";
    f.CheckState = "CheckState-v";
    f.Remarks = "Remarks-v";
    f.BuyerName = "BuyerName-v";
    f.DetailAddr2 = "DetailAddr2-v";
    f.BuyContactWay = "BuyContactWay-v";
    f.FixedPhone2 = "FixedPhone2-v";
    f.Email = "Email-v";
    f.Postcode2 = "Postcode2-v";
    f.RecvMan = "RecvMan-v";
    f.RecvManContactWay = "RecvManContactWay-v";
    f.RecvManAddr = "RecvManAddr-v";
    f.Telephone = "Telephone-v";
    f.E_mail = "E_mail-v";
    f.Postcode = "Postcode-v";
    f.Carriage = "Carriage-v";
    f.ServicePay = "ServicePay-v";
    f.DeliverWay = "DeliverWay-v";
    f.InvoiceInfo = "InvoiceInfo-v";
    f.DeliverRemark = "DeliverRemark-v";
    f.CYInstNo = "CYInstNo-v";
    f.OutOrderNo = "OutOrderNo-v";
    f.Currency = "Currency-v";
    f.OrderType = "OrderType-v";
    f.TransAdd = "TransAdd-v";
    f.OrderCal = "OrderCal-v";
    f.PCAttachNote = "PCAttachNote-v";
    f.Flag = "Flag-v";
    f.cardno = "6222021234567890";
    const char* const columns[] = {
        "OrderNo",       "mid",          "termid",     "GoodsKinds",        "TotalNum",      "MarketPrice",
        "amount",        "order_date",   "trans_date", "PayState",          "OrderSrc",      "PayWay",
        "CheckState",    "Remarks",      "BuyerName",  "DetailAddr2",       "BuyContactWay", "FixedPhone2",
        "Email",         "Postcode2",    "RecvMan",    "RecvManContactWay", "RecvManAddr",   "Telephone",
        "E_mail",        "Postcode",     "Carriage",   "ServicePay",        "DeliverWay",    "InvoiceInfo",
        "DeliverRemark", "CYInstNo",     "OutOrderNo", "Currency",          "OrderType",     "TransAdd",
        "OrderCal",      "PCAttachNote", "Flag"};
    for (bool update : {false, true}) {
        SCOPED_TRACE(update);
        // Without this reset the update pass would succeed on values left by the insert. The
        // condition spares the OrderNo column alone: mid holds mid-v and becomes x, OrderNo holds
        // OrderNo-v and stays, so the update still finds its row.
        if (update)
            for (const char* c : columns)
                exec(std::string("update orders set ") + c + "='x' where " + c + "<>'OrderNo-v'");
        ASSERT_EQ(db.SaveFullOrder(update, f), 0);
        for (const char* c : columns) {
            SCOPED_TRACE(c);
            EXPECT_EQ(scalar(std::string("select ") + c + " from orders"), std::string(c) + "-v");
        }
        EXPECT_EQ(scalar("select cardno from orders"), "622202******7890");
    }
}

TEST_F(ClientDbOrders, PaidByCardOnlyForPaidCardOrders) {
    // True needs PayState 4 together with PayWay 2 or 3 and CardType 0 or 2. Each false case
    // breaks one of these: CardType 1, PayState 1, PayWay 1, PayState 5.
    const struct {
        const char* state;
        const char* way;
        const char* cardType;
        bool card;
    } cases[] = {{"4", "2", "0", true},  {"4", "3", "2", true},  {"4", "2", "1", false},
                 {"1", "2", "0", false}, {"4", "1", "0", false}, {"5", "3", "0", false}};
    int n = 0;
    for (const auto& c : cases) {
        const std::string no = "C" + std::to_string(n++);
        SCOPED_TRACE(no);
        exec("insert into orders(OrderNo,PayState,PayWay,CardType) values('" + no + "','" + c.state + "','" +
             c.way + "','" + c.cardType + "')");
        EXPECT_EQ(db.IsOrderPaidByCard(no), c.card);
    }
    EXPECT_FALSE(db.IsOrderPaidByCard("none"));
    EXPECT_TRUE(db.lineList().empty());
}

TEST_F(ClientDbOrders, TransInfoTextInGbk) {
    std::string text = "old";
    db.GetTransInfoText(1, "51", text);
    EXPECT_EQ(text, "余额不足");
    // A lookup with nothing to show empties the text, here the one from the call before, whereas
    // GetOrderPayWay leaves its output alone.
    db.GetTransInfoText(3, "00", text);
    EXPECT_EQ(text, "");
}

TempGoodsLine Line(int id, const char* goodsId, const char* name) {
    TempGoodsLine l;
    l.OrderNo = "0";
    l.ID = id;
    l.GoodsID = goodsId;
    l.GoodsName = name;
    l.num = "2";
    l.PrePrice = "3.00";
    l.Subtotal = "6.00";
    return l;
}

using ClientDbCart = StoreTest;

// Lines are collected in ordergoodst, given an order number there and copied to ordergoods;
// LoadTempGoodsFromOrder goes the other way. The number has to be set before the copy because
// MoveTempGoods takes none itself.
TEST_F(ClientDbCart, CartToOrderAndBack) {
    ASSERT_EQ(db.ClearTempGoods(), 0);
    ASSERT_EQ(db.InsertTempGoods(Line(1, "G1", "茶")), 0);
    ASSERT_EQ(db.InsertTempGoods(Line(2, "G2", "咖啡")), 0);
    EXPECT_EQ(scalar("select State from ordergoodst where ID=1"), AnsiToUtf8("已售"));
    EXPECT_EQ(scalar("select GoodsName from ordergoodst where ID=1"), AnsiToUtf8("茶"));
    EXPECT_EQ(db.SetTempGoodsOrderNo("A100"), 0);
    EXPECT_EQ(db.MoveTempGoods(), 0);
    EXPECT_EQ(db.MoveTempGoods(), 0);  // copies again; the cart stays
    EXPECT_EQ(scalar("select count(*) from ordergoods where OrderNo='A100'"), "4");
    EXPECT_EQ(scalar("select count(*) from ordergoodst"), "2");
    // Two moves of two lines gave four rows. Dropping two leaves one copy of the order, which the
    // text and the positions below count on.
    exec("delete from ordergoods where rowid in (select rowid from ordergoods limit 2)");

    std::string text = "old";
    EXPECT_EQ(db.GetOrderGoodsText("A100", text), 0);
    EXPECT_EQ(text, "茶\n         2       3.00       6.00\n咖啡\n         2       3.00       6.00\n");
    EXPECT_EQ(db.GetOrderGoodsText("none", text), 0);
    EXPECT_EQ(text, "");

    OrderLineTexts line;
    // The order number is matched as a LIKE pattern, so A1% finds A100. Positions count from 0, so
    // 1 is the second line.
    EXPECT_EQ(db.GetOrderLineAt("A1%", 1, line), 0);
    EXPECT_EQ(line.GoodsID, "G2");
    EXPECT_EQ(line.GoodsName, "咖啡");
    // Position 2 is past the last of two lines. The call still returns 0 but blanks the record, so
    // an empty GoodsID marks the end of an order.
    EXPECT_EQ(db.GetOrderLineAt("A100", 2, line), 0);
    EXPECT_EQ(line.GoodsID, "");

    EXPECT_EQ(db.RenumberOrderGoods("A100", "B200"), 0);
    EXPECT_EQ(db.ClearTempGoods(), 0);
    EXPECT_EQ(db.LoadTempGoodsFromOrder("B200"), 2);
    // The lines now belong to B200, so A100 has none. Loading it also drops the two lines loaded
    // before: the cart is replaced, not added to.
    EXPECT_EQ(db.LoadTempGoodsFromOrder("A100"), 0);
    EXPECT_EQ(scalar("select count(*) from ordergoodst"), "0");
}

// The one-statement move names every column itself: each must land where the
// copy of the whole row puts it.
TEST_F(ClientDbCart, MovedUnderItsNumberInOneStatementTheCartsLinesMatchTheRenamedCopy) {
    ASSERT_EQ(db.ClearTempGoods(), 0);
    ASSERT_EQ(db.InsertTempGoods(Line(1, "G1", "茶")), 0);
    ASSERT_EQ(db.InsertTempGoods(Line(2, "G2", "咖啡")), 0);
    const std::string columns =
        "ID,CYMerchNo,KindsNo,GoodsID,GoodsName,Discount,MarketPrice,MemberPrice,PrePrice,VipPrice,CostPrice,"
        "FreightFee,Subtotal,StoreNum,StoreWarn,BarCode,num,State,Remark";
    std::string distinct;  // every column a value of its own on each line
    for (const char* c : {"CYMerchNo", "KindsNo", "GoodsID", "GoodsName", "Discount", "MarketPrice", "MemberPrice",
                          "PrePrice", "VipPrice", "CostPrice", "FreightFee", "Subtotal", "StoreNum", "StoreWarn",
                          "BarCode", "num", "State", "Remark"})
        distinct += std::string(distinct.empty() ? "" : ",") + c + "='" + c + "'||ID";
    // Each listed column now holds its own name and the line's ID, for example BarCode1 and
    // BarCode2, so two swapped columns or lines would show. ID itself keeps its number.
    exec("update ordergoodst set " + distinct);
    ASSERT_EQ(db.SetTempGoodsOrderNo("B8"), 0);
    ASSERT_EQ(db.MoveTempGoods(), 0);
    ASSERT_EQ(db.MoveTempGoodsAs("A7"), 0);
    EXPECT_EQ(scalar("select count(*) from ordergoods where OrderNo='A7'"), "2");
    // EXCEPT gives the rows of the first select that the second lacks, so one direction alone
    // would miss extra rows on the other side. It also folds duplicates, which is why the rows of
    // A7 are counted separately above.
    for (const auto& [from, to] : {std::pair{"A7", "B8"}, std::pair{"B8", "A7"}})
        EXPECT_EQ(scalar("select count(*) from (select " + columns + " from ordergoods where OrderNo='" + from +
                         "' except select " + columns + " from ordergoods where OrderNo='" + to + "')"),
                  "0")
            << from;
    EXPECT_EQ(scalar("select group_concat(OrderNo) from ordergoodst"), "B8,B8");
}

TEST_F(ClientDbCart, LinesAreReadInLineNumberOrder) {
    // This sequence tells the possible orders apart: insertion order gives 10, 2, 1, text order
    // gives 1, 10, 2, and numeric order gives the expected 1, 2, 10.
    for (int id : {10, 2, 1}) {
        OrderGoodsInsert g;
        g.OrderNo = "A1";
        g.ID = id;
        g.GoodsID = "G" + std::to_string(id);
        g.GoodsName = "货";
        ASSERT_EQ(db.InsertOrderGoods(g), 0);
    }
    OrderLineTexts line;
    const char* expected[] = {"G1", "G2", "G10"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(db.GetOrderLineAt("A1", i, line), 0);
        EXPECT_EQ(line.GoodsID, expected[i]);
        EXPECT_EQ(line.GoodsName, "货");
    }
}

// ID is no unique key here: the tests give many goods ID 1, and it decides whether a search shows
// them. The price is text in hundredths, so "1234" is displayed as 12.34.
GoodsRecord Goods(long id, std::string goodsId, const char* name, const char* price) {
    GoodsRecord g;
    g.ID = id;
    g.GoodsID = std::move(goodsId);
    g.GoodsName = name;
    g.MarketPrice = price;
    g.StoreNum = "5";
    g.KindsName = "饮料";
    return g;
}

using ClientDbCatalogue = StoreTest;

// Runs each text through the query and through the index and compares the pages slot by slot,
// blank slots included. One index serves the whole list, so from the second text on it has been
// used before. A failed ASSERT leaves this helper, not the calling test.
void GoodsIndexCheck(CClientDb& db, std::initializer_list<const char*> texts) {
    GoodsSearchIndex index;
    for (const char* text : texts) {
        GoodsSearchPage queried, indexed;
        ASSERT_EQ(db.SearchGoods(text, queried), 0);
        ASSERT_EQ(db.SearchGoods(text, indexed, index), 0);
        for (std::size_t k = 0; k < queried.size(); ++k) EXPECT_EQ(indexed[k].text, queried[k].text) << text << " " << k;
    }
}

TEST_F(ClientDbCatalogue, FirstGoodsSearchAndIds) {
    EXPECT_EQ(db.CountGoods(), 0);
    ASSERT_EQ(db.InsertGoods(Goods(0, "G00", "金额商品", "0")), 0);
    for (int i = 1; i <= 12; ++i)
        ASSERT_EQ(db.InsertGoods(Goods(1, "G" + std::string(i < 10 ? "0" : "") + std::to_string(i),
                                       i == 3 ? "绿茶" : "商品", "1234")),
                  0);
    EXPECT_EQ(db.CountGoods(), 13);

    std::string id, name;
    db.GetFirstGoods(id, name);
    EXPECT_EQ(id, "G00");
    EXPECT_EQ(name, "金额商品");

    GoodsSearchPage rows;
    EXPECT_EQ(db.SearchGoods("", rows), 0);
    EXPECT_EQ(rows[0].text[1], "G01");  // only saleable rows (ID 1), GoodsID order
    EXPECT_EQ(rows[9].text[1], "G10");
    EXPECT_EQ(rows[0].text[4], "1");
    EXPECT_EQ(rows[0].text[5], "12.34");
    EXPECT_EQ(rows[0].text[10], "饮料");
    EXPECT_EQ(rows[0].text[12], "待售");
    EXPECT_EQ(db.SearchGoods("绿茶", rows), 0);
    EXPECT_EQ(rows[0].text[2], "绿茶");
    // The search before had G02 in this slot. Slots beyond the hits are blanked, so a blank
    // GoodsID ends the page.
    EXPECT_EQ(rows[1].text[1], "");
    // The text is looked for in GoodsID as well as in the name: G1 finds G10, G11 and G12, but not
    // G01.
    EXPECT_EQ(db.SearchGoods("G1", rows), 0);
    EXPECT_EQ(rows[2].text[1], "G12");

    EXPECT_EQ(db.DeleteGoods("G12"), 0);
    std::string ids;
    db.GetGoodsIds(ids);
    EXPECT_EQ(ids.substr(0, 8), "|G00|G01");
    EXPECT_EQ(db.ClearGoods(), 0);
    db.GetGoodsIds(ids);
    EXPECT_EQ(ids, "");
}

TEST_F(ClientDbCatalogue, SearchRowHoldsEveryTextInItsPlace) {
    GoodsRecord g;
    g.ID = 1;
    g.CYMerchNo = "m";
    g.KindsNo = "kn";
    g.KindsName = "kind";
    g.GoodsID = "gid";
    g.GoodsName = "名称";
    g.Discount = "disc";
    g.MarketPrice = "250";
    g.MemberPrice = "member";
    g.PrePrice = "pre";
    g.VipPrice = "vip";
    g.CostPrice = "cost";
    g.FreightFee = "freight";
    g.Subtotal = "sub";
    g.StoreNum = "num";
    g.StoreWarn = "warn";
    g.BarCode = "bar";
    ASSERT_EQ(db.InsertGoods(g), 0);
    GoodsSearchPage rows;
    ASSERT_EQ(db.SearchGoods("名", rows), 0);
    // Slot 5 is MarketPrice, turned from 250 into 2.50; the other price texts come back as stored.
    // Slot 12 is a text the record above does not set.
    const char* expected[17] = {"1",   "gid",  "名称", "num",  "1",   "2.50", "member",  "pre", "disc",
                                "sub", "kind", "bar",  "待售", "vip", "cost", "freight", "warn"};
    for (std::size_t i = 0; i < 17; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[0].text[i], expected[i]);
    }
}

// The search over a kept index finds what the query finds, and reads the
// goods again once the file has changed.
TEST_F(ClientDbCatalogue, IndexedSearchMatchesTheQuery) {
    ASSERT_EQ(db.InsertGoods(Goods(0, "G00", "金额商品", "0")), 0);
    for (int i = 1; i <= 12; ++i)
        ASSERT_EQ(db.InsertGoods(Goods(1, "G" + std::string(i < 10 ? "0" : "") + std::to_string(i),
                                       i == 3 ? "绿茶" : i == 4 ? "Green 50%" : "商品", "1234")),
                  0);
    // These texts probe where an index could stray from the query: letter case in g1 and green, %
    // and _ as LIKE wildcards, a text without a hit, and 金额, which occurs only in G00 with ID 0.
    GoodsIndexCheck(db, {"", "绿茶", "g1", "G1", "green", "50%", "%", "_", "zzz", "茶", "金额"});
    GoodsSearchIndex index;
    GoodsSearchPage rows;
    // This search fills the index while 新品 does not exist. The same index is used again after the
    // insert and after the delete, and must answer from the changed table both times.
    ASSERT_EQ(db.SearchGoods("新品", rows, index), 0);
    EXPECT_EQ(rows[0].text[1], "");
    ASSERT_EQ(db.InsertGoods(Goods(1, "A1", "新品", "5")), 0);
    ASSERT_EQ(db.SearchGoods("新品", rows, index), 0);
    EXPECT_EQ(rows[0].text[1], "A1");
    ASSERT_EQ(db.DeleteGoods("A1"), 0);
    ASSERT_EQ(db.SearchGoods("新品", rows, index), 0);
    EXPECT_EQ(rows[0].text[1], "");
}

TEST_F(ClientDbCatalogue, Booths) {
    ASSERT_EQ(db.InsertBooth("1", "一号展位", "A01"), 0);
    ASSERT_EQ(db.InsertBooth("2", "二号展位", "B02"), 0);
    std::vector<BoothRow> list{{"x", "y", "z"}};
    EXPECT_EQ(db.GetBooths(list), 0);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].boothName, "一号展位");
    // The optional text is matched in part, against the booth's name (二号) as well as its number
    // (A0 in A01).
    EXPECT_EQ(db.GetBooths(list, std::string("二号")), 0);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].boothbID, "B02");
    EXPECT_EQ(db.GetBooths(list, std::string("A0")), 0);
    EXPECT_EQ(list.size(), 1u);
    ASSERT_EQ(db.InsertBooth("3", "东厅", "东-03"), 0);  // a booth number in Chinese reads back as stored
    EXPECT_EQ(db.GetBooths(list, std::string("东-")), 0);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].boothbID, "东-03");
    EXPECT_EQ(db.ClearBooths(), 0);
    EXPECT_EQ(db.GetBooths(list), 0);
    EXPECT_TRUE(list.empty());
}

using ClientDbCounters = StoreTest;

TEST_F(ClientDbCounters, SerialNumberHandsOutAndAdvances) {
    // The stored text is handed out as it is; the next one is its leading number plus one, with no
    // number counting as 0. Thus " 7x" gives 8 and "abc" gives 1. Exactly 999999 goes back to 1,
    // while 1000000 is already past that and becomes 1000001.
    const struct {
        const char* stored;
        const char* next;
    } cases[] = {{"41", "42"}, {"999999", "1"},        {"", "1"},
                 {"abc", "1"}, {"1000000", "1000001"}, {" 7x", "8"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        exec(std::string("update serialno set SerialNo='") + c.stored + "'");
        std::string out = "old";
        EXPECT_EQ(db.NextSerialNo(out), 0);
        EXPECT_EQ(out, c.stored);
        EXPECT_EQ(scalar("select SerialNo from serialno"), c.next);
    }
}

// Numbers within a run commit without a sync, so a power cut may undo them;
// the machine then starts again, and no number may come out twice.
TEST_F(ClientDbCounters, SerialNumbersUndoneByAPowerCutAreNeverHandedOutAgain) {
    exec("update serialno set SerialNo='41'");
    std::vector<long> taken;
    // 150 numbers reach into a second run: the first starts at 41, the second at 141, so a run
    // spans 100 numbers. The last one taken here is 190.
    for (int i = 0; i < 150; ++i) {
        std::string out;
        ASSERT_EQ(db.NextSerialNo(out), 0);
        taken.push_back(std::stol(out));
    }
    for (std::size_t i = 0; i < taken.size(); ++i) ASSERT_EQ(taken[i], 41 + long(i)) << "consecutive within a boot";
    // The last durable state: the second run made when 141 was taken; the
    // numbers after it lost, as the boot they were taken in.
    exec("update serialno set SerialNo='142'");
    // A boot text that differs from the current one stands for a restart. The db object stays
    // open, so the next call must notice the change in the table.
    exec("update serialrun set Boot='an earlier boot'");
    std::string out;
    // 241 is 141 + 100, the first number after the run 141 to 240. The lost numbers 142 to 190 lie
    // inside that run, so skipping to its end avoids them without knowing how many were taken.
    ASSERT_EQ(db.NextSerialNo(out), 0);
    EXPECT_EQ(out, "241") << "past every number of the lost commits";
    ASSERT_EQ(db.NextSerialNo(out), 0);
    EXPECT_EQ(out, "242");
    EXPECT_EQ(scalar("select SerialNo from serialno"), "243");
}

TEST_F(ClientDbCounters, HtimeAndPayWays) {
    std::string t = "old";
    db.GetHtime(t);
    EXPECT_EQ(t, "");
    EXPECT_EQ(db.SetHtime("2014-05-06 10:00:00"), 0);
    db.GetHtime(t);
    EXPECT_EQ(t, "2014-05-06 10:00:00");

    std::string flags;
    EXPECT_EQ(db.GetPayExistsFlags(flags), 0);
    EXPECT_EQ(flags, "00000000");
    for (const char* way : {"BankPay", "VIPPay", "StoredvaluePay", "AliPay"})
        EXPECT_EQ(db.SetPayExists(way, "1"), 0);
    EXPECT_EQ(db.GetPayExistsFlags(flags), 0);
    EXPECT_EQ(flags, "10110001");

    EXPECT_EQ(db.SetPayCount("BankPay"), 0);
    EXPECT_EQ(db.SetPayCount("BankPay"), 0);
    std::string count = "keep";
    EXPECT_EQ(db.GetPayCount("BankPay", count), 1);
    EXPECT_EQ(count, "2");
    // CashPay was not switched on above, so its stored 7 is ignored and 0 + 1 = 1 is written.
    // GetPayCount returns 1 for it as for BankPay but leaves the output alone, so a caller needs a
    // starting value.
    exec("update PayCount set Count='7' where PayID='CashPay'");
    EXPECT_EQ(db.SetPayCount("CashPay"), 0);  // absent pay way reads as 0
    EXPECT_EQ(scalar("select Count from PayCount where PayID='CashPay'"), "1");
    count = "keep";
    EXPECT_EQ(db.GetPayCount("CashPay", count), 1);
    EXPECT_EQ(count, "keep");
}

TEST_F(ClientDbCounters, ClearLocalDataEmptiesTheBusinessTables) {
    db.CreateTablesIfMissing("bhxorderinfo");
    db.CreateTablesIfMissing("buginfo");
    for (const char* t :
         {"booth", "goodsdata", "oneorder", "ordergoods", "ordergoodst", "ordergoodst2", "orders", "plorders",
          "SFkrgl", "sfkrgltm", "Systeminfo", "TERMINALPARA", "bhxorderinfo", "buginfo"})
        exec(std::string("insert into ") + t + " default values");
    db.SetPayExists("BankPay", "1");
    exec("update PayCount set Count='5'");
    db.ClearLocalData();
    EXPECT_EQ(scalar("select count(*) from orders") + scalar("select count(*) from bhxorderinfo") +
                  scalar("select count(*) from booth"),
              "000");
    // What survives the reset: the buginfo row, the Count of a pay way whose PayExists went back
    // to 0, and the three provinces.
    EXPECT_EQ(scalar("select count(*) from buginfo"), "1");
    EXPECT_EQ(scalar("select group_concat(PayExists,'') from PayCount"), "00000000");
    EXPECT_EQ(scalar("select Count from PayCount where PayID='BankPay'"), "5");
    EXPECT_EQ(scalar("select count(*) from ProvInfo"), "3");
}

// Tables are emptied one after another, booth and goodsdata before oneorder, orders after it. The
// failure does not bring back rows already deleted, and the pay ways are reset even though the
// clearing stopped early.
TEST_F(ClientDbCounters, ClearLocalDataStopsAtAMissingTableAndStillClearsPayWays) {
    exec("insert into booth default values");
    exec("insert into goodsdata default values");
    exec("insert into orders default values");
    exec("drop table oneorder");
    db.SetPayExists("BankPay", "1");
    db.ClearLocalData();
    EXPECT_EQ(scalar("select count(*) from booth") + scalar("select count(*) from goodsdata"), "00");
    EXPECT_EQ(scalar("select count(*) from orders"), "1");
    EXPECT_EQ(scalar("select PayExists from PayCount where PayID='BankPay'"), "0");
}

}  // namespace
}  // namespace clientdb::testing
