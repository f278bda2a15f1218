#pragma once

// CClientDb: the only way the programs reach client.db. One object per unit of
// work: construct, Open, operations, Close. The operations that lock take the
// named store mutex "buginfo" around their own statements.
//
// Results: writes return -2 (not open), -1 (failed: SQLite refused the
// statement, or the store mutex could not be had in time; a log line says
// which) or 0. Operations documented as giving "the SQLite code" return 0 on
// success, the SQLite result code when SQLite refused, -1 when the mutex could
// not be had and -2 when the store is not open.

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "clientdb/records.h"
#include "clientdb/sql.h"

struct sqlite3;

namespace clientdb::detail {
struct Param;
}

namespace clientdb {

// The delivered client.db is encrypted with this key (a setting; this is its
// default). The start-up passes the configured key to RemoveShippedEncryption.
inline constexpr std::string_view kDefaultShippedKey = "Pelvoz";

// The goods numbers and names a goods search scans, kept between searches for
// as long as the store file stays as it was read (ASCII letters folded).
struct GoodsSearchIndex {
    struct Entry {
        long long rowid = 0;
        std::string id, name;  // UTF-8, as stored
    };
    std::vector<Entry> entries;  // the goods with ID '1', by GoodsID
    std::string stamp;           // the file's state when read
};

// Card numbers are kept only as far as anything reads them back: the first six
// and the last four digits.
std::string MaskCardNo(std::string_view cardno);

struct TerminalPara {
    std::string SerialNo, DataTime, HardVer, SoftVer, CYInstNo, CYMerchNo, CYTermNo, CYClientID,
        CYCleintAuthCode, UserName, RetCode, RetMessage, TMK, TMKCheck;
};

struct OrderTextIndex;

class CClientDb {
public:
    static constexpr std::chrono::milliseconds kLockWait{60000};
    static constexpr int kBusyTimeoutMs = 60000;

    CClientDb();
    ~CClientDb();  // closes a connection still open
    CClientDb(const CClientDb&) = delete;
    CClientDb& operator=(const CClientDb&) = delete;
    CClientDb(CClientDb&& other) noexcept;
    CClientDb& operator=(CClientDb&& other) noexcept;

    // ---- opening, locking, schema, generic rows ----
    bool Open(const std::string& path);  // path in GBK
    int Close();
    bool IsOpen() const { return db_ != nullptr; }
    bool Lock();
    void Unlock();
    // How long Lock waits; kLockWait unless a test shortens it.
    void SetLockWait(std::chrono::milliseconds wait) { lockWait_ = wait; }
    // How this connection's commits reach the disk. The store keeps a
    // write-ahead log: Durable (the default, for orders and payments) syncs it
    // once per commit; Relaxed (diagnostic rows, lists the front end can give
    // again) syncs only when the log is folded into the file, so a power cut
    // may lose the last commits but never leaves the store damaged.
    enum class CommitSync { Durable, Relaxed };
    void SetCommitSync(CommitSync mode);

    // Makes an encrypted client.db plain (a plain file is left as it is).
    // 0 when the file is plain afterwards; otherwise an SQLite code.
    int RemoveShippedEncryption(const std::string& path, std::string_view key = kDefaultShippedKey);
    void CreateTablesIfMissing(std::string_view name);  // "buginfo" or "bhxorderinfo"
    int InsertBugInfo(std::string_view date, std::string_view time, std::string_view type,
                      std::string_view action, std::string_view remark);
    int CountRows(sql::Name table, const sql::Condition& condition = {});
    // Row text "name=value&..." of row `index` (or the first row matching the
    // condition, when there is one); empty when there is none.
    void SelectRow(sql::Name table, std::string& row, int index, const sql::Condition& condition = {});
    // The same row as a map of column name to value, so that no value can
    // shift another ("&" and "=" inside values stay theirs); empty when none.
    std::map<std::string, std::string> SelectRowColumns(sql::Name table, const sql::Condition& condition);
    void DeleteFirstRows(sql::Name table, int count);
    // The first `count` rows in rowid order as (column, value) pairs, read with
    // one query under one hold of the lock (values may hold '&' and '='); the
    // number of rows read.
    using NamedRow = std::vector<std::pair<std::string, std::string>>;
    int SelectFirstRows(sql::Name table, int count, std::vector<NamedRow>& rows);
    // An empty condition is refused (-1): an update of every row is never meant.
    int UpdateField(sql::Name table, sql::Name column, std::string_view value,
                    const sql::Condition& condition);
    void GetTerminalParam(std::string_view name, std::string& value);

