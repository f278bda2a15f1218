#pragma once

#include <string>
#include <vector>

#include "clientdb/records.h"
#include "commonui/ui_button.h"
#include "commonui/ui_edit.h"
#include "commonui/ui_label.h"
#include "flatcombo/combo_box_xp.h"
#include "platform/ui/dialog.h"
#include "remitdesk/books.h"
#include "bank_pickers.h"
#include "small_dlgs.h"
#include "widgets/ui_list_ctrl.h"

class CRemitdeskmaindlg;

// The modal add / edit dialog of a payee (kind 0) or payer (kind 1): checks
// the input, has the server check account and bank and save the record, and
// keeps the local copy in step.
class CRemitdesksfkrgldlg : public platform::ui::Dialog {
public:
    static constexpr int kName = 8013, kAccount = 8014, kBank = 8090, kProvince = 8092, kCity = 8093,
                         kKeyword = 8018, kBranch = 8091, kPhone = 8016, kRemark = 8015, kRegionMode = 8031,
                         kNumberMode = 8025, kSearch = 8005, kSave = 8024, kClose = 8027, kSearchCaption = 8080,
                         kBankLink = 8146, kCityLink = 8141, kBranchLink = 8140, kPanelLeft = 10;

    explicit CRemitdesksfkrgldlg(platform::ui::Window* parent);
    ~CRemitdesksfkrgldlg() override;

    void Init(int kind, int mode);
    // Keys without regard to case: id name account provid cityid nombankid bankid phone remark.
    void SetField(const std::string& key, const std::string& value);

    bool saved() const { return saved_; }
    // The record as saved (Bankname: the branch's shown text).
    const remit::PayeeInput& record() const { return in_; }

    void LoadBranches();
    void SearchBranches() { pickers_.SearchBranches(); }
    void Save();
    // The chosen mode's button is drawn selected.
    void SetNumberMode(bool number);
    // Where the search panel is drawn, in client coordinates.
    platform::ui::Rect SearchPanel() const;
    // A 这里 link: 0 head banks, 1 the province's cities, 2 the branches. Asks
    // first, then downloads on a worker under the progress dialog.
    void StartSync(int kind) { pickers_.StartSync(kind); }
    bool syncing() const { return pickers_.syncing(); }
    bool fetching() const { return pickers_.fetching(); }
    CProgressdlg& Progress() { return progress_; }

    CComboBoxXP& Province() { return province_; }
    CComboBoxXP& City() { return city_; }
    CComboBoxXP& Bank() { return bank_; }
    CComboBoxXP& Branch() { return branch_; }
    CUIEdit& Edit(int id);

protected:
    bool OnInitDialog() override;
    bool OnCommand(unsigned id, unsigned code, platform::ui::Hwnd control) override;
    void OnPaint() override;
    // Enter moves along the fields (saves in the remark); Esc does nothing.
    void OnOK() override;
    void OnCancel() override {}
    void OnClose() override { Close(); }
    // The hint dialog's answer for a download of `word`.
    virtual bool AskSync(const std::string& word);
    platform::ui::LResult WindowProc(const platform::ui::Message& msg) override;

private:
    void Close();
    void SyncDone();
    void LoadLists();

    int kind_ = 0, mode_ = 0;
    bool saved_ = false;
    remit::PayeeInput in_;
    CUIEdit name_, account_, keyword_, phone_, remark_;
    CComboBoxXP bank_, province_, city_, branch_;
    CUIButton regionMode_, numberModeBtn_, search_, save_, close_;
    CUILabel nameLabel_, accountLabel_, bankLabel_, branchLabel_, phoneLabel_, remarkLabel_, provinceLabel_,
        searchCaption_, bankHint_, cityHint_, branchHint_;
    CUIButton bankLink_, cityLink_, branchLink_;
    CProgressdlg progress_;
    CBankPickers pickers_;  // last: its download ends before the combos go
};

// The modal choice of a payee or payer from the local books; a double-click
// on a row returns its seven fields.
class CRemitdeskselectsfkrdlg : public platform::ui::Dialog {
public:
    static constexpr int kFilter = 8002, kSearch = 8005, kAdd = 8086, kList = 8006;

    explicit CRemitdeskselectsfkrdlg(platform::ui::Window* parent);
    ~CRemitdeskselectsfkrdlg() override;

    int m_nKind = 1;  // 0 payee, 1 payer
    CRemitdeskmaindlg* m_pMain = nullptr;  // whose add dialog 新增 opens
    bool chosen() const { return chosen_; }
    const clientdb::PayeeRecord& result() const { return result_; }

    void FillList(const std::string& kind, const std::string& filter);
    // The double-click on row `row` (from 0; below 0 beside the rows).
    void ChooseRow(int row);
    CUICListCtrl& List() { return list_; }
    CUIEdit& Filter() { return filter_; }

    platform::ui::LResult WindowProc(const platform::ui::Message& msg) override;

protected:
    bool OnInitDialog() override;
    void OnShowWindow(bool show, unsigned status) override;
    bool OnCommand(unsigned id, unsigned code, platform::ui::Hwnd control) override;
    void OnPaint() override;
    void OnOK() override;
    void OnCancel() override {}
    void OnClose() override { EndDialog(platform::ui::IDCANCEL); }

private:
    bool chosen_ = false;
    clientdb::PayeeRecord result_;
    CUIEdit filter_;
    CUIButton search_, add_;
    CUICListCtrl list_;
};
