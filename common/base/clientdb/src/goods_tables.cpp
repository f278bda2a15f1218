// Cart, order lines, goods catalogue, booths, server time, serial number,
// pay-way counters and the local-data reset.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "clientdb/client_db.h"
#include "platform/boot_id.h"
#include "store_guard.h"

namespace clientdb {

using detail::CodeResult;
using detail::Param;
using detail::Result;
using detail::Run;

namespace {

// Taken by value, so that callers can move a row's cell in and have it converted in place.
std::string FromUtf8(std::string text) {
    Utf8ToAnsi(text);
    return text;
}

}  // namespace

int CClientDb::ClearTempGoods() {
    return GuardedStatement("ClearTempGoods", "delete from ordergoodst;", {});
}

// Values bind by position and must keep the column order. The name and the fixed state text are
// converted to UTF-8, the other texts go in as given. Param only borrows its text, so the
// converted strings live in locals until the statement has run.
int CClientDb::InsertTempGoods(const TempGoodsLine& g) {
    const std::string name = AnsiToUtf8(g.GoodsName);
    const std::string sold = AnsiToUtf8("已售");
    return GuardedStatement(
        "InsertTempGoods",
        "insert into ordergoodst(OrderNo,ID,CYMerchNo,KindsNo,GoodsID,GoodsName,Discount,MarketPrice,"
        "MemberPrice,PrePrice,VipPrice,CostPrice,FreightFee,Subtotal,StoreNum,StoreWarn,BarCode,num,"
        "State)  values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?);",
        {g.OrderNo, g.ID, g.CYMerchNo, g.KindsNo, g.GoodsID, name, g.Discount, g.MarketPrice, g.MemberPrice,
         g.PrePrice, g.VipPrice, g.CostPrice, g.FreightFee, g.Subtotal, g.StoreNum, g.StoreWarn, g.BarCode,
         g.num, sold});
}

// There is no where clause: every line in the cart takes the number.
int CClientDb::SetTempGoodsOrderNo(std::string_view OrderNo) {
    return GuardedStatement("SetTempGoodsOrderNo", "update ordergoodst set OrderNo=?;", {OrderNo});
}

// The star copy relies on both tables having the same columns in the same order. The cart keeps
// its lines; emptying it is a separate call to ClearTempGoods.
int CClientDb::MoveTempGoods() {
    return GuardedStatement("MoveTempGoods", "insert into ordergoods select * from ordergoodst;", {});
}

// Does the copy of MoveTempGoods with OrderNo put in place of the cart's own number, which stays
// unchanged in the cart. Columns are named on both sides, so this copy does not depend on their
// order in the tables.
int CClientDb::MoveTempGoodsAs(std::string_view OrderNo) {
    return GuardedStatement("MoveTempGoods",
                            "insert into ordergoods(OrderNo,ID,CYMerchNo,KindsNo,GoodsID,GoodsName,Discount,"
                            "MarketPrice,MemberPrice,PrePrice,VipPrice,CostPrice,FreightFee,Subtotal,StoreNum,"
                            "StoreWarn,BarCode,num,State,Remark) select ?,ID,CYMerchNo,KindsNo,GoodsID,GoodsName,"
                            "Discount,MarketPrice,MemberPrice,PrePrice,VipPrice,CostPrice,FreightFee,Subtotal,"
                            "StoreNum,StoreWarn,BarCode,num,State,Remark from ordergoodst;",
                            {OrderNo});
}

int CClientDb::RenumberOrderGoods(std::string_view OrderNo, std::string_view newOrderNo) {
    // The new number binds first, because set comes before where in the statement; swapping the
    // two would rename in the other direction.
    return GuardedStatement("RenumberOrderGoods", "update ordergoods set OrderNo=?where OrderNo = ?;",
                            {newOrderNo, OrderNo});
}

// Returns the number of lines loaded. Zero stands for no match as well as for a failure, and the
// two differ in effect: a pattern without matches commits an empty cart.
int CClientDb::LoadTempGoodsFromOrder(std::string_view pattern) {
    if (!db_) return 0;
    Guard guard(*this, "LoadTempGoodsFromOrder");
    if (!guard) return 0;
    // The cart is refilled as a whole or kept as it was.
    detail::Transaction tx(db_);
    int rc = tx.begun();
    // The old lines go first, inside the transaction, so that the cart ends up with the matched
    // lines and nothing else. Each later step runs only if the one before it succeeded.
    if (rc == SQLITE_OK) rc = Run(db_, "delete from ordergoodst;", {});
    if (rc == SQLITE_OK)
        rc = Run(db_, "insert into ordergoodst select * from ordergoods where OrderNo like ?;", {pattern});
    if (rc == SQLITE_OK) rc = tx.commit();
    if (rc != SQLITE_OK) {
        detail::LogFailure(db_, "LoadTempGoodsFromOrder", rc);
        return 0;
    }
    Result r;
    // Counted after the commit but still under the guard.
    Run(db_, "select count(*) from ordergoodst where OrderNo like ?;", {pattern}, &r);
    if (CodeResult(db_, r.rc, "LoadTempGoodsFromOrder") != SQLITE_OK || r.rows.empty()) return 0;
    return static_cast<int>(detail::ReadDecimal(r.rows.back()[0]));
}

// Writes an order line directly, without the cart. Columns not named here, such as Discount and
// State, take the table's defaults.
int CClientDb::InsertOrderGoods(const OrderGoodsInsert& g) {
    const std::string name = AnsiToUtf8(g.GoodsName);
    return GuardedStatement(
        "InsertOrderGoods",
        "insert into ordergoods(OrderNo,ID,CYMerchNo,GoodsID,GoodsName,MarketPrice,MemberPrice,"
        "PrePrice,num,Subtotal,Remark)  values(?,?,?,?,?,?,?,?,?,?,?);",
        {g.OrderNo, g.ID, g.CYMerchNo, g.GoodsID, name, g.MarketPrice, g.MemberPrice, g.PrePrice, g.num,
         g.Subtotal, g.Remark});
}

int CClientDb::DeleteOrderGoods(std::string_view OrderNo) {
    return GuardedStatement("DeleteOrderGoods", "delete from ordergoods where OrderNo=?;", {OrderNo});
}

// Builds two lines per item: the name, then quantity, price and subtotal. Without a connection it
// returns -2, without the guard -1. `out` is replaced only when the query succeeds, and becomes
// empty when the order has no lines.
int CClientDb::GetOrderGoodsText(std::string_view OrderNo, std::string& out) {
    if (!db_) return -2;
    Guard guard(*this, "GetOrderGoodsText");
    if (!guard) return -1;
    Result r;
    Run(db_, "select GoodsName,num,PrePrice,Subtotal from ordergoods where OrderNo=?;", {OrderNo}, &r);
    if (r.rc == SQLITE_OK) {
        std::string block;
        for (auto& row : r.rows) {
            block.append(FromUtf8(std::move(row[0]))).append("\n");
            // Each field is padded to at least 10 characters, so it needs no more than its own
            // length plus 10. Three fields, two spaces and the terminator therefore add at most 33
            // to the texts, which the 40 covers.
            std::string line(row[1].size() + row[2].size() + row[3].size() + 40, '\0');
            const int n = std::snprintf(line.data(), line.size(), "%10s %10s %10s", row[1].c_str(),
                                        row[2].c_str(), row[3].c_str());
            // snprintf returns the length without the terminator, so this cuts off the unused tail
            // and the null byte.
            line.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
            block.append(line).append("\n");
        }
        out = std::move(block);
    }
    return CodeResult(db_, r.rc, "GetOrderGoodsText");
}

// `index` counts from 0 in the order of ID, then GoodsID; "limit ?,1" takes it as the offset. An
// index past the last line gives blank texts with the same return value as a hit, so callers tell
// the end by the texts.
int CClientDb::GetOrderLineAt(std::string_view pattern, int index, OrderLineTexts& out) {
    out = OrderLineTexts{};
    if (!db_) return -2;
    Guard guard(*this, "GetOrderLineAt");
    if (!guard) return -1;
    Result r;
    Run(db_,
        "select ID,GoodsID,GoodsName,num,MarketPrice,MemberPrice,PrePrice,Discount,Subtotal   from "
        "ordergoods where "
        "OrderNo like ? order by ID asc,GoodsID asc limit ?,1;",
        {pattern, index}, &r);
    if (r.rc == SQLITE_OK && !r.rows.empty()) {
        auto& row = r.rows[0];
        // Filled by position: the selected columns must stay in the order of the fields of
        // OrderLineTexts.
        out = {std::move(row[0]), std::move(row[1]), FromUtf8(std::move(row[2])),
               std::move(row[3]), std::move(row[4]), std::move(row[5]),
               std::move(row[6]), std::move(row[7]), std::move(row[8])};
    }
    return CodeResult(db_, r.rc, "GetOrderLineAt");
}

// GoodsID is stored as UTF-8 here along with the name, so a lookup by GoodsID has to convert its
// key the same way, as LowerGoodsStock does.
int CClientDb::InsertGoods(const GoodsRecord& g) {
    const std::string id = AnsiToUtf8(g.GoodsID), name = AnsiToUtf8(g.GoodsName);
    return GuardedStatement(
        "InsertGoods",
        "insert into goodsdata (ID,CYMerchNo,KindsNo,KindsName,GoodsID,GoodsName,Discount,"
        "MarketPrice,MemberPrice,PrePrice,VipPrice,CostPrice,FreightFee,Subtotal,StoreStauts,"
        "StoreNum,StoreWarn,ShelfFlag,BarCode,GoodsIntro,PhotoPath,PhotoName1,PhotoIntro1)  "
        "values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?);",
        {g.ID,         g.CYMerchNo,   g.KindsNo,     g.KindsName,  id,           name,
         g.Discount,   g.MarketPrice, g.MemberPrice, g.PrePrice,   g.VipPrice,   g.CostPrice,
         g.FreightFee, g.Subtotal,    g.StoreStauts, g.StoreNum,   g.StoreWarn,  g.ShelfFlag,
         g.BarCode,    g.GoodsIntro,  g.PhotoPath,   g.PhotoName1, g.PhotoIntro1});
}

int CClientDb::DeleteGoods(std::string_view GoodsID) {
    return GuardedStatement("DeleteGoods", "delete from goodsdata where GoodsID=?;", {GoodsID});
}

int CClientDb::LowerGoodsStock(std::string_view GoodsID, long quantity) {
    const std::string id = AnsiToUtf8(GoodsID);
    // The subtraction happens inside the statement, so no stock figure read earlier can overwrite
    // another writer's change. Rows whose ID is not '1' are left alone.
    return GuardedStatement("LowerGoodsStock",
                            "update goodsdata set StoreNum=StoreNum-? where GoodsID=? and ID='1';", {quantity, id});
}

int CClientDb::ClearGoods() {
    return GuardedStatement("ClearGoods", "delete from goodsdata;", {});
}

void CClientDb::GetGoodsIds(std::string& out) {
    out.clear();
    if (!db_) return;
    Guard guard(*this, "GetGoodsIds");
    if (!guard) return;
    detail::JoinedColumn(db_, "select GoodsID from goodsdata;", {}, out, "GetGoodsIds");
}

// Both texts stay as the caller passed them when there is no connection, no guard, a failed query
// or no row with ID '0'. The searches below read rows with ID '1' instead.
void CClientDb::GetFirstGoods(std::string& GoodsID, std::string& GoodsName) {
    if (!db_) return;
    Guard guard(*this, "GetFirstGoods");
    if (!guard) return;
    Result r;
    Run(db_, "select GoodsID,GoodsName from goodsdata where ID = '0' limit 1 ;", {}, &r);
    if (CodeResult(db_, r.rc, "GetFirstGoods") != SQLITE_OK || r.rows.empty()) return;
    GoodsID = FromUtf8(std::move(r.rows[0][0]));
    GoodsName = FromUtf8(std::move(r.rows[0][1]));
}

namespace {

// FillSearchRow reads these by position, 0 to 14. A column added or moved here needs the same
// change there.
constexpr const char* kSearchColumns =
    "ID,GoodsID,GoodsName,StoreNum,MarketPrice,MemberPrice,PrePrice,Discount,Subtotal,KindsName,BarCode,"
    "VipPrice,CostPrice,FreightFee,StoreWarn";

void FillSearchRow(detail::Row& in, GoodsSearchRow& row) {
    auto& t = row.text;
    char price[64];
    // MarketPrice is stored in hundredths and is the one price reformatted: "1250" becomes
    // "12.50". The other amounts are passed on as stored.
    std::snprintf(price, sizeof price, "%.2f", std::strtod(in[4].c_str(), nullptr) / 100);
    deps::DebugOutLine(in[3]);
    // The order of the cells is the contract with the reader of GoodsSearchRow. The "1" and the
    // state text are constants set between the stored columns.
    t = {in[0], FromUtf8(in[1]), FromUtf8(in[2]), in[3],  "1",    price,  in[5],  in[6], in[7],
         in[8], in[9],           in[10],          "待售", in[11], in[12], in[13], in[14]};
}

// ASCII letters in upper case, as the store's LIKE compares them.
std::string FoldAscii(std::string text) {
    // Works on UTF-8 as it stands, because the bytes of a multi-byte character are all 0x80 or
    // above and fall outside a to z.
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return text;
}

// What changes when any connection writes the file (or its journal).
std::string FileStamp(sqlite3* db) {
    const char* name = sqlite3_db_filename(db, "main");
    std::string stamp;
    for (const std::string& path : {std::string(name ? name : ""), std::string(name ? name : "") + "-wal"}) {
        std::error_code ec;
        const auto size = std::filesystem::file_size(path, ec);
        // A missing file adds nothing to the stamp, which is normal for "-wal" when the database
        // is not in the logged mode.
        if (ec) continue;
        const auto time = std::filesystem::last_write_time(path, ec);
        stamp += std::to_string(size) + ":" + std::to_string(time.time_since_epoch().count()) + ";";
    }
    // The header's change counter moves with every commit, also within one tick of the file times;
    // in the logged mode the log index's header does (its change count, last frame and checksums).
    const auto readBytes = [&stamp](const std::string& path, std::streamoff at, std::size_t n) {
        // The buffer bounds n at 48. A short read adds nothing, and the dot after each value keeps
        // 1,12 apart from 11,2.
        char bytes[48] = {};
        std::ifstream file(path, std::ios::binary);
        if (file.seekg(at) && file.read(bytes, static_cast<std::streamsize>(n)))
            for (std::size_t i = 0; i < n; ++i) stamp += std::to_string(static_cast<unsigned char>(bytes[i])) + ".";
    };
    readBytes(name ? name : "", 24, 4);
    readBytes(std::string(name ? name : "") + "-shm", 0, 48);
    return stamp;
}

}  // namespace

// Lets SQLite do the matching on every call. The rows are blanked first, so slots beyond the
// matches, and all of them after a failure, are empty. The statement names backslash as the
// escape, which the pattern from LiteralWild has to agree with.
int CClientDb::SearchGoods(std::string_view text, GoodsSearchPage& rows) {
    for (auto& row : rows) row = GoodsSearchRow{};
    if (!db_) return -2;
    const std::string pattern = detail::LiteralWild(AnsiToUtf8(text));
    Guard guard(*this, "SearchGoods");
    if (!guard) return -1;
    Result r;
    Run(db_,
        std::string("select ") + kSearchColumns +
            "  from goodsdata where id='1' and (GoodsID like ? escape '\\' or "
            "GoodsName like ? escape '\\') order by GoodsID asc limit 10;",
        {pattern, pattern}, &r);
    if (r.rc == SQLITE_OK)
        for (std::size_t k = 0; k < r.rows.size() && k < rows.size(); ++k) FillSearchRow(r.rows[k], rows[k]);
    return CodeResult(db_, r.rc, "SearchGoods");
}

// Gives the result of the other SearchGoods from folded copies of the ids and names that the
// caller keeps in `index`. The copies are read again only when the file's stamp has changed; the
// matching rows themselves are fetched on every call.
int CClientDb::SearchGoods(std::string_view text, GoodsSearchPage& rows, GoodsSearchIndex& index) {
    for (auto& row : rows) row = GoodsSearchRow{};
    if (!db_) return -2;
    Guard guard(*this, "SearchGoods");
    if (!guard) return -1;
    // Taken before the read: if a write slips in between, the index carries the older stamp and is
    // rebuilt next time, instead of passing for current.
    const std::string stamp = FileStamp(db_);
    // An empty stamp proves nothing about the file, so it forces a rebuild.
    if (stamp.empty() || stamp != index.stamp) {
        Result all;
        Run(db_, "select rowid,GoodsID,GoodsName from goodsdata where id='1' order by GoodsID asc, rowid asc;", {},
            &all);
        if (all.rc != SQLITE_OK) {
            // Dropping the stamp together with the entries makes the next call read everything
            // again.
            index = GoodsSearchIndex{};
            return CodeResult(db_, all.rc, "SearchGoods");
        }
        index.entries.clear();
        index.entries.reserve(all.rows.size());
        for (auto& row : all.rows)
            index.entries.push_back({std::atoll(row[0].c_str()), FoldAscii(std::move(row[1])), FoldAscii(std::move(row[2]))});
        index.stamp = stamp;
    }
    // Folded like the entries, so that plain byte searches ignore ASCII case. The find is literal,
    // so '%' and '_' need no escape. An empty text is found in every entry and yields the first
    // rows by GoodsID.
    const std::string needle = FoldAscii(AnsiToUtf8(text));
    std::size_t found = 0;
    for (const auto& e : index.entries) {
        // The entries are sorted by GoodsID, so stopping at a full page keeps the lowest ids, as
        // the limit does in the other search.
        if (found == rows.size()) break;
        if (e.id.find(needle) == std::string::npos && e.name.find(needle) == std::string::npos) continue;
        Result r;
        Run(db_, std::string("select ") + kSearchColumns + " from goodsdata where rowid=?;", {e.rowid}, &r);
        if (r.rc != SQLITE_OK) return CodeResult(db_, r.rc, "SearchGoods");
        // `found` moves on only for a row that was read, so a row deleted in the meantime leaves
        // no gap in the page.
        if (!r.rows.empty()) FillSearchRow(r.rows[0], rows[found++]);
    }
    return 0;
}

// Zero means an empty table or a failure; callers cannot tell them apart.
int CClientDb::CountGoods() {
    if (!db_) return 0;
    Guard guard(*this, "CountGoods");
    if (!guard) return 0;
    Result r;
    Run(db_, "select count(*) from goodsdata ", {}, &r);
    if (CodeResult(db_, r.rc, "CountGoods") != SQLITE_OK || r.rows.empty()) return 0;
    return static_cast<int>(detail::ReadDecimal(r.rows.back()[0]));
}

int CClientDb::ClearBooths() {
    return GuardedStatement("ClearBooths", "delete from booth;", {});
}

int CClientDb::InsertBooth(std::string_view boothID, std::string_view boothName, std::string_view boothbID) {
    const std::string name = AnsiToUtf8(boothName), bid = AnsiToUtf8(boothbID);
    return GuardedStatement("InsertBooth", "insert into booth(boothID,boothName,boothbID) values(?,?,?)",
                            {boothID, name, bid});
}

// Without `search` all booths are listed; with it, those whose boothbID or boothName matches. The
// query sets no order. The list is emptied first, so it is also empty after a failure.
int CClientDb::GetBooths(std::vector<BoothRow>& list, const std::optional<std::string>& search) {
    list.clear();
    if (!db_) return -2;
    Guard guard(*this, "GetBooths");
    if (!guard) return -1;
    Result r;
    if (search) {
        const std::string pattern = detail::Wild(AnsiToUtf8(*search));
        Run(db_, "select boothID,boothbID,boothName from booth where boothbID like ? or boothName like ?",
            {pattern, pattern}, &r);
    } else {
        Run(db_, "select boothID,boothbID,boothName from booth;", {}, &r);
    }
    if (r.rc == SQLITE_OK)
        for (auto& row : r.rows)
            // Both texts were stored as UTF-8: the booth number comes back in GBK too.
            list.push_back({std::move(row[0]), FromUtf8(std::move(row[1])), FromUtf8(std::move(row[2]))});
    return CodeResult(db_, r.rc, "GetBooths");
}

void CClientDb::GetHtime(std::string& out) {
    out.clear();
    if (!db_) return;
    Guard guard(*this, "GetHtime");
    if (!guard) return;
    detail::LastValue(db_, "select htime from htime;", {}, out, "GetHtime");
}

// Changes the existing row and adds none, so the table must already hold one for the value to be
// kept.
int CClientDb::SetHtime(std::string_view htime) {
    return GuardedStatement("SetHtime", "update htime set htime=?;", {htime});
}

namespace {

// Serial numbers are made durable a run at a time (see NextSerialNo).
constexpr int kSerialRun = 100;

// Numbers run from 1 to 999999 and then start again at 1; zero is not produced by the wrap.
long SerialAfter(long n) {
    return n == 999999 ? 1 : n + 1;
}

// Whether `n` lies in the run that ends before `end`.
bool InSerialRun(long n, long end) {
    // Walks forward instead of comparing, so that a run across the wrap works: from 999999 the end
    // 50 is reached in 50 steps. With the end at 101, the numbers 1 to 100 are inside and 101
    // itself is not.
    for (int i = 0; i < kSerialRun; ++i)
        if ((n = SerialAfter(n)) == end) return true;
    return false;
}

}  // namespace

int CClientDb::NextSerialNo(std::string& out) {
    if (!db_) return -2;
    Guard guard(*this, "NextSerialNo");
    if (!guard) return -1;
    // A number must never be handed out twice, and a sync per number costs the
    // sign-in its largest share. The store keeps the end of a run of numbers
    // made durable at once, with the boot it was made in; the numbers within
    // the run commit without a sync. A power cut may undo those commits, but
    // the machine then starts again: in a new boot the next number is the
    // run's end, past every number the lost commits handed out.
    const std::string boot = platform::BootId();
    // What one look at the stored number found: the number to hand out and whether it may be
    // committed without a sync.
    struct Step {
        int rc = SQLITE_OK;
        // Returned as it is, unless the number jumped, so any padding in the stored text survives.
        std::string text;    // as stored
        long n = 0;          // the number handed out
        bool inRun = false;  // within a run of this boot: no new run
        bool jumped = false;
    };
    const auto read = [&](bool inTransaction) {
        Step st;
        Result r;
        if ((st.rc = Run(db_, "select SerialNo from serialno;", {}, &r)) != SQLITE_OK) return st;
        for (const auto& row : r.rows) st.text = row[0];
        st.n = detail::ReadDecimal(st.text);
        // Without a boot id a restart cannot be noticed, so no run is used and inRun stays false:
        // such numbers are committed durably one by one.
        if (boot.empty()) return st;
        Result run;
        // The look before the transaction must not write, so it does not create the table. If the
        // table is missing, the query fails, inRun stays false and the durable way is taken.
        if (inTransaction)
            st.rc = detail::Exec(db_, "create table if not exists serialrun(Upto char(10),Boot char(40));");
        if (st.rc == SQLITE_OK) st.rc = Run(db_, "select Upto,Boot from serialrun;", {}, &run);
        if (st.rc != SQLITE_OK || run.rows.empty() || run.rows[0].size() != 2) return st;
        const long end = detail::ReadDecimal(run.rows[0][0]);
        // The stored number has reached the run's end or lies elsewhere: it is handed out as it
        // is, and the caller below starts a new run from it.
        if (!InSerialRun(st.n, end)) return st;
        st.inRun = run.rows[0][1] == boot;
        // Example: the run ends at 101 and 37 is stored when the boot differs. Numbers up to 100
        // may already be out, so 101 is handed out, 102 is stored and a new run ending at 201
        // begins.
        if (!st.inRun) st.jumped = true, st.n = end;
        return st;
    };
    // The sync is chosen before the transaction (a run is durable whatever
    // the connection's setting); inside a caller's transaction its commit decides.
    const bool alone = sqlite3_get_autocommit(db_) != 0;
    // This early look is only a forecast for choosing the sync; the read inside the transaction
    // decides.
    bool relaxed = alone && read(false).inRun;
    for (;;) {
        const CommitSync mode = relaxed ? CommitSync::Relaxed : CommitSync::Durable;
        // Inside a caller's transaction the setting is left alone, and it is also left when the
        // connection already has the wanted mode.
        const bool apply = alone && mode != sync_;
        if (apply) ApplyCommitSync(mode);
        int rc;
        bool again = false;
        {
            // Read and advance in one transaction: two callers never get the same number.
            detail::Transaction tx(db_);
            rc = tx.begun();
            Step st;
            if (rc == SQLITE_OK) rc = (st = read(true)).rc;
            // Another process began a run meanwhile: again, durably (the
            // setting cannot change inside the transaction).
            again = rc == SQLITE_OK && relaxed && !st.inRun;
            if (rc == SQLITE_OK && !again) {
                // Set before the commit, so `out` counts only if the call returns success.
                out = st.jumped ? std::to_string(st.n) : st.text;
                rc = Run(db_, "update serialno set SerialNo=?;", {std::to_string(SerialAfter(st.n))});
            }
            if (rc == SQLITE_OK && !again && !boot.empty() && !st.inRun) {
                // Counted from the number being handed out: 101 gives the end 201, which covers
                // 101 to 200.
                long end = st.n;
                for (int i = 0; i < kSerialRun; ++i) end = SerialAfter(end);
                // The table holds one run at a time; read looks at its first row only.
                rc = detail::Exec(db_, "delete from serialrun;");
                if (rc == SQLITE_OK) rc = Run(db_, "insert into serialrun values(?,?);", {std::to_string(end), boot});
            }
            if (rc == SQLITE_OK && !again) rc = tx.commit();
        }
        // The inner block has closed the transaction by now, so the setting can change back. This
        // comes before the retry and the return, so both find the connection in its usual mode.
        if (apply) ApplyCommitSync(sync_);
        if (again) {
            // The second pass is durable and cannot set `again`, so the loop runs at most twice.
            relaxed = false;
            continue;
        }
        return CodeResult(db_, rc, "NextSerialNo");
    }
}

// Returns 1 once the query has been run, not SQLITE_OK; the count itself is in `out`. Only a row
// flagged as existing is read.
int CClientDb::GetPayCount(std::string_view PayID, std::string& out) {
    if (!db_) return -2;
    Guard guard(*this, "GetPayCount");
    if (!guard) return -1;
    detail::LastValue(db_, "select Count from PayCount where PayID=? and PayExists='1'", {PayID}, out,
                      "GetPayCount");
    return 1;
}

int CClientDb::SetPayCount(std::string_view PayID) {
    if (!db_) return -2;
    Guard guard(*this, "SetPayCount");
    if (!guard) return -1;
    // The guard taken above spans the read and the update, so two processes that both take it
    // cannot raise the count from the same old value.
    std::string count;
    GetPayCount(PayID, count);  // takes the same mutex again
    const std::string next = std::to_string(detail::ReadDecimal(count) + 1);
    return CodeResult(db_, Run(db_, "update PayCount set Count=? where PayID=?", {next, PayID}),
                      "SetPayCount");
}

int CClientDb::SetPayExists(std::string_view PayID, std::string_view flag) {
    return GuardedStatement("SetPayExists", "update PayCount set PayExists=? where PayID=?", {flag, PayID});
}

// Gives one character per row of PayCount: rows holding '1', NULL and '0' become "100". `out`
// keeps its old content if the query fails.
int CClientDb::GetPayExistsFlags(std::string& out) {
    if (!db_) return -2;
    Guard guard(*this, "GetPayExistsFlags");
    if (!guard) return -1;
    Result r;
    // The flags are reported by row position: the table's own order.
    Run(db_, "select PayExists from PayCount order by rowid", {}, &r);
    if (r.rc == SQLITE_OK) {
        out.clear();
        for (const auto& row : r.rows) out += row[0].empty() ? '0' : row[0][0];
    }
    return CodeResult(db_, r.rc, "GetPayExistsFlags");
}

void CClientDb::ClearLocalData() {
    if (!db_) return;
    Guard guard(*this, "ClearLocalData");
    if (!guard) return;
    // serialno, serialrun and htime are not in the list, so numbering and the stored time carry on
    // after a reset. Table names cannot be bound as values, which is why they are joined into the
    // statement from this fixed list.
    static const char* const kTables[] = {
        "booth",    "goodsdata", "oneorder", "ordergoods", "ordergoodst",  "ordergoodst2", "orders",
        "plorders", "SFkrgl",    "sfkrgltm", "Systeminfo", "TERMINALPARA", "bhxorderinfo"};
    // One transaction, so that no other process sees the tables half emptied;
    // the run stops at the first table that fails, as it always has.
    detail::Transaction tx(db_);
    for (const char* table : kTables) {
        const int rc = Run(db_, std::string("delete from ") + table, {});
        if (rc != SQLITE_OK) {
            detail::LogFailure(db_, "ClearLocalData", rc);
            break;
        }
    }
    // PayCount keeps its rows and counts; only the flags are cleared. This runs even if the loop
    // above stopped early.
    const int rc = Run(db_, "update PayCount set PayExists='0'", {});
    if (rc != SQLITE_OK) detail::LogFailure(db_, "ClearLocalData", rc);
    // Commits whatever succeeded, also after a failed table. If the transaction did not begin,
    // there is nothing to commit here.
    if (tx.begun() == SQLITE_OK) tx.commit();
}

}  // namespace clientdb
