// The order views: the paged list with its filters and count, the summary and
// delivery of one order, the order with its lines and the receipt loader.

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "clientdb/client_db.h"
#include "gbk_like.h"
#include "store_guard.h"

namespace clientdb {

// What the orders' triggers count: `n` moves with every order row written;
// `rows` when the file also keeps the rowids of the latest changes, so that a
// kept view can read only those. Invalid (n < 0) when the count or one of its
// triggers is missing, and inside a transaction, where it may count the
// connection's own writes that a rollback takes back.
struct OrderStamp {
    long long n = -1, schema = -1;
    bool rows = false;
    bool valid() const { return n >= 0; }
    bool operator==(const OrderStamp& o) const { return n == o.n && schema == o.schema; }
    bool operator!=(const OrderStamp& o) const { return !(*this == o); }
};

// The texts of the columns the scanning searches read, for every order: one
// arena per column, one slot per rowid (ascending), and the live slots sorted
// newest first as the list shows them. Built from the file and kept while its
// state (FileState) stays; after a change of some orders only their rows are
// read again. The searches then read no table row.
// The columns the choice filters and tabs compare, each with one-byte texts.
constexpr const char* kChoiceColumns[] = {"PayState", "PayWay", "OrderType", "OrderSrc", "CheckState", "DeliverWay"};
constexpr std::size_t kChoiceCount = std::size(kChoiceColumns);

struct OrderTextIndex {
    static constexpr std::uint32_t kNull = 0xFFFFFFFFu;
    static constexpr std::uint8_t kDead = 0x80;  // in tabs: the row was deleted
    struct Column {
        std::string text;
        std::vector<std::uint32_t> at, length;  // length kNull: the value is NULL
        std::vector<bool> utf8;
        // Searched columns: every value written into `text` (old ones of a
        // changed order too), by where it starts and whose it is.
        std::vector<std::uint32_t> starts, owners;
        std::string_view value(std::size_t row) const {
            return {text.data() + at[row], length[row] == kNull ? 0 : length[row]};
        }
    };
    std::pair<long long, long long> state{-2, -2};
    // The orders' change count the index was made at; invalid when it serves
    // its own state only.
    OrderStamp stamp;
    std::vector<long long> rowids;
    std::vector<std::uint32_t> newestFirst;
    std::vector<Column> columns;
    Column dates;
    std::vector<std::uint64_t> dateKeys;  // kOtherShape or the digits of "yyyy-mm-dd hh:mm:ss"
    std::vector<std::uint8_t> dateTypes;  // SQLITE_TEXT, SQLITE_BLOB, SQLITE_NULL
    // kChoiceCount bytes a slot: the value when it is a one-byte text, else 0.
    std::vector<std::uint8_t> choices;
    std::vector<std::uint8_t> tabs;  // bit 0 PayState '1', bit 1 PayState '4', bit 2 CheckState '0'; kDead
    bool texts = false;              // the searched columns read too, not only what the counts compare
    bool exact = false;              // the rows are those of the stamp (no order changed while they were read)
    std::size_t patched = 0;         // slots written again since the build
    // Made inside a transaction for one view, leaving the kept one as it is.
    std::unique_ptr<OrderTextIndex> once;