    // ---- region and bank tables ----
    int InsertProvince(std::string_view ProvID, std::string_view ProvName);
    int InsertHeadBank(std::string_view FBankId, std::string_view FBankName);
    int InsertCity(const CityRecord& city);
    int InsertBankInfo(const BankBranchRecord& branch);
    int DeleteCitiesOfProvince(std::string_view ProvID);
    int DeleteBankBranch(const BankBranchRecord& branch);
    int ClearTable(int code);  // 1 ProvInfo, 2 CityInfo, 3 BankInfo, 4 FBankInfo, 5 sfkrgltm
    std::string GetProvinceName(std::string_view ProvID);
    std::string GetCityName(std::string_view CityID);
    int GetProvinces(std::vector<ProvinceRecord>& list);
    int GetBanks(std::vector<HeadBankRecord>& list);
    int GetCities(std::vector<CityRecord>& list, std::string_view ProvID);
    int GetAllCities(std::vector<CityRecord>& list);
    int GetBankBranches(std::vector<BankBranchRecord>& list, const BankBranchRecord& filter);
    int FindBankBranches(std::vector<BankBranchRecord>& list, const BankBranchRecord& filter);
    int GetAllBankBranches(std::vector<BankBranchRecord>& list);
    int GetBankBranchesWithCity(std::vector<BankBranchRecord>& list, const BankBranchRecord& filter);
    int CommitTempCities(const CityRecord& unused = {});
    int ImportCitiesFromFile(const std::string& path);
    int ImportBankBranchesFromFile(const std::string& path);

    // ---- payee book ----
    int InsertPayee(const PayeeRecord& payee, int target);  // 0 staging, 1 book
    int UpdatePayee(const PayeeRecord& payee);
    int DeletePayee(std::string_view ID, std::string_view Type);
    int ClearPayees(int target);
    int CommitTempPayees();
    bool HasPayeesOfMerchant(std::string_view merchNo);
    std::string GetPayeeBankName(std::string_view account);
    int GetPayees(std::string_view Type, std::vector<PayeeRecord>& list);
    int SearchPayees(std::string_view Type, std::string_view text, std::vector<PayeeRecord>& list);

    // ---- payouts, notices, registration, procurement, addresses ----
    int InsertPayoutOrder(const PayoutOrderRecord& order);  // Status is written "0", the account masked
    int ClearPayoutOrders();
    int SetPayoutOrderDone(std::string_view orderid);
    int GetPayoutOrders(std::vector<PayoutOrderRecord>& list);
    int InsertSystemInfo(const SystemInfoRecord& info);
    bool GetSystemInfoRow(SystemInfoRecord& info, std::string_view ID);
    // The terminal master key is not kept: TMK is stored empty.
    int InsertTerminalPara(const TerminalPara& para);
    int SaveProcureOrder(const ProcureOrderRecord& order);
    int GetProcureOrdersPage(std::vector<ProcureOrderRecord>& page, int offset,
                             const sql::Condition& condition = {});
    void GetUrlInfo();

