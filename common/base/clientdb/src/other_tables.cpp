// Batch payouts, notices, terminal registration, procurement orders, addresses.

#include "clientdb/client_db.h"
#include "store_guard.h"

namespace clientdb {

using detail::Param;
using detail::Result;
using detail::Run;
using detail::WriteResult;

int CClientDb::InsertPayoutOrder(const PayoutOrderRecord& o) {
    if (!db_) return -2;
    const std::string merch = deps::MerchantNo();
    return WriteResult(
        db_,
        Run(db_,
            "insert into plorders(orderid,Receivename,Receiveacc,Receivebank,Amount,rate,xiaoji,"
            "receivebankid,Mphone,useage,note,Status,Merchid,smsrate) values(?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
            // The payee's account is kept masked: nothing reads it back whole.
            {o.orderid, o.Receivename, MaskCardNo(o.Receiveacc), o.Receivebank, o.Amount, o.rate, o.xiaoji,
             o.receivebankid, o.Mphone, o.useage, o.note, "0", merch, o.smsrate}),
        "InsertPayoutOrder");
}

int CClientDb::ClearPayoutOrders() {
    if (!db_) return -2;
    return WriteResult(db_, Run(db_, "delete from plorders", {}), "ClearPayoutOrders");
}

int CClientDb::SetPayoutOrderDone(std::string_view orderid) {
    if (!db_) return -2;
    return WriteResult(db_, Run(db_, "update plorders set Status='1' where orderid =?", {orderid}),
                       "SetPayoutOrderDone");
}

int CClientDb::GetPayoutOrders(std::vector<PayoutOrderRecord>& list) {
    if (!db_) return 0;
    const std::string merch = deps::MerchantNo();
    Result r;
    if (Run(db_,
            "select "
            "orderid,Receivename,Receiveacc,Receivebank,Amount,rate,xiaoji,receivebankid,Mphone,useage,note,"
            "Status,smsrate from plorders where merchid =?",
            {merch}, &r) != SQLITE_OK) {
        detail::LogFailure(db_, "GetPayoutOrders", r.rc);
        return -1;
    }
    for (auto& row : r.rows) {
        PayoutOrderRecord o;
        std::string* fields[] = {&o.orderid, &o.Receivename, &o.Receiveacc,    &o.Receivebank, &o.Amount,
                                 &o.rate,    &o.xiaoji,      &o.receivebankid, &o.Mphone,      &o.useage,
                                 &o.note,    &o.Status,      &o.smsrate};
        for (std::size_t i = 0; i < 13; ++i) *fields[i] = std::move(row[i]);
        list.push_back(std::move(o));
    }
    return static_cast<int>(r.rows.size());
}

int CClientDb::InsertSystemInfo(const SystemInfoRecord& s) {
    if (!db_) return -2;
    return WriteResult(
        db_,
        Run(db_,
            "insert into Systeminfo(ID,Type,Title,Mark,ImgfilePath,Url,Abstractcontent,Content) "
            "values(?,?,?,?,?,?,?,?)",
            {s.ID, s.Type, s.Title, s.Mark, s.ImgfilePath, s.Url, s.Abstractcontent, s.Content}),
        "InsertSystemInfo");
}

bool CClientDb::GetSystemInfoRow(SystemInfoRecord& s, std::string_view ID) {
    if (!db_) return false;
    Result r;
    if (Run(db_,
            "select ID,Type,Title,Mark,ImgfilePath,Url,Abstractcontent,Content from Systeminfo where ID =?",
            {ID}, &r) != SQLITE_OK) {
        detail::LogFailure(db_, "GetSystemInfoRow", r.rc);
        return false;
    }
    using R = SystemInfoRecord;
    for (const auto& row : r.rows) {
        s.ID = detail::CutGbk(row[0], R::kIdWidth - 1);
        s.Type = detail::CutGbk(row[1], R::kTypeWidth - 1);
        s.Title = detail::CutGbk(row[2], R::kTitleWidth - 1);
        s.Mark = detail::CutGbk(row[3], R::kMarkWidth - 1);
        s.ImgfilePath = detail::CutGbk(row[4], R::kImgfilePathWidth - 1);
        s.Url = detail::CutGbk(row[5], R::kUrlWidth - 1);
        s.Abstractcontent = detail::CutGbk(row[6], R::kAbstractWidth - 1);
        s.Content = detail::CutGbk(row[7], R::kContentWidth - 1);
    }
    return true;
}

int CClientDb::InsertTerminalPara(const TerminalPara& p) {
    if (!db_) return -2;
    return detail::CodeResult(
        db_,
        Run(db_,
            "insert into TERMINALPARA "
            "(SerialNo,DataTime,HardVer,SoftVer,CYInstNo,CYMerchNo,CYTermNo,CYClientID,"
            "CYCleintAuthCode,UserName,RetCode,RetMessage,TMK,TMKCheck)  "
            "values(?,?,?,?,?,?,?,?,?,?,?,?,?,?);",
            {p.SerialNo, p.DataTime, p.HardVer, p.SoftVer, p.CYInstNo, p.CYMerchNo, p.CYTermNo, p.CYClientID,
             p.CYCleintAuthCode, p.UserName, p.RetCode, p.RetMessage, p.TMK, p.TMKCheck}),
        "InsertTerminalPara");
}

int CClientDb::SaveProcureOrder(const ProcureOrderRecord& o) {
    if (!db_) return -2;
    Guard guard(*this, "SaveProcureOrder");
    if (!guard) return -1;
    Result found;
    int rc = Run(db_, "select * from bhxorderinfo where orderno=?;", {o.orderno}, &found);
    if (rc == SQLITE_OK) {
        const std::vector<Param> values{
            o.amount,    o.rate,      o.allmoney,  o.cgsname,   o.paystatus, o.clearstatues, o.orderstatues,
            o.ordertime, o.payman,    o.paycc,     o.paybankid, o.paybank,   o.revman,       o.revcc,
            o.recbankid, o.revccbank, o.ordertype, o.remitter,  o.username,  o.invoice,      o.note,
            o.usefull,   o.cgsaddr,   o.cgstel,    o.cgsmanage, o.cgscymerch};
        std::vector<Param> params;
        if (!found.rows.empty()) {
            params = values;
            params.emplace_back(o.orderno);
            rc = Run(
                db_,
                "update bhxorderinfo set amount=?,rate=?,allmoney=?,cgsname=?,paystatus=?,clearstatues=?,"
                "orderstatues=?,ordertime=?,payman=?,paycc=?,paybankid=?,paybank=?,revman=?,revcc=?,"
                "recbankid=?,"
                "revccbank=?,ordertype=?,remitter=?,username=?,invoice=?,note=?,usefull=?,cgsaddr=?,cgstel=?,"
                "cgsmanage=?,cgscymerch=? where orderno=?;",
                params);
        } else {
            params.emplace_back(o.orderno);
            params.insert(params.end(), values.begin(), values.end());
            rc = Run(db_,
                     "insert into bhxorderinfo(orderno,amount,rate,allmoney,cgsname,paystatus,clearstatues,"
                     "orderstatues,ordertime,payman,paycc,paybankid,paybank,revman,revcc,recbankid,revccbank,"
                     "ordertype,remitter,username,invoice,note,usefull,cgsaddr,cgstel,cgsmanage,cgscymerch) "
                     "values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?);",
                     params);
        }
    }
    if (rc == SQLITE_OK) return 0;
    deps::WriteLog("insert error", std::to_string(rc) + sqlite3_errmsg(db_));
    return -1;
}

int CClientDb::GetProcureOrdersPage(std::vector<ProcureOrderRecord>& page, int offset,
                                    const sql::Condition& condition) {
    if (!db_) return 0;
    if (!condition.valid()) return 0;
    std::string text =
        "select orderno,amount,cgsname,paystatus,clearstatues,orderstatues,ordertime from bhxorderinfo";
    if (!condition.empty()) text.append(" where ").append(condition.text());
    text.append(" order by ordertime desc limit ?,10 ;");
    std::vector<Param> params(condition.values().begin(), condition.values().end());
    params.emplace_back(offset);
    Guard guard(*this, "GetProcureOrdersPage");
    if (!guard) return 0;
    Result r;
    if (Run(db_, text, params, &r) != SQLITE_OK) {
        detail::LogFailure(db_, "GetProcureOrdersPage", r.rc);
        return 0;
    }
    page.clear();
    for (auto& row : r.rows) {
        ProcureOrderRecord o;
        o.orderno = std::move(row[0]);
        o.amount = std::move(row[1]);
        o.cgsname = std::move(row[2]);
        o.paystatus = std::move(row[3]);
        o.clearstatues = std::move(row[4]);
        o.orderstatues = std::move(row[5]);
        o.ordertime = std::move(row[6]);
        page.push_back(std::move(o));
    }
    return static_cast<int>(page.size());
}

void CClientDb::GetUrlInfo() {
    deps::ClearPageAddressTable();
    if (!db_) return;
    Result r;
    if (Run(db_, "select * from UrlInfo", {}, &r) != SQLITE_OK) {
        detail::LogFailure(db_, "GetUrlInfo", r.rc);
        return;
    }
    for (auto& row : r.rows) {
        if (row.size() < 2) continue;
        UrlInfoRecord u;
        u.number = static_cast<std::int32_t>(detail::ReadDecimal(row[0]));
        u.text = std::move(row[1]);
        Utf8ToAnsi(u.text);
        deps::AppendPageAddress(std::move(u));
    }
}

}  // namespace clientdb
