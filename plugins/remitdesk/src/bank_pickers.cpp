/*
 * Keeps a set of linked pickers for province, city, head bank and branch filled from the local
 * client database, and from the server when the database has no branches for a choice. Two workers
 * do the slow part: one fetches missing branches in turn, the other runs a sync the user asked
 * for. Each leaves its result under lock_ and posts a message to the host window, after which
 * FetchDone or SyncDone updates the pickers. generation_ counts changes to the branch list, so
 * that a late answer is not shown in a list that has moved on.
 */
#include "bank_pickers.h"

#include <algorithm>
#include <thread>

#include "base/server_request.h"
#include "clientdb/client_db.h"
#include "platform/ui/msgbox.h"
#include "remitdesk/local_data.h"
#include "remitdesk_state.h"

namespace ui = platform::ui;

namespace {

std::string DbPath() {
    return remit::ClientDbPath(RemitProgramDir());
}

}  // namespace

// Takes the province as an argument because BranchChosen passes the one from a found row. The
// cities are emptied even when `provId` is empty.
void CBankPickers::FillCities(const std::string& provId) {
    c_.city->ResetContent();
    if (provId.empty()) return;
    CClientDb db;
    std::vector<CityRecord> cities;
    if (db.Open(DbPath())) db.GetCities(cities, provId);
    for (const auto& c : cities) c_.city->AddItem(c.CityID, c.CityName);
}

namespace {

// Selects `wanted` by its name as the picker's own prefix search finds it,
// else the first; nothing when the picker is empty.
void SelectWanted(CComboBoxXP& branch, const std::vector<BankBranchRecord>& rows, const std::string& wanted) {
    if (branch.GetCount() == 0) return;
    std::string wantedName;
    for (const auto& b : rows)
        if (!wanted.empty() && b.BankId == wanted) wantedName = b.BankName;
    // An unknown or empty `wanted` leaves wantedName empty and picks position 0; a name the search
    // does not find gives a negative position, which also becomes 0.
    const int pos = wantedName.empty() ? 0 : branch.FindString(0, wantedName);
    branch.SetCurSel(pos < 0 ? 0 : pos);
}

}  // namespace

void CBankPickers::LoadBranches(const std::string& wanted, std::function<void()> then) {
    // Counted before any early return, so even an incomplete choice makes the answers still on
    // their way stale.
    ++generation_;
    BankBranchRecord filter;
    filter.ProvId = c_.province->GetSelectedKey();
    filter.CityID = c_.city->GetSelectedKey();
    filter.FBankId = c_.bank->GetSelectedKey();
    c_.branch->ResetContent();
    if (filter.ProvId.empty() || filter.CityID.empty() || filter.FBankId.empty()) {
        if (then) then();
        return;
    }
    std::vector<BankBranchRecord> rows;
    {
        CClientDb db;
        if (db.Open(DbPath())) db.GetBankBranches(rows, filter);
    }
    if (!rows.empty()) {
        for (const auto& b : rows) c_.branch->AddItem(b.BankId, b.BankName);
        SelectWanted(*c_.branch, rows, wanted);
        if (then) then();
        return;
    }
    // Not known here yet: the server's branches, kept for the next time. One
    // worker takes the fetches in turn, so their answers come back in order.
    pending_.push_back({generation_, filter, wanted, std::move(then)});
    // Reported for the first waiting fetch only; FetchDone reports false once the last one is
    // taken. pending_ is not touched by the worker and so needs no lock.
    if (pending_.size() == 1 && busy) busy(true);
    {
        std::lock_guard<std::mutex> hold(lock_);
        // Jobs are queued in the same order as pending_, which is how FetchDone matches an answer
        // to its request.
        jobs_.push_back(filter);
        if (fetchRunning_) return;  // the running worker takes it next
        // Set under the same lock as the queueing, and cleared by the worker under that lock when
        // it finds no job. A new job is therefore either taken by the running worker or starts a
        // new one, and cannot be stranded between them.
        fetchRunning_ = true;
    }
    fetch_.Join();  // the last worker has left (or is leaving) already
    // The path and the window handle are taken here, so the worker needs no access to the
    // controls.
    const std::string dbPath = DbPath();
    const platform::ui::Hwnd owner = c_.host->GetSafeHwnd();
    fetch_ = platform::JoiningThread([this, dbPath, owner](const platform::StopFlag& stop) {
        for (;;) {
            BankBranchRecord filter;
            {
                std::lock_guard<std::mutex> hold(lock_);
                if (jobs_.empty() || stop.requested()) {
                    jobs_.clear();
                    fetchRunning_ = false;
                    return;
                }
                filter = jobs_.front();
                jobs_.pop_front();
            }
            std::vector<BankBranchRecord> found, kept;
            try {
                CServerRequest request;
                request.QueryBankBranches7012(filter.ProvId, filter.CityID, filter.FBankId, found);
            } catch (...) {
                // Drops rows of a fetch that failed part-way; it then counts as an answer with no
                // branches.
                found.clear();
            }
            // Rows without a branch id are neither stored nor shown.
            for (auto& b : found)
                if (!b.BankId.empty()) kept.push_back(std::move(b));
            if (!kept.empty()) {
                CClientDb db;
                std::vector<BankBranchRecord> stored;
                if (db.Open(dbPath)) db.GetBankBranches(stored, filter);
                if (stored.empty()) {  // an earlier fetch of the same city may have kept them meanwhile
                    StoreBatch batch(db);
                    for (const auto& b : kept) db.InsertBankInfo(b);
                    batch.Commit();
                }
            }
            {
                std::lock_guard<std::mutex> hold(lock_);
                // Pushed even when empty: every finished job must leave one entry, or later
                // answers would be matched to the wrong request. The message is posted after the
                // push, so that FetchDone finds the entry.
                fetched_.push_back(std::move(kept));
            }
            platform::ui::PostMessage(owner, kFetchDone);
        }
    });
}