    // ---- orders ----
    int InsertOrder(std::string_view OrderNo, std::string_view term_seq, std::string_view mid,
                    std::string_view termid, std::string_view TotalNum, std::string_view amount,
                    std::string_view SaveCash, std::string_view AllDiscount, std::string_view order_date,
                    std::string_view GoodsKinds);
    int InsertUsageOrder(const UsageOrder& order);
    int InsertOrderLine(const OfflineOrderHead& head, std::string_view OrderNo, std::string_view OrderType);
    int SaveFullOrder(bool update, const FullOrder& order);
    int SetOrderPaid(std::string_view cardno, std::string_view OrderNo, std::string_view PayWay,
                     std::string_view Flag, std::string_view VoidNO, std::string_view CardType);
    int SetOrderPaidRenumbered(std::string_view newOrderNo, std::string_view cardno, std::string_view OrderNo,
                               std::string_view PayWay, std::string_view Flag, std::string_view VoidNO,
                               std::string_view CardType);
    int SetOrderPaidByCash(std::string_view OrderNo);
    int SetOrderFailed(std::string_view Errmsg, std::string_view Unionpay_code, std::string_view Server_code,
                       std::string_view cardno, std::string_view OrderNo, std::string_view Flag);
    int SetOrderFailedWithMessage(std::string_view Errmsg, std::string_view OrderNo);
    int DeleteOrder(std::string_view OrderNo);
    int GetOrderType(std::string_view OrderNo, std::string& out);
    int GetOrderPayWay(std::string_view OrderNo, std::string& out);
    void GetOrderFlag(std::string_view OrderNo, std::string& out);
    int GetOrderNosOfMerchant(std::string_view mid, std::string& out);
    bool IsOrderPaidByCard(std::string_view OrderNo);
    int GetOrderUsages(std::vector<std::string>& list);
    void GetTransInfoText(int TransId, std::string_view TransCode, std::string& out);

    // ---- cart and order lines ----
    int ClearTempGoods();
    int InsertTempGoods(const TempGoodsLine& line);
    int SetTempGoodsOrderNo(std::string_view OrderNo);
    int MoveTempGoods();
    // The cart's lines into the order's under its number, in one statement; the
    // cart itself is left as it was.
    int MoveTempGoodsAs(std::string_view OrderNo);
    int RenumberOrderGoods(std::string_view OrderNo, std::string_view newOrderNo);
    int LoadTempGoodsFromOrder(std::string_view pattern);
    int InsertOrderGoods(const OrderGoodsInsert& line);
    // Removes an order's goods lines (before a refresh writes them again).
    int DeleteOrderGoods(std::string_view OrderNo);
    int GetOrderGoodsText(std::string_view OrderNo, std::string& out);
    int GetOrderLineAt(std::string_view pattern, int index, OrderLineTexts& out);

    // ---- goods catalogue ----
    int InsertGoods(const GoodsRecord& goods);
    int DeleteGoods(std::string_view GoodsID);
    // The stock of the goods rows (ID 1) with this number lowered by `quantity`
    // from what the table holds, not from what a caller last read.
    int LowerGoodsStock(std::string_view GoodsID, long quantity);
    int ClearGoods();
    void GetGoodsIds(std::string& out);
    void GetFirstGoods(std::string& GoodsID, std::string& GoodsName);
    int SearchGoods(std::string_view text, GoodsSearchPage& rows);
    // The same search over `index`, read again when the file has changed since:
    // the scan runs in memory, only the rows found are read.
    int SearchGoods(std::string_view text, GoodsSearchPage& rows, GoodsSearchIndex& index);
    int CountGoods();

    // ---- booths, server time, serial number, pay ways, reset ----
    int ClearBooths();
    int InsertBooth(std::string_view boothID, std::string_view boothName, std::string_view boothbID);
    int GetBooths(std::vector<BoothRow>& list, const std::optional<std::string>& search = std::nullopt);
    void GetHtime(std::string& out);
    int SetHtime(std::string_view htime);
    int NextSerialNo(std::string& out);
    int GetPayCount(std::string_view PayID, std::string& out);
    int SetPayCount(std::string_view PayID);
    int SetPayExists(std::string_view PayID, std::string_view flag);
    int GetPayExistsFlags(std::string& out);
    void ClearLocalData();