    // The counts of the views counted by the store (key: CountKey), kept while
    // the file's state (countsState) stays: paging through a view counts it once.
    // With the rows of the same stamp, a change is applied to them as the
    // difference the changed orders make.
    std::pair<long long, long long> countsState{-2, -2};
    OrderStamp countsStamp;
    bool countsExact = false;  // counted while no order changed
    struct Count {
        int count;
        int mode, tab;
        std::string name, value, end;
    };
    std::unordered_map<std::string, Count> counts;
};

using detail::CodeResult;
using detail::Exec;
using detail::Param;
using detail::Result;
using detail::Run;

namespace {

struct Filter {
    std::string text;                 // conditions, each starting with " and "
    std::vector<std::string> values;  // bound in order
    bool period = false;              // order_date between from and to as well
    bool scan = false;                // a LIKE search: every row is read
    std::string from, to;
    std::size_t column = 0;  // the scanned column in kIndexedColumns, values[0] its pattern
    int tab = 0;
};

struct Choice {
    const char* value;
    const char* condition;
};

constexpr Choice kPayWayChoices[] = {{"现金", " and PayWay = '1' and PayState = '4'"},
                                     {"银行卡", " and PayWay = '2' and PayState = '4'"},
                                     {"商户储值卡", " and PayWay = '3' and PayState = '4'"},
                                     {"微信收银", " and PayWay = '4'"},
                                     {"微信刷卡", " and PayWay = '5'"},
                                     {"支付宝收银", " and PayWay = '6'"},
                                     {"支付宝付款", " and PayWay = '7'"}};
constexpr Choice kPayStateChoices[] = {
    {"未付款", " and PayState = '1'"}, {"已冲正", " and PayState = '5'"}, {"已付款", " and PayState = '4'"}};
constexpr Choice kSourceChoices[] = {
    {"安卓客户端", " and OrderSrc = 'S'"}, {"苹果客户端", " and (OrderSrc = 'M' or OrderSrc = 'm')"},
    {"PC客户端", " and OrderSrc = 'C'"},   {"岚帆台网页", " and OrderSrc = 'J'"},
    {"岑越网商城", " and OrderSrc = 'H'"}, {"第三方机构", " and OrderSrc = 'O'"}};
constexpr Choice kOrderTypeChoices[] = {{"备货星", " and (OrderType = 'C' or OrderType = '1')"},
                                        {"柜台收银", " and OrderType = 'N'"},
                                        {"自助广告", " and OrderType = 'A'"},
                                        {"积分消费", " and OrderType = 'O'"},
                                        {"摊易收收银", " and OrderType = 'B'"},
                                        {"接收订单", " and OrderType = 'P'"},
                                        {"商户储值卡充值", " and OrderType = 'D'"},
                                        {"账单付款", " and OrderType = 'Q'"},
                                        {"信用卡还款", " and OrderType = 'E'"},
                                        {"消费撤销", " and OrderType = 'R'"},
                                        {"资金归集", " and OrderType = 'F'"},
                                        {"手机支付", " and OrderType = 'S'"},
                                        {"集金匣", " and OrderType = 'G'"},
                                        {"网上订单", " and OrderType = 'H'"},
                                        {"网关付款", " and OrderType = 'W'"},
                                        {"机票预订", " and OrderType = 'J'"},
                                        {"商户储值卡制卡申请", " and OrderType = 'X'"},
                                        {"对外付款", " and OrderType = 'K'"},
                                        {"速清账", " and OrderType = 'Y'"},
                                        {"电影票订票", " and OrderType = 'M'"},
                                        {"手机充值", " and OrderType = 'Z'"},
                                        {"商户储值卡消费", " and OrderType = 's'"}};
constexpr Choice kAuditChoices[] = {{"未审核", " and CheckState = '0'"},
                                    {"审核通过", " and CheckState = '1'"},
                                    {"审核未通过", " and CheckState = '2'"},
                                    {"无效订单", " and CheckState = '3'"}};
constexpr Choice kDeliverChoices[] = {{"客户自提", " and DeliverWay = '0'"},
                                      {"商户送货", " and DeliverWay = '1'"},
                                      {"物流配送", " and DeliverWay = '2'"}};

// The columns searched by "contains".
constexpr Choice kContainsFilters[] = {{"备注", " and Remarks like ?"},
                                       {"第三方流水", " and OutOrderNo like ?"},
                                       {"订单号", " and OrderNo like ?"},
                                       {"买家姓名", " and BuyerName like ?"},
                                       {"收货人联系方式", " and RecvManContactWay like ?"},
                                       {"收货人姓名", " and RecvMan like ?"},
                                       {"收货人详细地址", " and RecvManAddr like ?"},
                                       {"下订人", " and BargainMan like ?"}};

// The scanned columns in the index, in the order of its statement: those of
// kContainsFilters, then the amount.
constexpr const char* kIndexedColumns[] = {"Remarks",           "OutOrderNo", "OrderNo",     "BuyerName",
                                           "RecvManContactWay", "RecvMan",    "RecvManAddr", "BargainMan",
                                           "amount"};
static_assert(std::size(kIndexedColumns) == std::size(kContainsFilters) + 1);

struct ChoiceFilter {
    const char* name;
    const Choice* choices;
    std::size_t count;
};
template <std::size_t N>
constexpr ChoiceFilter Choices(const char* name, const Choice (&c)[N]) {
    return {name, c, N};
}
constexpr ChoiceFilter kChoiceFilters[] = {
    Choices("付款方式", kPayWayChoices), Choices("付款状态", kPayStateChoices),
    Choices("来源方式", kSourceChoices), Choices("订单类型", kOrderTypeChoices),
    Choices("审核状态", kAuditChoices),  Choices("送货方式", kDeliverChoices)};

// The bounds of a period, normalised by datetime() once, beforehand.
void AddPeriod(sqlite3* db, Filter& f, const std::string& start, const std::string& end) {
    Result r;
    Run(db, "select datetime(?), datetime(?)", {start, end}, &r);
    f.from = r.rows.empty() ? std::string() : r.rows[0][0];
    f.to = r.rows.empty() ? std::string() : r.rows[0][1];
    if (f.from.empty() || f.to.empty()) {  // datetime() gave NULL: nothing lies between
        f.text += " and 0 ";
        return;
    }
    f.period = true;
}

// The (rowid, order_date) of the matching orders. order_date lies between the
// bounds as strftime reads it: a text shaped like strftime's output is found by
// its range (the list index serves it) and checked by strftime; texts of other
// shapes (the odd-dates index holds them) are read by strftime. Only a shaped
// text that strftime moves, such as a 02-30, could lie out of its range and
// still be read into it. The two parts take texts of different shapes, so they
// are joined without a search for rows in both, and each part comes in date
// order from its index: a page of the newest is a merge that stops at the page.
std::string Matching(const Filter& f, std::vector<Param>& params) {
    std::string text = "select rowid, order_date from orders where 1=1 " + f.text;
    params.insert(params.end(), f.values.begin(), f.values.end());
    if (!f.period) return text;
    text +=
        " and order_date between ? and ? and order_date glob '\?\?\?\?-\?\?-\?\? \?\?:\?\?:\?\?' and "
        "strftime('%Y-%m-%d %H:%M:%S',order_date) between ? and ? "
        "union all select rowid, order_date from orders where 1=1 " +
        f.text +
        " and order_date not glob '\?\?\?\?-\?\?-\?\? \?\?:\?\?:\?\?' and "
        "strftime('%Y-%m-%d %H:%M:%S',order_date)  between ?  and ?";
    params.insert(params.end(), {f.from, f.to, f.from, f.to});
    params.insert(params.end(), f.values.begin(), f.values.end());
    params.insert(params.end(), {f.from, f.to});
    return text;
}

// A date with the time of day joined by one blank (the ledger may or may not
// end its dates with one).
std::string WithTime(std::string_view date, const char* time) {
    std::string s(date);
    if (s.empty() || s.back() != ' ') s += ' ';
    return s + time;
}

Filter BuildFilter(sqlite3* db, int mode, std::string_view name, std::string_view value, std::string_view end,
                   int tab) {
    Filter f;
    if (mode == 0) {
        if (name == "本日订单" || name == "本周订单" || name == "本月订单")
            AddPeriod(db, f, std::string(value) + " 00:00:00", std::string(end) + " 23:59:59");
    } else if (mode == 1) {
        bool done = false;
        for (const auto& c : kContainsFilters) {
            if (name == c.value) {
                f.text += c.condition;
                f.values.push_back(detail::Wild(value));
                f.scan = true;
                f.column = static_cast<std::size_t>(&c - kContainsFilters);
                done = true;
            }
        }
        if (!done && name == "金额") {
            f.text += " and amount like ?";
            f.values.emplace_back(value);  // no wildcards: 12 does not match 12.00
            f.scan = true;
            f.column = std::size(kIndexedColumns) - 1;
            done = true;
        }
        if (!done && name == "下单时间") {
            AddPeriod(db, f, WithTime(value, "00:00:00"), WithTime(end, "23:59:59"));
            done = true;
        }
        for (const auto& cf : kChoiceFilters) {
            if (done || name != cf.name) continue;
            for (std::size_t i = 0; i < cf.count; ++i)
                if (value == cf.choices[i].value) f.text += cf.choices[i].condition;
            done = true;
        }
    }
    if (tab == 1) f.text += " and PayState='1'";
    if (tab == 4) f.text += " and PayState='4'";
    if (tab == 2) f.text += " and CheckState='0'";
    f.tab = tab;
    return f;
}

bool IsNullText(const std::string& s) {
    return s == "(null)" || s == "null";
}
bool HasNull(const std::string& s) {
    return s.find("null") != std::string::npos;
}

template <std::size_t N>
void CopyCut(char (&field)[N], const std::string& value) {
    const std::string v = HasNull(value) ? std::string() : detail::CutGbk(value, N - 1);
    std::memset(field, 0, N);
    std::memcpy(field, v.data(), v.size());
}

std::string CountKey(int mode, std::string_view name, std::string_view value, std::string_view end, int tab) {
    std::string key = std::to_string(mode) + '\x01' + std::to_string(tab);
    for (std::string_view part : {name, value, end}) key.append("\x01").append(part);
    return key;
}

// What tells whether the file changed: other connections' commits move
// data_version, this connection's own writes move its change count.
std::pair<long long, long long> FileState(sqlite3* db) {
    Result r;
    Run(db, "pragma data_version;", {}, &r);
    const long long version = r.rc == SQLITE_OK && !r.rows.empty() ? std::stoll("0" + r.rows[0][0]) : -1;
    return {version, sqlite3_total_changes(db)};
}

// The triggers of the change count, then those keeping the changed rowids.
constexpr const char* kOrderChangeTriggers[] = {"order_changes_insert",     "order_changes_update",
                                                "order_changes_delete",     "order_change_rows_insert",
                                                "order_change_rows_update", "order_change_rows_delete"};

std::vector<Param> TriggerNames() {
    return {std::begin(kOrderChangeTriggers), std::end(kOrderChangeTriggers)};
}

// The changed rowids a file keeps: those of its last kKeptChanges row changes
// at least (their triggers drop older ones). A kept view further behind than
// kMostChanges is made again.
constexpr long long kKeptChanges = 2048;
constexpr long long kMostChanges = 2000;
static_assert(kMostChanges + 2 <= kKeptChanges);
// Slots written again past this many (plus a quarter of the orders) leave
// enough dead texts that the index is made afresh.
constexpr std::size_t kMostPatched = 4096;

OrderStamp ReadOrderStamp(sqlite3* db) {
    if (!sqlite3_get_autocommit(db)) return {};
    Result version, r;
    Run(db, "pragma schema_version;", {}, &version);
    Run(db,
        "select n, (select count(*) from sqlite_master where type='trigger' and lower(tbl_name)='orders' and "
        "name in (?,?,?)), (select count(*) from sqlite_master where type='trigger' and lower(tbl_name)='orders' "
        "and name in (?,?,?)) + (select count(*) from sqlite_master where type='table' and "
        "name='order_change_rows') from order_changes where id=1",
        TriggerNames(), &r);
    if (version.rc != SQLITE_OK || version.rows.size() != 1 || r.rc != SQLITE_OK || r.rows.size() != 1 ||
        r.rows[0][1] != "3")
        return {};
    OrderStamp s;
    s.n = detail::ReadDecimal(r.rows[0][0]);
    s.schema = detail::ReadDecimal(version.rows[0][0]);
    s.rows = r.rows[0][2] == "4";
    return s;
}

// Whether the rows changed between `from` and `to` can be read from the file:
// the same schema (no trigger dropped, no vacuum moving rowids) and few changes.
bool Follows(const OrderStamp& from, const OrderStamp& to) {
    return from.valid() && to.valid() && from.schema == to.schema && from.rows && to.rows && to.n >= from.n &&
           to.n - from.n <= kMostChanges;
}

// The connection's own lock, held for a walk over many rows.
class ConnectionHeld {
public:
    explicit ConnectionHeld(sqlite3* db) : mutex_(sqlite3_db_mutex(db)) { sqlite3_mutex_enter(mutex_); }
    ~ConnectionHeld() { sqlite3_mutex_leave(mutex_); }
    ConnectionHeld(const ConnectionHeld&) = delete;
    ConnectionHeld& operator=(const ConnectionHeld&) = delete;

private:
    sqlite3_mutex* mutex_;  // nullptr for a connection without one: enter and leave do nothing
};

// Dates of the one shape "yyyy-mm-dd hh:mm:ss" in digits compare as their
// digits read as a number do, which is cheaper than comparing the texts;
// any other date is compared as text, so the order is the texts' order.
constexpr std::uint64_t kOtherShape = ~std::uint64_t{0};
std::uint64_t DateKey(std::string_view d) {
    std::uint64_t number = 0;
    if (d.size() != 19) return kOtherShape;
    for (std::size_t i = 0; i < 19; ++i) {
        const char c = d[i];
        bool shaped;
        if (i == 4 || i == 7) shaped = c == '-';
        else if (i == 10) shaped = c == ' ';
        else if (i == 13 || i == 16) shaped = c == ':';
        else if ((shaped = c >= '0' && c <= '9')) number = number * 10 + static_cast<std::uint64_t>(c - '0');
        if (!shaped) return kOtherShape;
    }
    return number;
}

// The list's order: newest first, orders of the same date by rowid.
struct NewerFirst {
    const OrderTextIndex& index;
    bool operator()(std::uint32_t a, std::uint32_t b) const {
        const std::uint64_t ka = index.dateKeys[a], kb = index.dateKeys[b];
        int c;
        if (ka != kOtherShape && kb != kOtherShape) c = ka < kb ? -1 : ka > kb ? 1 : 0;
        else c = index.dates.value(a).compare(index.dates.value(b));
        return c != 0 ? c > 0 : index.rowids[a] < index.rowids[b];
    }
};

// The columns an index row is read from, from order_date on.
std::string IndexColumns(const char* table, bool texts) {
    std::string sql = std::string(", ") + table + "order_date";
    for (const char* c : kChoiceColumns) sql.append(", ").append(table).append(c);
    if (texts)
        for (const char* c : kIndexedColumns) sql.append(", ").append(table).append(c);
    return sql;
}

void AddSlot(OrderTextIndex& index, long long rowid) {
    index.rowids.push_back(rowid);
    index.tabs.push_back(0);
    index.dateKeys.push_back(kOtherShape);
    index.dateTypes.push_back(SQLITE_NULL);
    index.choices.resize(index.choices.size() + kChoiceCount);
    const auto add = [](OrderTextIndex::Column& col) {
        col.at.push_back(0);
        col.length.push_back(OrderTextIndex::kNull);
        col.utf8.push_back(false);
    };
    add(index.dates);
    for (OrderTextIndex::Column& col : index.columns) add(col);
}

void SetValue(OrderTextIndex::Column& col, std::size_t slot, sqlite3_stmt* st, int at, bool searched) {
    // NULL is the one value without a text.
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, at));
    const std::string_view v(t ? t : "", t ? static_cast<std::size_t>(sqlite3_column_bytes(st, at)) : 0);
    col.at[slot] = static_cast<std::uint32_t>(col.text.size());
    if (searched) {
        col.starts.push_back(col.at[slot]);
        col.owners.push_back(static_cast<std::uint32_t>(slot));
    }
    col.length[slot] = t ? static_cast<std::uint32_t>(v.size()) : OrderTextIndex::kNull;
    col.utf8[slot] = detail::GbkLikePattern::IsUtf8(v);
    col.text.append(v);
}