// Takes one answer and the oldest waiting request per call. Both leave their queues before the
// staleness check, so a stale answer still uses up its own request; its `then` is not run.
void CBankPickers::FetchDone() {
    std::vector<BankBranchRecord> rows;
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (fetched_.empty() || pending_.empty()) return;
        rows = std::move(fetched_.front());
        fetched_.pop_front();
    }
    Fetch asked = std::move(pending_.front());
    pending_.pop_front();
    if (pending_.empty() && busy) busy(false);
    // The pickers have moved on since: the branches are stored, not shown.
    if (asked.generation != generation_ || asked.filter.ProvId != c_.province->GetSelectedKey() ||
        asked.filter.CityID != c_.city->GetSelectedKey() || asked.filter.FBankId != c_.bank->GetSelectedKey())
        return;
    for (const auto& b : rows) c_.branch->AddItem(b.BankId, b.BankName);
    const bool found = std::any_of(rows.begin(), rows.end(), [&](const auto& b) { return b.BankId == asked.wanted; });
    // Without the wanted branch among the rows and without selectFetched, the branches are listed
    // but this code selects none.
    if (found || selectFetched) SelectWanted(*c_.branch, rows, asked.wanted);
    if (asked.then) asked.then();
}

// The cities are refilled first, because LoadBranches reads the city picker's selection.
void CBankPickers::ProvinceChosen() {
    FillCities(c_.province->GetSelectedKey());
    LoadBranches();
}

// Sets province and city to match a branch found by number. The cities must be filled for the
// row's province before its city can be selected; a key not in numberRows_ changes nothing.
void CBankPickers::BranchChosen() {
    const std::string key = c_.branch->GetSelectedKey();
    for (const auto& r : numberRows_) {
        if (r.BankId != key) continue;
        c_.province->SelectByKey(r.ProvId);
        FillCities(r.ProvId);
        c_.city->SelectByKey(r.CityID);
        return;
    }
}

// In number mode the province and city are hidden, since the search goes by branch number. The
// keyword is emptied because it means a number in one mode and part of a name in the other.
void CBankPickers::SetNumberMode(bool number) {
    numberMode_ = number;
    for (ui::Window* w : std::initializer_list<ui::Window*>{c_.provinceLabel, c_.province, c_.city})
        w->ShowWindow(number ? ui::SW_HIDE : ui::SW_SHOW);
    const char* caption = number ? "*分行行号" : "*分行关键字";
    c_.caption->SetWindowText(caption);
    c_.caption->SetLabelText(caption, "");
    c_.keyword->SetWindowText("");
    c_.caption->Invalidate(true);
}

// Fills the branches from the local database alone, by number or by name. The old branches are
// dropped before the checks, so a refused search also leaves the picker empty.
void CBankPickers::SearchBranches() {
    const ui::Hwnd owner = c_.host->GetSafeHwnd();
    auto warn = [owner](const char* text) { ui::MessageBox(owner, text, "提示", ui::MB_ICONERROR); };
    const std::string keyword = c_.keyword->GetWindowText();
    BankBranchRecord filter;
    filter.FBankId = c_.bank->GetSelectedKey();
    ++generation_;
    c_.branch->ResetContent();
    if (filter.FBankId.empty()) return warn("请选择收款行别");
    CClientDb db;
    const bool open = db.Open(DbPath());
    if (numberMode_) {
        if (keyword.empty()) return warn("分行行号不能为空");
        filter.BankId = keyword;
        // The rows are kept after the search, because BranchChosen looks up province and city in
        // them.
        numberRows_.clear();
        if (open) db.FindBankBranches(numberRows_, filter);
        for (const auto& r : numberRows_)
            if (r.BankId.find(keyword) != std::string::npos) c_.branch->AddItem(r.BankId, r.BankName);
        // Selects the first match and calls BranchChosen directly, so that province and city
        // follow it at once.
        if (!numberRows_.empty() && c_.branch->GetCount() > 0) {
            c_.branch->SetCurSel(0);
            BranchChosen();
        }
        return;
    }
    filter.ProvId = c_.province->GetSelectedKey();
    filter.CityID = c_.city->GetSelectedKey();
    if (filter.ProvId.empty()) return warn("请选择省份");
    if (filter.CityID.empty()) return warn("请选择城市");
    std::vector<BankBranchRecord> rows;
    if (open) db.GetBankBranches(rows, filter);
    // An empty keyword keeps every branch of the city; otherwise the name must contain it.
    for (const auto& r : rows)
        if (keyword.empty() || r.BankName.find(keyword) != std::string::npos) c_.branch->AddItem(r.BankId, r.BankName);
}

