#pragma once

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
    static constexpr std::uint32_t kSyncDone = platform::ui::WM_USER + 0x3C8;

    struct Controls {
        platform::ui::Window* host;
        CComboBoxXP *bank, *province, *city, *branch;
        CUIEdit* keyword;
        CUILabel *caption, *provinceLabel;
        CProgressdlg* progress;
    };
    explicit CBankPickers(const Controls& c) : c_(c) {}
    ~CBankPickers() { sync_.Join(); }

    // Branches fetched from the server when none are stored: the first is
    // selected when `selectFetched`, else none.
    bool selectFetched = true;
    // A download's hint: true to go on. Shows the hint dialog by default.
    std::function<bool(const std::string& word)> ask;

    // The branches of the chosen province, city and head bank; `wanted`, when
    // stored, is selected (else the first).
    void LoadBranches(const std::string& wanted = {});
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
    // Waits for a download still running (the host closes after it).
    void Join() { sync_.Join(); }

private:
    Controls c_;
    bool numberMode_ = false;
    std::vector<BankBranchRecord> numberRows_;
    std::mutex lock_;
    remit::SyncResult result_;
    int kind_ = 0;
    bool running_ = false;
    platform::JoiningThread sync_;
};