// The slot's values from the statement's columns of IndexColumns, from `first` on.
void ReadSlot(OrderTextIndex& index, std::size_t slot, sqlite3_stmt* st, int first) {
    // The type before the text: reading a blob as text makes it one.
    index.dateTypes[slot] = static_cast<std::uint8_t>(sqlite3_column_type(st, first));
    SetValue(index.dates, slot, st, first, false);
    index.dateKeys[slot] = DateKey(index.dates.value(slot));
    std::uint8_t* choice = &index.choices[slot * kChoiceCount];
    for (std::size_t c = 0; c < kChoiceCount; ++c) {
        const int at = first + 1 + static_cast<int>(c);
        const bool oneByte = sqlite3_column_type(st, at) == SQLITE_TEXT && sqlite3_column_bytes(st, at) == 1;
        choice[c] = oneByte ? sqlite3_column_text(st, at)[0] : 0;
    }
    // PayState and CheckState: what the tabs take.
    index.tabs[slot] = static_cast<std::uint8_t>((choice[0] == '1' ? 1 : 0) | (choice[0] == '4' ? 2 : 0) |
                                                 (choice[4] == '0' ? 4 : 0));
    for (std::size_t c = 0; c < index.columns.size(); ++c)
        SetValue(index.columns[c], slot, st, first + 1 + static_cast<int>(kChoiceCount + c), true);
}