// `kind` 0 syncs the head banks, 1 the cities of the selected province, 2 the branches of the
// selected province, city and bank. `branchWaitKind` only picks the waiting times for kind 2. A
// call during a running sync does nothing.
void CBankPickers::StartSync(int kind, int branchWaitKind) {
    if (running_) return;
    const ui::Hwnd owner = c_.host->GetSafeHwnd();
    auto warn = [owner](const char* text) { ui::MessageBox(owner, text, "提示", ui::MB_ICONWARNING); };
    const std::string provId = c_.province->GetSelectedKey(), cityId = c_.city->GetSelectedKey(),
                      bankId = c_.bank->GetSelectedKey();
    if (kind == 1 && provId.empty()) return warn("省份不能为空");
    if (kind == 2 && (provId.empty() || bankId.empty() || cityId.empty()))
        return warn("请确定收款行别和省份地区不能为空");
    const std::string word = kind == 0 ? "收款行别" : kind == 1 ? "城市" : "开户网点";
    // `ask`, when set, replaces the confirmation dialog; anything but consent ends here, before
    // any state has changed.
    if (ask ? !ask(word) : CMessagedlg(word, c_.host).DoModal() != ui::IDOK) return;
    sync_.Join();
    kind_ = kind;
    // Set before the worker starts, so that SyncDone cannot clear it first.
    running_ = true;
    const remit::SyncWaits waits = remit::SyncWaitsFor(kind == 2 ? branchWaitKind : kind, RemitProgramDir());
    const std::string dbPath = DbPath();
    CProgressdlg* progress = c_.progress;
    sync_ = platform::JoiningThread([=](const platform::StopFlag& stop) {
        std::this_thread::sleep_for(waits.before);
        progress->SetText(remit::kSyncText);
        const remit::SyncProgress steps{[progress](int n) { progress->SetRange(n); },
                                        [progress](int n) { progress->SetPos(n); }};
        remit::SyncResult result;
        try {
            result = kind == 0   ? remit::SyncHeadBanks(dbPath, steps)
                     : kind == 1 ? remit::SyncCities(provId, dbPath, steps)
                                 : remit::SyncBranches(provId, cityId, bankId, dbPath, steps);
        } catch (...) {
            result.ok = false;
            result.error = "同步数据时出现异常";
        }
        // The closing wait is skipped when a stop was requested, so that joining the worker takes
        // less time.
        if (!stop.requested()) std::this_thread::sleep_for(waits.after);
        {
            // The result is stored before the message is posted, so SyncDone finds it. A failure
            // goes the same way, with ok false and an error text.
            std::lock_guard<std::mutex> hold(lock_);
            result_ = std::move(result);
        }
        ui::PostMessage(owner, kSyncDone);
    });
    if (running_) progress->RunModal();  // unless the worker has already ended
}

// On the UI thread, after the worker: the picker takes what was stored.
void CBankPickers::SyncDone() {
    sync_.Join();
    running_ = false;
    remit::SyncResult r;
    {
        std::lock_guard<std::mutex> hold(lock_);
        r = std::move(result_);
    }
    // Closes the progress dialog on success and failure alike, before any error box appears.
    c_.progress->SendMessage(ui::WM_CLOSE);
    if (!r.ok) {
        ui::MessageBox(c_.host->GetSafeHwnd(), "同步数据失败：" + r.error, "错误", ui::MB_ICONERROR);
        return;
    }
    CComboBoxXP* combo = kind_ == 0 ? c_.bank : kind_ == 1 ? c_.city : c_.branch;
    if (kind_ == 2 && r.items.empty()) return;  // nothing came: the branches stay
    // Makes branch fetches still on their way stale, or they would add to the refilled pickers.
    // After a head bank sync FetchDone still compares the selected keys.
    if (kind_ != 0) ++generation_;
    combo->ResetContent();
    // The old branches belonged to a city of the former list. Cities and head banks are replaced
    // even by an empty result.
    if (kind_ == 1) c_.branch->ResetContent();
    for (const auto& [code, name] : r.items) combo->AddItem(code, name);
    if (combo->GetCount() > 0) combo->SetCurSel(0);
}
