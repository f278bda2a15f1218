// Region and bank reference tables: ProvInfo, CityInfo, FBankInfo, BankInfo.

#include <fstream>

#include "clientdb/client_db.h"
#include "store_guard.h"

namespace clientdb {

using detail::Param;
using detail::Result;
using detail::Run;
using detail::Trim;
using detail::WriteResult;

namespace {

// The text before the first comma, trimmed; the rest follows. Without a comma
// the field is empty and the whole rest stays for the next one.
std::string TakeField(std::string& rest) {
    const auto comma = rest.find(',');
    if (comma == std::string::npos) return {};
    std::string field = Trim(std::string_view(rest).substr(0, comma));
    rest.erase(0, comma + 1);
    return field;
}

// Lines of a GBK text file; a file that cannot be read gives none.
template <class PerLine>
int ForEachLine(const std::string& path, PerLine perLine) {
    std::ifstream in(AnsiToUtf8(path), std::ios::binary);
    if (!in) return 0;
    int lines = 0;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        ++lines;
        perLine(line);
    }
    return lines;
}

}  // namespace

int CClientDb::InsertProvince(std::string_view ProvID, std::string_view ProvName) {
    if (!db_) return -2;
    return WriteResult(db_,
                       Run(db_, "Insert into ProvInfo(ProvID,ProvName) values (?,?);", {ProvID, ProvName}),
                       "InsertProvince");
}

int CClientDb::InsertHeadBank(std::string_view FBankId, std::string_view FBankName) {
    if (!db_) return -2;
    Guard guard(*this, "InsertHeadBank");
    if (!guard) return -1;
    return WriteResult(
        db_, Run(db_, "Insert into FBankInfo(FBankId,FBankName) values (?,?);", {FBankId, FBankName}),
        "InsertHeadBank");
}

int CClientDb::InsertCity(const CityRecord& city) {
    if (!db_) return -2;
    return WriteResult(db_,
                       Run(db_, "Insert into CityInfo(ProvID,CityID,CityName) values (?,?,?);",
                           {city.ProvID, city.CityID, city.CityName}),
                       "InsertCity");
}

int CClientDb::InsertBankInfo(const BankBranchRecord& b) {
    if (!db_) return -2;
    const int rc = Run(db_, "Insert into BankInfo(ProvId,CityID,FBankId,BankId,BankName) values (?,?,?,?,?);",
                       {b.ProvId, b.CityID, b.FBankId, b.BankId, b.BankName});
    if (rc == SQLITE_OK) return 0;
    detail::LogFailure(db_, "添加银行支行数据失败！", rc);
    return -1;
}

int CClientDb::DeleteCitiesOfProvince(std::string_view ProvID) {
    if (!db_) return -2;
    return WriteResult(db_, Run(db_, "delete From CityInfo where provid =?", {ProvID}),
                       "DeleteCitiesOfProvince");
}

int CClientDb::DeleteBankBranch(const BankBranchRecord& b) {
    if (!db_) return -2;
    return WriteResult(
        db_,
        Run(db_, "delete From BankInfo where provid =? and cityid =? and fbankid =? and bankid =?",
            {b.ProvId, b.CityID, b.FBankId, b.BankId}),
        "DeleteBankBranch");
}

int CClientDb::ClearTable(int code) {
    if (!db_) return -2;
    const char* text = "delete from ProvInfo";
    switch (code) {
        case 2:
            text = "delete from CityInfo";
            break;
        case 3:
            text = "delete from BankInfo";
            break;
        case 4:
            text = "delete from FBankInfo";
            break;
        case 5:
            text = "delete from sfkrgltm";
            break;
        default:
            break;  // 1 and every other code: the provinces
    }
    Guard guard(*this, "ClearTable");
    if (!guard) return -1;
    return WriteResult(db_, Run(db_, text, {}), "ClearTable");
}

std::string CClientDb::GetProvinceName(std::string_view ProvID) {
    Result r;
    if (db_) Run(db_, "select ProvName from ProvInfo where ProvID =?", {ProvID}, &r);
    if (r.rc != SQLITE_OK) detail::LogFailure(db_, "GetProvinceName", r.rc);
    return r.rows.empty() ? std::string(ProvID) : r.rows.back()[0];
}

std::string CClientDb::GetCityName(std::string_view CityID) {
    std::lock_guard<std::mutex> cityLock(deps::CityListLock());
    deps::CityList().clear();
    Result r;
    if (db_) Run(db_, "Select CityName from CityInfo where Cityid =?", {CityID}, &r);
    if (r.rc != SQLITE_OK) detail::LogFailure(db_, "GetCityName", r.rc);
    return r.rows.empty() ? std::string(CityID) : r.rows.back()[0];
}

namespace {

// The two-column lists of the pickers; -3 when the statement fails.
template <class Record>
int AppendPairs(sqlite3* db, const char* text, const char* failure, std::vector<Record>& list) {
    Result r;
    if (Run(db, text, {}, &r) != SQLITE_OK) {
        detail::LogFailure(db, failure, r.rc);
        return -3;
    }
    for (auto& row : r.rows) list.push_back({std::move(row[0]), std::move(row[1])});
    return static_cast<int>(r.rows.size());
}

}  // namespace

int CClientDb::GetProvinces(std::vector<ProvinceRecord>& list) {
    if (!db_) return 0;
    Guard guard(*this, "GetProvinces");
    if (!guard) return -3;
    return AppendPairs(db_, "select ProvID,ProvName from ProvInfo", "获取省份数据失败！", list);
}

int CClientDb::GetBanks(std::vector<HeadBankRecord>& list) {
    if (!db_) return 0;
    Guard guard(*this, "GetBanks");
    if (!guard) return -3;
    return AppendPairs(db_, "select FBankId,FBankName from FBankInfo", "获取银行支数据失败！", list);
}