// Reads the index's columns of every order, the searched texts too when
// `texts`; false when the statement fails.
bool BuildIndex(sqlite3* db, OrderTextIndex& index, bool texts) {
    const std::string sql = "select rowid" + IndexColumns("", texts) + " from orders order by rowid";
    // Room for every order at once (the count is read from the list index).
    Result counted;
    Run(db, "select count(*) from orders", {}, &counted);
    const std::size_t expected =
        counted.rc == SQLITE_OK && !counted.rows.empty()
            ? static_cast<std::size_t>(std::max<long long>(0, detail::ReadDecimal(counted.rows[0][0])))
            : 0;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) return false;
    index.texts = texts;
    index.columns.assign(texts ? std::size(kIndexedColumns) : 0, {});
    index.rowids.reserve(expected);
    index.tabs.reserve(expected);
    index.dateKeys.reserve(expected);
    index.dateTypes.reserve(expected);
    index.choices.reserve(expected * kChoiceCount);
    const auto reserve = [expected](OrderTextIndex::Column& col) {
        col.at.reserve(expected);
        col.length.reserve(expected);
        col.utf8.reserve(expected);
    };
    reserve(index.dates);
    index.dates.text.reserve(expected * 19);
    for (OrderTextIndex::Column& col : index.columns) {
        reserve(col);
        col.starts.reserve(expected);
        col.owners.reserve(expected);
    }
    // Every row takes a dozen calls, each of which locks the connection: held
    // once here, each of them only counts up the lock it already holds.
    const ConnectionHeld held(db);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        AddSlot(index, sqlite3_column_int64(st, 0));
        ReadSlot(index, index.rowids.size() - 1, st, 1);
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) return false;
    index.newestFirst.resize(index.rowids.size());
    for (std::uint32_t i = 0; i < index.newestFirst.size(); ++i) index.newestFirst[i] = i;
    std::sort(index.newestFirst.begin(), index.newestFirst.end(), NewerFirst{index});
    return true;
}

// What the counts compare of one order: its values as the index holds them.
struct CountedRow {
    bool alive = false;
    long long rowid = 0;
    int dateType = SQLITE_NULL;
    std::string date;
    std::uint8_t choices[kChoiceCount] = {};
};

CountedRow CountedValues(const OrderTextIndex& index, std::uint32_t slot, bool known) {
    CountedRow row;
    row.rowid = index.rowids[slot];
    row.alive = known && !(index.tabs[slot] & OrderTextIndex::kDead);
    if (!row.alive) return row;
    row.dateType = index.dateTypes[slot];
    row.date = std::string(index.dates.value(slot));
    std::copy_n(&index.choices[slot * kChoiceCount], kChoiceCount, row.choices);
    return row;
}

// Reads again the orders changed since the index's stamp (`since`), deleted
// ones dropped; false when they cannot be applied: the index must be made
// again. With `before` and `after`, what the counts compare of each changed
// order before and after.
bool ApplyChanges(sqlite3* db, OrderTextIndex& index, long long since, std::vector<CountedRow>* before,
                  std::vector<CountedRow>* after) {
    if (index.patched > kMostPatched + index.rowids.size() / 4) return false;
    // A trigger may count before or after it notes the rowid: from `since` on.
    const std::string sql = "select c.rid, o.rowid" + IndexColumns("o.", index.texts) +
                            " from order_change_rows c left join orders o on o.rowid = c.rid where c.n >= ? "
                            "order by c.rid";
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) return false;
    sqlite3_bind_int64(st, 1, since);
    const ConnectionHeld held(db);
    std::vector<std::uint32_t> touched;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const long long rid = sqlite3_column_int64(st, 0);
        const bool present = sqlite3_column_type(st, 1) != SQLITE_NULL;
        const auto at = std::lower_bound(index.rowids.begin(), index.rowids.end(), rid);
        const auto slot = static_cast<std::uint32_t>(at - index.rowids.begin());
        const bool known = at != index.rowids.end() && *at == rid;
        if (!known && (!present || at != index.rowids.end())) {
            if (!present) continue;  // came and went
            rc = SQLITE_ABORT;       // a rowid below the newest: slots stay in rowid order only by a new build
            break;
        }
        if (!known) AddSlot(index, rid);
        if (before) before->push_back(CountedValues(index, slot, known));
        if (present) ReadSlot(index, slot, st, 2);
        else index.tabs[slot] |= OrderTextIndex::kDead;
        if (after) after->push_back(CountedValues(index, slot, present));
        touched.push_back(slot);
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) return false;
    index.patched += touched.size();
    // The touched slots leave the order and the live ones come back in their places.
    std::vector<bool> moved(index.rowids.size());
    for (const std::uint32_t slot : touched) moved[slot] = true;
    std::vector<std::uint32_t> back;
    for (const std::uint32_t slot : touched)
        if (!(index.tabs[slot] & OrderTextIndex::kDead)) back.push_back(slot);
    const NewerFirst newer{index};
    std::sort(back.begin(), back.end(), newer);
    std::vector<std::uint32_t> stayed;
    stayed.reserve(index.newestFirst.size());
    for (const std::uint32_t slot : index.newestFirst)
        if (!moved[slot]) stayed.push_back(slot);
    std::vector<std::uint32_t>& order = index.newestFirst;
    order.clear();
    order.reserve(stayed.size() + back.size());
    auto from = stayed.begin();
    for (const std::uint32_t slot : back) {
        const auto to = std::lower_bound(from, stayed.end(), slot, newer);
        order.insert(order.end(), from, to);
        order.push_back(slot);
        from = to;
    }
    order.insert(order.end(), from, stayed.end());
    return true;
}

// How many of `rows` (the live ones) the filter takes, the filter's own
// statement run over them in place of the table; -1 when it fails. The
// choices compare one-byte texts only, so any other value reads as NULL.
long long CountOver(sqlite3* db, const Filter& f, const std::vector<CountedRow>& rows) {
    constexpr std::size_t kPerStatement = 256;
    std::vector<const CountedRow*> live;
    for (const CountedRow& r : rows)
        if (r.alive) live.push_back(&r);
    long long total = 0;
    for (std::size_t from = 0; from < live.size(); from += kPerStatement) {
        const std::size_t n = std::min(kPerStatement, live.size() - from);
        std::string sql = "with orders(rowid, order_date";
        for (const char* c : kChoiceColumns) sql.append(", ").append(c);
        sql += ") as (values ";
        for (std::size_t i = 0; i < n; ++i) sql += i ? ",(?,?,?,?,?,?,?,?)" : "(?,?,?,?,?,?,?,?)";
        sql += ") ";
        std::vector<Param> params;
        sql += f.period ? "select count(*) from (" + Matching(f, params) + ")"
                        : "select count(*) from orders where 1=1 " + f.text;
        if (!f.period) params.assign(f.values.begin(), f.values.end());
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) return -1;
        int at = 1;
        for (std::size_t i = 0; i < n; ++i) {
            const CountedRow& r = *live[from + i];
            sqlite3_bind_int64(st, at++, r.rowid);
            const int length = static_cast<int>(r.date.size());
            if (r.dateType == SQLITE_TEXT) sqlite3_bind_text(st, at, r.date.data(), length, SQLITE_STATIC);
            else if (r.dateType == SQLITE_BLOB) sqlite3_bind_blob(st, at, r.date.data(), length, SQLITE_STATIC);
            ++at;  // NULL otherwise (a text column holds no numbers)
            for (const std::uint8_t& c : r.choices) {
                if (c != 0) sqlite3_bind_text(st, at, reinterpret_cast<const char*>(&c), 1, SQLITE_STATIC);
                ++at;
            }
        }
        for (const Param& p : params) {
            if (p.isInt) sqlite3_bind_int64(st, at++, p.number);
            else sqlite3_bind_text(st, at++, p.text.data(), static_cast<int>(p.text.size()), SQLITE_STATIC);
        }
        const bool counted = sqlite3_step(st) == SQLITE_ROW;
        const long long here = counted ? sqlite3_column_int64(st, 0) : -1;
        sqlite3_finalize(st);
        if (here < 0) return -1;
        total += here;
    }
    return total;
}

