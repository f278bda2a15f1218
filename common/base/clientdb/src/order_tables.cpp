// The orders table: new orders, payment states, single-value reads.

#include "clientdb/client_db.h"
#include "store_guard.h"

namespace clientdb {

using detail::CodeResult;
using detail::Param;
using detail::Result;
using detail::Run;

int CClientDb::InsertOrder(std::string_view OrderNo, std::string_view term_seq, std::string_view mid,
                           std::string_view termid, std::string_view TotalNum, std::string_view amount,
                           std::string_view SaveCash, std::string_view AllDiscount,
                           std::string_view order_date, std::string_view GoodsKinds) {
    return GuardedStatement(
        "InsertOrder",
        "insert into orders(OrderNo,term_seq,mid,termid,TotalNum,amount,SaveCash,AllDiscount,"
        "order_date,OrderSrc,PayState,CheckState,Currency,OrderType,GoodsKinds)  "
        "values(?,?,?,?,?,?,?,?,?,'C','1','0','156','N',?);",
        {OrderNo, term_seq, mid, termid, TotalNum, amount, SaveCash, AllDiscount, order_date, GoodsKinds});
}

int CClientDb::InsertUsageOrder(const UsageOrder& o) {
    if (!db_) return -2;
    const int rc =
        Run(db_,
            "Insert into orders(OrderNo,term_seq,mid,termid,TotalNum,    amount,SaveCash,AllDiscount,"
            "order_date,OrderSrc,  PayState,CheckState,Currency,OrderType,Useage)values "
            "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
            {o.OrderNo, o.term_seq, o.mid, o.termid, o.TotalNum, o.amount, o.SaveCash, o.AllDiscount,
             o.order_date, o.OrderSrc, o.PayState, o.CheckState, o.Currency, o.OrderType, o.Useage});
    if (rc == SQLITE_OK) return 0;
    detail::LogFailure(db_, "保存制单数据失败！", rc);
    return -1;
}

int CClientDb::InsertOrderLine(const OfflineOrderHead& h, std::string_view OrderNo,
                               std::string_view OrderType) {
    return GuardedStatement(
        "InsertOrderLine",
        "insert into orders(OutOrderNo,term_seq,mid,termid,TotalNum,amount,SaveCash,AllDiscount,"
        "order_date,trans_date,GoodsKinds,OrderSrc,PayState,CheckState,OrderNo,PayWay,Currency,"
        "OrderType)  values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,'1','156',?);",
        {h.OutOrderNo, h.term_seq, h.mid, h.termid, h.TotalNum, h.amount, h.SaveCash, h.AllDiscount,
         h.order_date, h.trans_date, h.GoodsKinds, h.OrderSrc, h.PayState, h.CheckState, OrderNo, OrderType});
}

int CClientDb::SaveFullOrder(bool update, const FullOrder& o) {
    if (!db_) return -2;
    const std::string card = MaskCardNo(o.cardno);
    Guard guard(*this, "SaveFullOrder");
    if (!guard) return -1;
    std::vector<Param> tail{
        o.mid,           o.termid,     card,          o.GoodsKinds,        o.TotalNum,      o.MarketPrice,
        o.amount,        o.order_date, o.trans_date,  o.PayState,          o.OrderSrc,      o.PayWay,
        o.CheckState,    o.Remarks,    o.BuyerName,   o.DetailAddr2,       o.BuyContactWay, o.FixedPhone2,
        o.Email,         o.Postcode2,  o.RecvMan,     o.RecvManContactWay, o.RecvManAddr,   o.Telephone,
        o.E_mail,        o.Postcode,   o.Carriage,    o.ServicePay,        o.DeliverWay,    o.InvoiceInfo,
        o.DeliverRemark, o.CYInstNo,   o.OutOrderNo,  o.Currency,          o.OrderType,     o.TransAdd,
        o.OrderCal,      o.Flag,       o.PCAttachNote};
    int rc;
    if (update) {
        tail.emplace_back(o.OrderNo);
        rc = Run(
            db_,
            "update orders set mid=?,termid=?,cardno=?,GoodsKinds=?,TotalNum=?,MarketPrice=?,amount=?,"
            "order_date=?,trans_date=?,PayState=?,OrderSrc=?,PayWay=?,CheckState=?,Remarks=?,BuyerName=?,"
            "DetailAddr2=?,BuyContactWay=?,FixedPhone2=?,Email=?,Postcode2=?,RecvMan=?,RecvManContactWay=?,"
            "RecvManAddr=?,Telephone=?,E_mail=?,Postcode=?,Carriage=?,ServicePay=?,DeliverWay=?,InvoiceInfo=?"
            ","
            "DeliverRemark=?,CYInstNo=?,OutOrderNo=?,Currency=?,OrderType=?,TransAdd=?,OrderCal=?,Flag=?,"
            "PCAttachNote=?where OrderNo=?",
            tail);
    } else {
        std::vector<Param> params{Param(o.OrderNo)};
        params.insert(params.end(), tail.begin(), tail.end());
        rc = Run(
            db_,
            "insert into orders(OrderNo,mid,termid,cardno,GoodsKinds,TotalNum,MarketPrice,amount,order_date,"
            "trans_date,PayState,OrderSrc,PayWay,CheckState,Remarks,BuyerName,DetailAddr2,BuyContactWay,"
            "FixedPhone2,Email,Postcode2,RecvMan,RecvManContactWay,RecvManAddr,Telephone,E_mail,Postcode,"
            "Carriage,ServicePay,DeliverWay,InvoiceInfo,DeliverRemark,CYInstNo,OutOrderNo,Currency,OrderType,"
            "TransAdd,OrderCal,Flag,PCAttachNote)  "
            "values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,"
            "?,?,?,?,?,?,?,?,?,?,?,?,?);",
            params);
    }
    return CodeResult(db_, rc, "SaveFullOrder");
}

int CClientDb::SetOrderPaid(std::string_view cardno, std::string_view OrderNo, std::string_view PayWay,
                            std::string_view Flag, std::string_view VoidNO, std::string_view CardType) {
    const std::string card = MaskCardNo(cardno);
    return GuardedStatement(
        "SetOrderPaid",
        "update orders set PayState='4',b39_respcode='00',PayWay=?,CheckState='1',cardno=?,Flag=?,"
        "Errmsg='(null)',Unionpay_code='(null)',Server_code='(null)',VoidNO=?,CardType=? where "
        "OrderNo=?;",
        {PayWay, card, Flag, VoidNO, CardType, OrderNo});
}

int CClientDb::SetOrderPaidRenumbered(std::string_view newOrderNo, std::string_view cardno,
                                      std::string_view OrderNo, std::string_view PayWay,
                                      std::string_view Flag, std::string_view VoidNO,
                                      std::string_view CardType) {
    const std::string card = MaskCardNo(cardno);
    return GuardedStatement(
        "SetOrderPaidRenumbered",
        "update orders set PayState='4',b39_respcode='00',PayWay=?,CheckState='1',cardno=?,Flag=?,"
        "Errmsg='(null)',Unionpay_code='(null)',Server_code='(null)',VoidNO=?,CardType=?, OrderNo = "
        "? where OrderNo=?;",
        {PayWay, card, Flag, VoidNO, CardType, newOrderNo, OrderNo});
}

int CClientDb::SetOrderPaidByCash(std::string_view OrderNo) {
    return GuardedStatement(
        "SetOrderPaidByCash",
        "update orders set PayState='4',b39_respcode='00',PayWay='1',CheckState='1',Errmsg='(null)',"
        "Unionpay_code='(null)',Server_code='(null)' where OrderNo=?;",
        {OrderNo});
}

int CClientDb::SetOrderFailed(std::string_view Errmsg, std::string_view Unionpay_code,
                              std::string_view Server_code, std::string_view cardno, std::string_view OrderNo,
                              std::string_view Flag) {
    const std::string card = MaskCardNo(cardno);
    const std::string message = AnsiToUtf8(Errmsg);
    return GuardedStatement(
        "SetOrderFailed",
        "update orders set PayState='1',b39_respcode='01',Flag=?,Errmsg=?,Unionpay_code=?,"
        "Server_code=?,cardno=? where OrderNo=?;",
        {Flag, message, Unionpay_code, Server_code, card, OrderNo});
}

int CClientDb::SetOrderFailedWithMessage(std::string_view Errmsg, std::string_view OrderNo) {
    return GuardedStatement("SetOrderFailedWithMessage",
                            "update orders set PayState='1',b39_respcode='01',Errmsg=? where OrderNo=?;",
                            {Errmsg, OrderNo});
}

int CClientDb::DeleteOrder(std::string_view OrderNo) {
    return GuardedStatement("DeleteOrder", "delete from orders where OrderNo=?;", {OrderNo});
}

int CClientDb::GetOrderType(std::string_view OrderNo, std::string& out) {
    if (!db_) return -2;
    Guard guard(*this, "GetOrderType");
    if (!guard) return -1;
    return detail::LastValue(db_, "select OrderType from orders where OrderNo=?;", {OrderNo}, out,
                             "GetOrderType");
}

int CClientDb::GetOrderPayWay(std::string_view OrderNo, std::string& out) {
    if (!db_) return -2;
    Guard guard(*this, "GetOrderPayWay");
    if (!guard) return -1;
    return detail::LastValue(db_, "select PayWay from orders where OrderNo=?;", {OrderNo}, out,
                             "GetOrderPayWay");
}

void CClientDb::GetOrderFlag(std::string_view OrderNo, std::string& out) {
    if (!db_) return;
    Guard guard(*this, "GetOrderFlag");
    if (!guard) return;
    detail::LastValue(db_, "select Flag from orders where OrderNo=?;", {OrderNo}, out, "GetOrderFlag");
}

int CClientDb::GetOrderNosOfMerchant(std::string_view mid, std::string& out) {
    if (!db_) return -2;
    Guard guard(*this, "GetOrderNosOfMerchant");
    if (!guard) return -1;
    return detail::JoinedColumn(db_, "select OrderNo from orders where mid=?;", {mid}, out,
                                "GetOrderNosOfMerchant");
}

bool CClientDb::IsOrderPaidByCard(std::string_view OrderNo) {
    if (!db_) return false;
    lines_.clear();
    Guard guard(*this, "IsOrderPaidByCard");
    if (!guard) return false;
    Result r;
    Run(db_,
        "select count(*) from orders\twhere OrderNo=? and PayState='4' and (PayWay='2' or PayWay='3') and "
        "(CardType='0' or CardType='2')",
        {OrderNo}, &r);
    if (CodeResult(db_, r.rc, "IsOrderPaidByCard") != SQLITE_OK || r.rows.empty()) return false;
    return r.rows.back()[0] != "0";
}

int CClientDb::GetOrderUsages(std::vector<std::string>& list) {
    if (!db_) return -2;
    Result r;
    if (Run(db_, "Select distinct Useage From MAIN.[orders]", {}, &r) != SQLITE_OK) {
        detail::LogFailure(db_, "GetOrderUsages", r.rc);
        return -1;
    }
    for (auto& row : r.rows) list.push_back(std::move(row[0]));
    return static_cast<int>(r.rows.size());
}

void CClientDb::GetTransInfoText(int TransId, std::string_view TransCode, std::string& out) {
    out.clear();
    if (!db_) return;
    Result r;
    Run(db_, "select * from TransInfo where TransId=? and TransCode=?", {TransId, TransCode}, &r);
    if (r.rc != SQLITE_OK) {
        detail::LogFailure(db_, "GetTransInfoText", r.rc);
        return;
    }
    for (const auto& row : r.rows)
        if (row.size() >= 3) out = row[2];
    Utf8ToAnsi(out);
}

}  // namespace clientdb
