// The payee book SFkrgl and its staging copy sfkrgltm.

#include "clientdb/client_db.h"
#include "store_guard.h"

namespace clientdb {

using detail::Param;
using detail::Result;
using detail::Run;
using detail::WriteResult;

namespace {

int AppendPayees(sqlite3* db, std::string_view text, const std::vector<Param>& params,
                 std::vector<PayeeRecord>& list) {
    Result r;
    if (Run(db, text, params, &r) != SQLITE_OK) {
        detail::LogFailure(db, "获取收付款人数据失败！", r.rc);
        return -1;
    }
    for (auto& row : r.rows) {
        PayeeRecord p;
        p.ID = std::move(row[0]);
        p.Name = std::move(row[1]);
        p.Account = std::move(row[2]);
        p.Phone = std::move(row[3]);
        p.Bank.ProvId = std::move(row[4]);
        p.Bank.CityID = std::move(row[5]);
        p.Bank.FBankId = std::move(row[6]);
        p.Bank.BankId = std::move(row[7]);
        p.Bank.BankName = std::move(row[8]);
        list.push_back(std::move(p));
    }
    return static_cast<int>(r.rows.size());
}

}  // namespace

int CClientDb::InsertPayee(const PayeeRecord& p, int target) {
    if (!db_) return -2;
    const char* text =
        target == 0   ? "Insert into sfkrgltm(Type,ID,Name,Account,Phone,Provid,FBankid,Cityid,Bankid,"
                        "Bankname,Merchid) values (?,?,?,?,?,?,?,?,?,?,?);"
        : target == 1 ? "Insert into sfkrgl(Type,ID,Name,Account,Phone,Provid,FBankid,Cityid,Bankid,"
                        "Bankname,Merchid) values (?,?,?,?,?,?,?,?,?,?,?);"
                      : nullptr;
    if (!text) return 0;
    const std::string merch = deps::MerchantNo();
    Guard guard(*this, "InsertPayee");
    if (!guard) return -1;
    return WriteResult(db_,
                       Run(db_, text,
                           {p.Type, p.ID, p.Name, p.Account, p.Phone, p.Bank.ProvId, p.Bank.FBankId,
                            p.Bank.CityID, p.Bank.BankId, p.Bank.BankName, merch}),
                       "InsertPayee");
}

int CClientDb::UpdatePayee(const PayeeRecord& p) {
    if (!db_) return -2;
    const std::string merch = deps::MerchantNo();
    return WriteResult(
        db_,
        Run(db_,
            "update SFkrgl set name =?,account=?,phone=?, provid=?,FBankid =?,Cityid=?,Bankid=?,"
            "Bankname=? where type =? and id=? and merchid=?",
            {p.Name, p.Account, p.Phone, p.Bank.ProvId, p.Bank.FBankId, p.Bank.CityID, p.Bank.BankId,
             p.Bank.BankName, p.Type, p.ID, merch}),
        "UpdatePayee");
}

int CClientDb::DeletePayee(std::string_view ID, std::string_view Type) {
    if (!db_) return -2;
    return WriteResult(db_, Run(db_, "delete from SFkrgl where Type= ? and ID=?", {Type, ID}), "DeletePayee");
}

int CClientDb::ClearPayees(int target) {
    if (!db_) return -2;
    const char* text = target == 0 ? "delete from SFkrgltm" : target == 1 ? "delete from SFkrgl" : nullptr;
    if (!text) return 0;
    Guard guard(*this, "ClearPayees");
    if (!guard) return -1;
    return WriteResult(db_, Run(db_, text, {}), "ClearPayees");
}

int CClientDb::CommitTempPayees() {
    if (!db_) return -2;
    Guard guard(*this, "CommitTempPayees");
    if (!guard) return -1;
    // The book is replaced as a whole or not at all.
    const int rc = detail::ReplaceFromStaging(
        db_, "sfkrgl",
        "insert into sfkrgl(Merchid,type,ID,name,account,Phone,provid, fbankid,cityid,bankid, bankname) "
        "select Merchid,type,ID,name,account,Phone,provid, fbankid,cityid,bankid,bankname from sfkrgltm");
    return WriteResult(db_, rc, "CommitTempPayees");
}

bool CClientDb::HasPayeesOfMerchant(std::string_view merchNo) {
    if (!db_) return false;
    Result r;
    if (Run(db_, "Select merchid From MAIN.[SFkrgl] where merchid =? Limit 10", {merchNo}, &r) != SQLITE_OK) {
        detail::LogFailure(db_, "HasPayeesOfMerchant", r.rc);
        return false;
    }
    if (!r.rows.empty()) return true;
    ClearPayees(1);  // another merchant's book does not stay behind
    return false;
}

std::string CClientDb::GetPayeeBankName(std::string_view account) {
    if (!db_) return {};
    Result r;
    if (Run(db_, "Select Bankname from sfkrgl where account =?  order by Name", {account}, &r) != SQLITE_OK)
        detail::LogFailure(db_, "GetPayeeBankName", r.rc);
    return r.rows.empty() ? std::string() : r.rows.back()[0];
}

int CClientDb::GetPayees(std::string_view Type, std::vector<PayeeRecord>& list) {
    if (!db_) return -2;
    return AppendPayees(
        db_,
        "Select ID,Name,Account,Phone,Provid,Cityid,FBankid,Bankid,Bankname from SFkrgl where Type =? "
        "order by Name",
        {Param(Type)}, list);
}

int CClientDb::SearchPayees(std::string_view Type, std::string_view text, std::vector<PayeeRecord>& list) {
    if (!db_) return -2;
    const std::string pattern = detail::Wild(text);
    return AppendPayees(
        db_,
        "Select ID,Name,Account,Phone,Provid,Cityid,FBankid,Bankid,Bankname from SFkrgl where Type =? "
        "and (Name like ? or Bankname like ?) order by Name",
        {Param(Type), Param(pattern), Param(pattern)}, list);
}

}  // namespace clientdb