// The kept counts moved by the difference the changed orders make; false
// when one cannot be worked out.
bool AdjustCounts(sqlite3* db, OrderTextIndex& kept, const std::vector<CountedRow>& before,
                  const std::vector<CountedRow>& after) {
    for (auto& [key, c] : kept.counts) {
        const Filter f = BuildFilter(db, c.mode, c.name, c.value, c.end, c.tab);
        const long long was = CountOver(db, f, before), now = CountOver(db, f, after);
        if (f.scan || was < 0 || now < 0) return false;
        c.count += static_cast<int>(now - was);
    }
    return true;
}

// Moves what is kept of the order views on to the file's present state when
// the orders are as they were (only other tables changed), or by reading the
// few orders that changed.
void CarryOrderViews(sqlite3* db, OrderTextIndex& kept, std::pair<long long, long long> state) {
    const bool index = kept.stamp.valid() && kept.state != state;
    const bool counts = kept.countsStamp.valid() && kept.countsState != state;
    if (!index && !counts) return;
    const OrderStamp stamp = ReadOrderStamp(db);
    if (!stamp.valid()) return;
    if (index && kept.stamp == stamp) {
        kept.state = state;
    } else if (index && Follows(kept.stamp, stamp)) {
        const bool adjust = counts && kept.countsExact && kept.exact && kept.countsStamp == kept.stamp;
        std::vector<CountedRow> before, after;
        if (ApplyChanges(db, kept, kept.stamp.n, adjust ? &before : nullptr, adjust ? &after : nullptr)) {
            kept.state = state;
            kept.stamp = stamp;
            // Rows read after the stamp: one changed meanwhile is read again next time.
            kept.exact = ReadOrderStamp(db) == stamp;
            if (adjust && AdjustCounts(db, kept, before, after)) {
                kept.countsStamp = stamp;
                kept.countsExact = kept.exact;
            } else if (adjust) {
                kept.counts.clear();
                kept.countsStamp = {};
            }
        } else {
            kept.stamp = {};  // part written: made again
            kept.state = {-2, -2};
        }
    }
    if (counts && kept.countsStamp == stamp) kept.countsState = state;
}

// The longest run of the pattern's bytes that every text it takes holds as
// they are: no wildcard byte ('_' may also be a GBK trail byte: left out all
// the same) and no letter, which matches either case.
std::string_view NeededBytes(std::string_view pattern) {
    std::string_view best;
    std::size_t from = 0;
    for (std::size_t i = 0; i <= pattern.size(); ++i) {
        const char c = i < pattern.size() ? pattern[i] : '%';
        if (c == '%' || c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
            if (i - from > best.size()) best = pattern.substr(from, i - from);
            from = i + 1;
        }
    }
    return best;
}

// The slots whose present value in `col` holds `needed`, each once: one
// search through the column's text instead of one match per order.
std::vector<std::uint32_t> SlotsHolding(const OrderTextIndex::Column& col, std::string_view needed) {
    std::vector<std::uint32_t> holding;
    const char* const base = col.text.data();
    const char* const end = base + col.text.size();
    for (const char* from = base; from < end;) {
        const void* found = memmem(from, static_cast<std::size_t>(end - from), needed.data(), needed.size());
        if (!found) break;
        const auto at = static_cast<std::uint32_t>(static_cast<const char*>(found) - base);
        // The last value starting at or before the bytes found (empty ones before it).
        const std::size_t k = static_cast<std::size_t>(
            std::upper_bound(col.starts.begin(), col.starts.end(), at) - col.starts.begin() - 1);
        const std::uint32_t slot = col.owners[k];
        const std::uint32_t length = col.length[slot] == OrderTextIndex::kNull ? 0 : col.length[slot];
        if (col.at[slot] == col.starts[k] && at + needed.size() <= col.starts[k] + length) {
            holding.push_back(slot);
            from = base + col.starts[k] + length;  // the rest of this value need not be searched
        } else {
            from = static_cast<const char*>(found) + 1;  // an old value, or across two
        }
    }
    return holding;
}

// Walks the index newest first over the orders a scanning filter takes: their
// count, and the rowids of those from `first` on, at most `most`, in `page`.
std::size_t ScanIndex(const OrderTextIndex& index, const Filter& f, std::size_t first, std::size_t most,
                      std::vector<long long>* page) {
    const OrderTextIndex::Column& col = index.columns[f.column];
    const std::uint8_t tabBit = f.tab == 1 ? 1 : f.tab == 4 ? 2 : f.tab == 2 ? 4 : 0;
    const detail::GbkLikePattern pattern(f.values[0]);
    const auto takes = [&](std::uint32_t row) {
        return !(index.tabs[row] & OrderTextIndex::kDead) && (!tabBit || (index.tabs[row] & tabBit)) &&
               col.length[row] != OrderTextIndex::kNull && pattern.Matches(col.value(row), col.utf8[row]);
    };
    const std::string_view needed = NeededBytes(f.values[0]);
    if (!needed.empty()) {
        // Only the orders holding the bytes are matched, then put in the list's order.
        std::vector<std::uint32_t> taken = SlotsHolding(col, needed);
        taken.erase(std::remove_if(taken.begin(), taken.end(), [&](std::uint32_t row) { return !takes(row); }),
                    taken.end());
        if (page && first < taken.size()) {
            const auto last = taken.begin() + static_cast<std::ptrdiff_t>(std::min(taken.size(), first + most));
            std::partial_sort(taken.begin(), last, taken.end(), NewerFirst{index});
            for (auto it = taken.begin() + static_cast<std::ptrdiff_t>(first); it != last; ++it)
                page->push_back(index.rowids[*it]);
        }
        return taken.size();
    }
    std::size_t count = 0;
    for (const std::uint32_t row : index.newestFirst) {
        if (!takes(row)) continue;
        if (page && count >= first && count < first + most) page->push_back(index.rowids[row]);
        ++count;
    }
    return count;
}

