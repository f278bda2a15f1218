#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "base/records.h"
#include "commonui/ui_edit.h"
#include "commonui/ui_label.h"
#include "flatcombo/combo_box_xp.h"
#include "platform/joining_thread.h"
#include "remitdesk/bank_sync.h"
#include "small_dlgs.h"

// The head-bank, province, city and branch pickers of a window, with the
// branch search by region keyword or by branch number and the downloads behind
// the 这里 links. The window owns the controls and forwards its picker
// changes, its search and kSyncDone here.
class CBankPickers {
public:
    static constexpr std::uint32_t kSyncDone = platform::ui::WM_USER + 0x3C8,
                                   kFetchDone = platform::ui::WM_USER + 0x3C9;

    struct Controls {
        platform::ui::Window* host;
        CComboBoxXP *bank, *province, *city, *branch;
        CUIEdit* keyword;
        CUILabel *caption, *provinceLabel;
        CProgressdlg* progress;
    };
    explicit CBankPickers(const Controls& c) : c_(c) {}
    ~CBankPickers() { Stop(); }

    // Branches fetched from the server when none are stored: the first is
    // selected when `selectFetched`, else none.
    bool selectFetched = true;
    // A download's hint: true to go on. Shows the hint dialog by default.
    std::function<bool(const std::string& word)> ask;
    // Covers the host (true) while branches are fetched from the server, and
    // lifts the cover (false) when the last fetch is back.
    std::function<void(bool)> busy;

    // The branches of the chosen province, city and head bank; `wanted`, when
    // there, is selected (else the first). Branches not stored yet are fetched
    // on a worker and kept; they reach the picker on kFetchDone, unless the
    // pickers have changed meanwhile. `then` runs once the picker is filled.
    void LoadBranches(const std::string& wanted = {}, std::function<void()> then = {});
    // On the UI thread, for kFetchDone: the oldest fetch's branches.
    void FetchDone();
    bool fetching() const { return !pending_.empty(); }
    // The province's cities into the city picker, none selected.
    void FillCities(const std::string& provId);
    void ProvinceChosen();
    // A branch found by number brings its province and city.
    void BranchChosen();
    void SearchBranches();
    void SetNumberMode(bool number);
    // The mode alone, the controls as they are (a page that starts searching by number).
    void SetModeOnly(bool number) { numberMode_ = number; }
    bool numberMode() const { return numberMode_; }

    // 0 head banks, 1 cities, 2 branches; `branchWaitKind` gives a branch
    // download's waits (2 the dialog's, 3 the entry page's longer one).
    void StartSync(int kind, int branchWaitKind = 2);
    void SyncDone();
    bool syncing() const { return running_; }
    // Waits for a download or fetch still running (the host closes after it).
    void Join() {
        sync_.Join();
        fetch_.Join();
    }
    // The window goes: the fetches not begun are dropped, the one running
    // ends, and so does a download.
    void Stop() {
        fetch_.RequestStop();
        Join();
    }

private:
    Controls c_;
    bool numberMode_ = false;
    std::vector<BankBranchRecord> numberRows_;
    std::mutex lock_;
    remit::SyncResult result_;
    int kind_ = 0;
    bool running_ = false;
    platform::JoiningThread sync_;

    // Branch fetches, answered in the order they were asked.
    struct Fetch {
        unsigned generation;
        BankBranchRecord filter;
        std::string wanted;
        std::function<void()> then;
    };
    unsigned generation_ = 0;  // one more each time the branch picker is refilled
    std::deque<Fetch> pending_;
    // Under lock_: the fetches not begun, the answers not yet shown, and
    // whether a worker is taking them.
    std::deque<BankBranchRecord> jobs_;
    std::deque<std::vector<BankBranchRecord>> fetched_;
    bool fetchRunning_ = false;
    platform::JoiningThread fetch_;
};