    // ---- order list and views ----
    int QueryOrders(int mode, std::string_view filterName, std::string_view value, std::string_view end,
                    OrderListPage& rows, long offset, int tab);
    int CountOrders(int mode, std::string_view filterName, std::string_view value, std::string_view end,
                    int tab);
    static void GetOrderSourceText(std::string& out, std::string_view OrderType);
    static void GetPayStateText(std::string& stateText, std::string& payWayText, std::string_view OrderType,
                                std::string_view PayState, std::string_view PayWay);
    static void GetClientTypeText(std::string& text, std::string_view OrderSrc);
    static void GetDeliverWayText(std::string& text, std::string_view DeliverWay);
    static void GetAuditStateText(std::string& text, std::string_view CheckState);
    void GetOrderSummary(std::string_view OrderNo);
    void GetOrderDelivery(std::string_view OrderNo);
    void GetOrderWithGoods(std::string_view OrderNo, OrderWithGoods& order, int& count);
    void LoadOrderWithGoods(std::string_view OrderNo, OrderWithGoods& order, int& count);
    void LoadOrderForReceipt(std::string_view OrderNo, std::string& Flag);

    const OrderSummary& orderSummary() const { return summary_; }
    const OrderDelivery& orderDelivery() const { return delivery_; }
    const std::vector<OrderLineRecord>& lineList() const { return lines_; }
    const ReceiptTotals& receiptTotals() const { return totals_; }

    // The connection, for tests and tools; the suite's code uses the operations.
    sqlite3* handle() const { return db_; }

private:
    class Guard;
    friend class Guard;

    // Most writes: one statement under the store's lock. -2 without a connection,
    // -1 when the lock cannot be had, else SQLite's code (logged when it failed).
    int GuardedStatement(const char* op, std::string_view sql, std::initializer_list<detail::Param> params);
    // The connection's setting alone, for one commit.
    void ApplyCommitSync(CommitSync mode);

    OrderSummary summary_;
    OrderDelivery delivery_;
    OrderLineRecord lineRow_;
    std::vector<OrderLineRecord> lines_;
    ReceiptTotals totals_;
    sqlite3* db_ = nullptr;
    std::string path_;           // as opened, in UTF-8
    CommitSync sync_ = CommitSync::Durable;
    std::uint64_t fileId_ = 0;   // the file the connection is on
    std::chrono::milliseconds lockWait_ = kLockWait;
    // The count that QueryOrders found for a search that reads the whole table,
    // for the CountOrders that follows it while the file has not changed.
    struct OrderCount {
        std::string key;
        long long dataVersion = -1;
        long long changes = -1;
        int count = 0;
    } orderCount_;
    // The texts the "contains" searches read, of every order, kept newest first
    // while the file does not change.
    std::shared_ptr<OrderTextIndex> orderIndex_;
    const OrderTextIndex* orderTextIndex();
};

// Many writes as one unit: holds the store mutex and one transaction from
// construction to Commit, and rolls back when it goes without. Each write then
// costs no file sync of its own (the goods download writes thousands of rows).
class StoreBatch {
public:
    explicit StoreBatch(CClientDb& db);
    ~StoreBatch();
    StoreBatch(const StoreBatch&) = delete;
    StoreBatch& operator=(const StoreBatch&) = delete;
    // False when the store is closed, the mutex could not be had or SQLite
    // refused to begin; the writes then run one by one as always.
    bool ok() const { return state_ == State::Open; }
    // 0, or -1 when the batch was not open or SQLite refused the commit (all
    // its writes are then undone).
    int Commit();

private:
    enum class State { Failed, Open, Done };
    CClientDb& db_;
    sqlite3* handle_ = nullptr;  // the connection whose statements the batch keeps
    bool locked_ = false;
    State state_ = State::Failed;
};

// GBK <-> UTF-8 for paths and the UTF-8 columns. A text that cannot be
// converted gives the empty text (AnsiToUtf8) or is left as it is (Utf8ToAnsi).
std::string AnsiToUtf8(std::string_view text);
void Utf8ToAnsi(std::string& text);

}  // namespace clientdb

// The store and its text conversions under the names the rest of the suite uses.
using clientdb::AnsiToUtf8;
using clientdb::CClientDb;
using clientdb::StoreBatch;
using clientdb::Utf8ToAnsi;