// The orders' change count (a one-row table that triggers on the orders table
// count up) and the rowids of the latest changes (`order_change_rows`, noted by
// triggers of their own), made when the file has orders and not both yet:
// other programs' writes count through the same triggers, and programs made
// before the rowids were kept go on reading the count alone. A file that cannot
// take them (read only, locked, inside a caller's transaction) is left as it
// is; its views are then made again after every change of the file.
void KeepOrderChangeCount(sqlite3* db) {
    if (!sqlite3_get_autocommit(db)) return;
    Result r;
    Run(db,
        "select (select count(*) from sqlite_master where type='table' and lower(name) in "
        "('orders','order_changes','order_change_rows')), (select count(*) from sqlite_master where "
        "type='trigger' and lower(tbl_name)='orders' and name in (?,?,?,?,?,?))",
        TriggerNames(), &r);
    // No orders, or the count, the rowids and their six triggers there already.
    if (r.rc != SQLITE_OK || r.rows.size() != 1 || r.rows[0][0] == "0" ||
        (r.rows[0][0] == "3" && r.rows[0][1] == "6"))
        return;
    if (Exec(db, "begin immediate") != SQLITE_OK) return;
    std::string sql =
        "create table if not exists order_changes(id integer primary key check(id = 1), n integer not null);"
        "insert or ignore into order_changes(id, n) values(1, 0);"
        "create table if not exists order_change_rows(rid integer primary key, n integer not null);"
        "create index if not exists order_change_rows_n on order_change_rows(n);";
    for (const char* when : {"insert", "update", "delete"})
        sql += std::string("create trigger if not exists order_changes_") + when + " after " + when +
               " on orders begin update order_changes set n = n + 1 where id = 1; end;";
    // Each rowid noted with the count (before or after this change's step,
    // whichever trigger runs first), older notes dropped. Deleted and inserted
    // again rather than replaced: a statement's own conflict clause (insert or
    // ignore into orders) would override one here.
    const auto note = [](const char* row) {
        return std::string("delete from order_change_rows where rid = ") + row +
               ".rowid; insert into order_change_rows(rid, n) select " + row +
               ".rowid, n from order_changes where id = 1;";
    };
    const std::string drop = "delete from order_change_rows where n < (select n from order_changes where id = 1) - " +
                             std::to_string(kKeptChanges) + ";";
    sql += "create trigger if not exists order_change_rows_insert after insert on orders begin " + note("new") +
           drop + " end;";
    sql += "create trigger if not exists order_change_rows_update after update on orders begin " + note("old") +
           note("new") + drop + " end;";
    sql += "create trigger if not exists order_change_rows_delete after delete on orders begin " + note("old") +
           drop + " end;";
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK ||
        Exec(db, "commit") != SQLITE_OK)
        (void)Exec(db, "rollback");
}

std::atomic<std::uint64_t> g_indexBuilds{0};

// Reads the orders into a new index (the searched texts too when `texts`),
// the kept counts moved over; false when the rows cannot be read.
bool KeepOrderRows(sqlite3* db, std::shared_ptr<OrderTextIndex>& kept, bool texts,
                   std::pair<long long, long long> state, const OrderStamp& stamp) {
    auto index = std::make_shared<OrderTextIndex>();
    ++g_indexBuilds;
    if (!BuildIndex(db, *index, texts)) return false;
    index->state = state;
    index->stamp = stamp;
    index->exact = stamp.valid() && ReadOrderStamp(db) == stamp;
    if (kept) {
        index->countsStamp = kept->countsStamp;
        index->countsState = kept->countsState;
        index->countsExact = kept->countsExact;
        index->counts = std::move(kept->counts);
    }
    kept = std::move(index);
    return true;
}

}  // namespace

std::uint64_t detail::OrderIndexBuilds() {
    return g_indexBuilds.load();
}

namespace {
struct KeptViews {
    std::mutex mutex;
    std::string path;
    std::uint64_t fileId = 0;
    std::shared_ptr<OrderTextIndex> views;
};
// Never destroyed: a store closed by a static object's destructor at exit
// may still hand its views over.
KeptViews& KeptAfterClose() {
    static KeptViews* const kept = new KeptViews;
    return *kept;
}
}  // namespace

void detail::KeepOrderViews(const std::string& path, std::uint64_t fileId, std::shared_ptr<OrderTextIndex> views) {
    if (!views) return;
    KeptViews& kept = KeptAfterClose();
    std::shared_ptr<OrderTextIndex> old;  // freed outside the lock
    const std::lock_guard<std::mutex> lock(kept.mutex);
    old = std::move(kept.views);
    kept.path = path;
    kept.fileId = fileId;
    kept.views = std::move(views);
    // The connection's own counters mean nothing to the next one: the stamp decides.
    kept.views->state = kept.views->countsState = {-2, -2};
    kept.views->once.reset();
}

std::shared_ptr<OrderTextIndex> detail::TakeOrderViews(const std::string& path, std::uint64_t fileId) {
    KeptViews& kept = KeptAfterClose();
    const std::lock_guard<std::mutex> lock(kept.mutex);
    if (!kept.views || kept.path != path || kept.fileId != fileId) return nullptr;
    return std::move(kept.views);
}

// The index as of the file's present state: kept, brought up to date by the
// orders that changed, or made afresh.
const OrderTextIndex* CClientDb::orderTextIndex() {
    if (!orderIndex_) orderIndex_ = detail::TakeOrderViews(path_, fileId_);
    const auto state = FileState(db_);
    if (orderIndex_) CarryOrderViews(db_, *orderIndex_, state);
    if (orderIndex_ && orderIndex_->texts && orderIndex_->state == state) return orderIndex_.get();
    // Made inside a transaction, an index may hold writes a rollback takes
    // back without moving the state: it serves this one view, and the kept
    // one stays for after the transaction.
    if (!sqlite3_get_autocommit(db_)) {
        auto once = std::make_unique<OrderTextIndex>();
        ++g_indexBuilds;
        if (!BuildIndex(db_, *once, true)) return nullptr;
        if (!orderIndex_) orderIndex_ = std::make_shared<OrderTextIndex>();
        orderIndex_->once = std::move(once);
        return orderIndex_->once.get();
    }
    KeepOrderChangeCount(db_);
    // Read before the rows: a change meanwhile moves the count past it.
    const OrderStamp stamp = ReadOrderStamp(db_);
    if (!KeepOrderRows(db_, orderIndex_, true, state, stamp)) return nullptr;
    return orderIndex_.get();
}