namespace {

int AppendCities(sqlite3* db, const char* text, const std::vector<Param>& params,
                 std::vector<CityRecord>& list) {
    Result r;
    if (Run(db, text, params, &r) != SQLITE_OK) {
        detail::LogFailure(db, "获取城市数据失败！", r.rc);
        return 0;
    }
    for (const auto& row : r.rows) list.push_back({Trim(row[0]), Trim(row[1]), Trim(row[2])});
    return static_cast<int>(r.rows.size());
}

}  // namespace

int CClientDb::GetCities(std::vector<CityRecord>& list, std::string_view ProvID) {
    std::lock_guard<std::mutex> cityLock(deps::CityListLock());
    deps::CityList().clear();
    if (!db_) return 0;
    return AppendCities(db_, "Select ProvID,CityID,CityName from CityInfo where ProvID =?", {Param(ProvID)},
                        list);
}

int CClientDb::GetAllCities(std::vector<CityRecord>& list) {
    std::lock_guard<std::mutex> cityLock(deps::CityListLock());
    deps::CityList().clear();
    if (!db_) return -2;
    return AppendCities(db_, "Select ProvID,CityID,CityName from CityInfo ", {}, list);
}

namespace {

int AppendBranches(sqlite3* db, const char* text, const std::vector<Param>& params,
                   std::vector<BankBranchRecord>& list) {
    Result r;
    if (Run(db, text, params, &r) != SQLITE_OK) {
        detail::LogFailure(db, "获取银行支行数据失败！", r.rc);
        return -1;
    }
    for (auto& row : r.rows)
        list.push_back(
            {std::move(row[0]), std::move(row[1]), std::move(row[2]), std::move(row[3]), std::move(row[4])});
    return static_cast<int>(r.rows.size());
}

}  // namespace

int CClientDb::GetBankBranches(std::vector<BankBranchRecord>& list, const BankBranchRecord& filter) {
    if (!db_) return -2;
    const std::string prov = Trim(filter.ProvId), city = Trim(filter.CityID), bank = Trim(filter.FBankId);
    return AppendBranches(
        db_,
        "Select ProvId,CityID,FBankId,BankId,BankName from BankInfo where ProvId =? and CityID = ? "
        "and FBankId = ?",
        {Param(prov), Param(city), Param(bank)}, list);
}

int CClientDb::FindBankBranches(std::vector<BankBranchRecord>& list, const BankBranchRecord& filter) {
    if (!db_) return -2;
    const std::string bank = Trim(filter.FBankId), number = detail::Wild(Trim(filter.BankId));
    return AppendBranches(
        db_,
        "Select ProvId,CityID,FBankId,BankId,BankName from BankInfo where FBankId = ? and BankId "
        "like ?",
        {Param(bank), Param(number)}, list);
}

int CClientDb::GetAllBankBranches(std::vector<BankBranchRecord>& list) {
    if (!db_) return -2;
    return AppendBranches(db_, "Select ProvId,CityID,FBankId,BankId,BankName from BankInfo ", {}, list);
}

int CClientDb::GetBankBranchesWithCity(std::vector<BankBranchRecord>& list, const BankBranchRecord& filter) {
    if (!db_) return -2;
    Result r;
    if (Run(db_,
            "Select a.bankid,b.CityName,a.BankName From MAIN.[BankInfo] a, cityinfo b where a.cityid = "
            "b.cityid  and "
            "a.cityid =? and a.provid =? and a.fbankid=?",
            {filter.CityID, filter.ProvId, filter.FBankId}, &r) != SQLITE_OK) {
        detail::LogFailure(db_, "获取银行支行数据失败！", r.rc);
        return -1;
    }
    for (auto& row : r.rows) {
        BankBranchRecord b;
        b.BankId = std::move(row[0]);
        b.CityID = std::move(row[1]);  // the city's name, for the branch pickers
        b.BankName = std::move(row[2]);
        list.push_back(std::move(b));
    }
    return static_cast<int>(r.rows.size());
}

int CClientDb::CommitTempCities(const CityRecord&) {
    if (!db_) return -2;
    Guard guard(*this, "CommitTempCities");
    if (!guard) return -1;
    // The staging payee table doubles as scratch space for city rows: Merchid,
    // ID and name carry the province code, the city code and the city name.
    const int rc = detail::ReplaceFromStaging(
        db_, "CityInfo", "insert into CityInfo(provid,cityid,cityname) select Merchid,ID,name from sfkrgltm");
    return WriteResult(db_, rc, "CommitTempCities");
}

// The imports write one row per line of files of many thousand lines: in one
// batch, so that the lines do not each wait for a file sync.
int CClientDb::ImportCitiesFromFile(const std::string& path) {
    StoreBatch batch(*this);
    const int lines = ForEachLine(path, [&](std::string rest) {
        CityRecord c;
        c.ProvID = TakeField(rest);
        c.CityID = TakeField(rest);
        c.CityName = Trim(rest);
        InsertCity(c);
    });
    batch.Commit();
    return lines;
}

int CClientDb::ImportBankBranchesFromFile(const std::string& path) {
    StoreBatch batch(*this);
    const int lines = ForEachLine(path, [&](std::string rest) {
        BankBranchRecord b;
        b.ProvId = TakeField(rest);
        b.FBankId = TakeField(rest);  // the head bank comes second on the line
        b.CityID = TakeField(rest);
        b.BankId = TakeField(rest);
        b.BankName = Trim(rest);
        InsertBankInfo(b);
    });
    batch.Commit();
    return lines;
}

}  // namespace clientdb