int CClientDb::QueryOrders(int mode, std::string_view filterName, std::string_view value,
                           std::string_view end, OrderListPage& rows, long offset, int tab) {
    if (!db_) return -2;
    const Filter f = BuildFilter(db_, mode, filterName, value, end, tab);
    std::string text =
        "select "
        "OrderNo,amount,OrderType,PayState,OrderSrc,PayWay,order_date,OutOrderNo,IndentState,BuyerName,"
        "BuyContactWay,Email,BargainMan,RecvMan,RecvManContactWay,RecvManAddr,Carriage,ServicePay,DeliverWay,"
        "InvoiceInfo,CheckState,PCAttachNote from orders where 1=1 ";
    Guard guard(*this, "QueryOrders");
    if (!guard) return -1;
    std::vector<Param> params;
    if (f.period) {
        // Only the small (rowid, order_date) pairs are sorted; the page's rows are read by rowid.
        text += " and rowid in (select rowid from (" + Matching(f, params) + " order by 2 desc limit ?,11))";
        params.emplace_back(offset);
        text += " order by order_date desc;";
    } else if (f.scan) {
        // A LIKE search reads every row whatever the plan: one pass gives the
        // page and the count together (walking the list index in date order
        // would also read the table row of every order it passes).
        const OrderTextIndex* index = orderTextIndex();
        if (!index) return CodeResult(db_, sqlite3_errcode(db_), "QueryOrders");
        std::vector<long long> page;
        const std::size_t count =
            ScanIndex(*index, f, offset > 0 ? static_cast<std::size_t>(offset) : 0, rows.size(), &page);
        text += " and rowid in (";
        for (std::size_t k = 0; k < page.size(); ++k) {
            text += k == 0 ? "?" : ",?";
            params.emplace_back(page[k]);
        }
        const auto state = FileState(db_);
        // Inside a transaction the count may hold writes a rollback takes back.
        if (sqlite3_get_autocommit(db_))
            orderCount_ = {CountKey(mode, filterName, value, end, tab), state.first, state.second,
                           static_cast<int>(count)};
        else
            orderCount_ = {};
        text += ")";
        text += " order by order_date desc;";
    } else {
        text += f.text;
        text += " order by order_date desc limit ?,11;";
        params.assign(f.values.begin(), f.values.end());
        params.emplace_back(offset);
    }
    Result r;
    if (Run(db_, text, params, &r) != SQLITE_OK) return CodeResult(db_, r.rc, "QueryOrders");
    for (auto& row : rows) row = OrderListRow{};
    for (std::size_t k = 0; k < r.rows.size() && k < rows.size(); ++k) {
        auto& in = r.rows[k];
        auto& t = rows[k].text;
        t[kListOrderNo] = in[0];
        t[kListAmount] = (!in[2].empty() && in[2][0] == 'R') ? "-" + in[1] : in[1];  // a void
        GetOrderSourceText(t[kListTypeText], in[2]);
        t[kListTypeCode] = in[2];
        GetPayStateText(t[kListPayStateText], t[kListPayWayText], in[2], in[3], in[5]);
        GetClientTypeText(t[kListSourceText], in[4]);
        for (std::size_t c = 0; c < 12; ++c) t[kListOrderDate + c] = in[6 + c];  // order_date .. ServicePay
        GetDeliverWayText(t[kListDeliverWayText], in[18]);
        t[kListInvoiceInfo] = in[19];
        GetAuditStateText(t[kListAuditStateText], in[20]);
        t[kListPCAttachNote] = in[21];
        for (std::size_t c : {std::size_t(0), std::size_t(1)})
            if (IsNullText(t[c])) t[c].clear();
        for (std::size_t c = 4; c <= 21; ++c)
            if (IsNullText(t[c])) t[c].clear();
    }
    return 0;
}

int CClientDb::CountOrders(int mode, std::string_view filterName, std::string_view value,
                           std::string_view end, int tab) {
    if (!db_) return 0;
    const Filter f = BuildFilter(db_, mode, filterName, value, end, tab);
    if (f.scan) {
        const auto state = FileState(db_);
        if (orderCount_.key == CountKey(mode, filterName, value, end, tab) &&
            orderCount_.dataVersion == state.first && orderCount_.changes == state.second)
            return orderCount_.count;
        Guard guard(*this, "CountOrders");
        if (!guard) return 0;
        const OrderTextIndex* index = orderTextIndex();
        if (!index) return CodeResult(db_, sqlite3_errcode(db_), "CountOrders"), 0;
        return static_cast<int>(ScanIndex(*index, f, 0, 0, nullptr));
    }
    const std::string key = CountKey(mode, filterName, value, end, tab);
    Guard guard(*this, "CountOrders");
    if (!guard) return 0;
    if (!orderIndex_) orderIndex_ = detail::TakeOrderViews(path_, fileId_);
    const auto state = FileState(db_);
    if (orderIndex_) CarryOrderViews(db_, *orderIndex_, state);
    if (orderIndex_ && orderIndex_->countsState == state) {
        const auto kept = orderIndex_->counts.find(key);
        if (kept != orderIndex_->counts.end()) return kept->second.count;
    }
    std::vector<Param> params;
    const std::string text = f.period ? "select count(*) from (" + Matching(f, params) + ")"
                                      : "select count(*) from orders where 1=1 " + f.text;
    if (!f.period) params.assign(f.values.begin(), f.values.end());
    const bool fresh = !orderIndex_ || orderIndex_->countsState != state;
    if (fresh) KeepOrderChangeCount(db_);
    const OrderStamp stamp = ReadOrderStamp(db_);
    Result r;
    Run(db_, text, params, &r);
    if (CodeResult(db_, r.rc, "CountOrders") != SQLITE_OK || r.rows.empty()) return 0;
    const int count = static_cast<int>(detail::ReadDecimal(r.rows.back()[0]));
    // Inside a transaction the count may hold writes a rollback takes back.
    if (!sqlite3_get_autocommit(db_)) return count;
    // Kept under the state read before counting: a change meanwhile moved the
    // state on, so this count is never served for it.
    if (!orderIndex_) orderIndex_ = std::make_shared<OrderTextIndex>();
    OrderTextIndex* kept = orderIndex_.get();
    // Counts the orders' change made stale: from now on kept beside the rows.
    const bool changed = fresh && kept->countsStamp.valid() && kept->countsStamp != stamp;
    if (fresh) {
        kept->counts.clear();
        kept->countsState = state;
        kept->countsStamp = stamp;
        kept->countsExact = stamp.valid();
    }
    // Counted while an order changed: the count holds it, the stamp does not.
    if (stamp != kept->countsStamp || ReadOrderStamp(db_) != stamp) kept->countsExact = false;
    kept->counts[key] = {count, mode, tab, std::string(filterName), std::string(value), std::string(end)};
    // The orders' compared values beside the counts, read once, let a change
    // of some orders move the counts without counting again. Read at the
    // first change the counts see, not before: a list shown once and closed
    // does without.
    if (changed && kept->countsExact && stamp.rows && !(kept->exact && kept->stamp == stamp))
        KeepOrderRows(db_, orderIndex_, kept->texts, state, stamp);
    return count;
}

void CClientDb::GetOrderSummary(std::string_view OrderNo) {
    if (!db_) return;
    Guard guard(*this, "GetOrderSummary");
    if (!guard) return;
    Result r;
    Run(db_,
        "select "
        "OrderNo,amount,OrderType,PayWay,order_date,trans_date,CheckState,PayState,BuyerName,BuyContactWay,"
        "E_mail,TransAdd,OrderCal from orders where OrderNo=?",
        {OrderNo}, &r);
    if (CodeResult(db_, r.rc, "GetOrderSummary") != SQLITE_OK || r.rows.empty()) return;
    auto& in = r.rows.back();
    OrderSummary& s = summary_;
    s = {in[0], in[1], in[2], in[3], in[4], in[5], in[6], in[7], in[8], in[9], in[10], in[11], in[12]};

    // The summary has its own words for some types (P, M), unlike the list.
    static const std::pair<const char*, const char*> kTypes[] = {
        {"E", "信用卡还款"}, {"B", "摊易收收银"},     {"K", "对外付款"}, {"N", "柜台收银"},
        {"R", "消费撤销"},   {"P", "电话接单"},       {"F", "资金归集"}, {"X", "商户储值卡制卡申请"},
        {"H", "网上订单"},   {"M", "电影票售卖"},     {"Z", "手机充值"}, {"A", "自助广告"},
        {"O", "积分消费"},   {"D", "商户储值卡充值"}, {"J", "机票预订"}, {"Q", "账单付款"},
        {"W", "网关付款"},   {"Y", "速清账"},         {"G", "集金匣"},   {"C", "备货星"},
        {"U", "充值"},       {"1", "备货星"}};
    for (const auto& [code, text] : kTypes)
        if (s.OrderType == code) {
            s.OrderType = text;
            break;
        }
    static const char* const kAudit[] = {"未审核", "审核通过", "审核未通过", "无效订单", "删除订单"};
    if (s.CheckState.size() == 1 && s.CheckState[0] >= '0' && s.CheckState[0] <= '4')
        s.CheckState = kAudit[s.CheckState[0] - '0'];
    if (s.PayState == "1") {
        s.PayState = "未付款";
        s.PayWay.clear();
        s.TransAdd.clear();
    } else if (s.PayState == "4" || s.PayState == "5") {
        s.PayState = s.PayState == "4" ? "已付款" : "已冲正";
        static const char* const kWays[] = {"现金",     "银行卡",     "商户储值卡", "微信收银",
                                            "微信刷卡", "支付宝收银", "支付宝付款"};
        if (s.PayWay.size() == 1 && s.PayWay[0] >= '1' && s.PayWay[0] <= '7')
            s.PayWay = kWays[s.PayWay[0] - '1'];
    }
}

void CClientDb::GetOrderDelivery(std::string_view OrderNo) {
    if (!db_) return;
    Guard guard(*this, "GetOrderDelivery");
    if (!guard) return;
    Result r;
    Run(db_,
        "select RecvMan,Telephone,RecvManAddr,ServicePay,Carriage,InvoiceInfo,DeliverWay,Remarks from orders "
        "where "
        "OrderNo=?",
        {OrderNo}, &r);
    if (CodeResult(db_, r.rc, "GetOrderDelivery") != SQLITE_OK || r.rows.empty()) return;
    auto& in = r.rows.back();
    delivery_ = {in[0], in[1], in[2], in[3], in[4], in[5], in[6], std::string(), in[7], std::string()};
}

void CClientDb::GetOrderWithGoods(std::string_view OrderNo, OrderWithGoods& order, int& count) {
    if (!db_) return;  // nothing to read from a closed store
    Guard guard(*this, "GetOrderWithGoods");
    if (!guard) return;
    Result r;
    Run(db_, "select OrderSrc,OrderType,GoodsKinds,amount,MarketPrice,TotalNum from orders where OrderNo=?",
        {OrderNo}, &r);
    CodeResult(db_, r.rc, "GetOrderWithGoods");
    for (const auto& in : r.rows) {
        CopyCut(order.OrderSrc, in[0]);
        CopyCut(order.OrderType, in[1]);
        CopyCut(order.GoodsKinds, in[2]);
        CopyCut(order.amount, in[3]);
        CopyCut(order.MarketPrice, in[4]);
        CopyCut(order.TotalNum, in[5]);
    }
    Result g;
    Run(db_,
        "select GoodsName,MarketPrice,num,Subtotal,PrePrice,MemberPrice,Remark,GoodsID from ordergoods where "
        "OrderNo=?",
        {OrderNo}, &g);
    if (CodeResult(db_, g.rc, "GetOrderWithGoods") != SQLITE_OK) return;
    std::vector<OrderGoodsLine> lines(g.rows.size());
    for (std::size_t k = 0; k < g.rows.size(); ++k) {
        auto& in = g.rows[k];
        Utf8ToAnsi(in[0]);
        CopyCut(lines[k].GoodsName, in[0]);
        CopyCut(lines[k].MarketPrice, in[1]);
        CopyCut(lines[k].num, in[2]);
        CopyCut(lines[k].Subtotal, in[3]);
        CopyCut(lines[k].PrePrice, in[4]);
        CopyCut(lines[k].MemberPrice, in[5]);
        CopyCut(lines[k].Remark, in[6]);
        CopyCut(lines[k].GoodsID, in[7]);
    }
    order.lines = std::move(lines);
    count = static_cast<int>(order.lines.size());
}

void CClientDb::LoadOrderWithGoods(std::string_view OrderNo, OrderWithGoods& order, int& count) {
    if (!db_) return;
    GetOrderWithGoods(OrderNo, order, count);
}

void CClientDb::LoadOrderForReceipt(std::string_view OrderNo, std::string& Flag) {
    if (!db_) return;
    lines_.clear();
    Guard guard(*this, "LoadOrderForReceipt");
    if (!guard) return;
    Result r;
    Run(db_,
        "select "
        "b.ID,b.GoodsID,b.GoodsName,b.num,b.MarketPrice,b.MemberPrice,b.PrePrice,b.Discount,b.Subtotal,"
        "a.TotalNum from orders a,ordergoods b where a.OrderNo=?and a.OrderNo=b.OrderNo order by ID "
        "asc,GoodsID asc",
        {OrderNo}, &r);
    CodeResult(db_, r.rc, "LoadOrderForReceipt");
    for (auto& in : r.rows) {
        Utf8ToAnsi(in[2]);
        OrderLineRecord& l = lineRow_;
        l = {in[0], in[1], in[2], in[3], in[4], in[5], in[6], in[7], in[8], in[9]};
        for (std::string* s : {&l.ID, &l.GoodsID, &l.GoodsName, &l.num, &l.MarketPrice, &l.MemberPrice,
                               &l.PrePrice, &l.Subtotal})
            if (HasNull(*s)) s->clear();
        l.Discount = detail::Trim(l.Discount);
        if (HasNull(l.Discount) || l.Discount.empty() || l.Discount.find("100") != std::string::npos)
            l.Discount = "100%";
        lines_.push_back(l);
    }
    Result t;
    Run(db_, "select amount,TotalNum,SaveCash,AllDiscount,Flag from orders where OrderNo=?", {OrderNo}, &t);
    if (CodeResult(db_, t.rc, "LoadOrderForReceipt") != SQLITE_OK || t.rows.empty()) return;
    for (auto& in : t.rows) {
        totals_ = {in[0], in[1], in[2], in[3]};
        Flag = in[4];
    }
    ReceiptTotals& s = totals_;
    if (HasNull(s.amount)) s.amount.clear();
    if (HasNull(s.TotalNum)) s.TotalNum.clear();
    if (HasNull(s.SaveCash) || s.SaveCash.empty()) s.SaveCash = "0";
    if (HasNull(s.AllDiscount) || s.AllDiscount.empty() ||
        s.AllDiscount.find("100.0%") != std::string::npos ||
        s.AllDiscount.find("100.00%") != std::string::npos)
        s.AllDiscount = "100%";
    if (s.AllDiscount.find('%') == std::string::npos) s.AllDiscount += '%';
}

}  // namespace clientdb
