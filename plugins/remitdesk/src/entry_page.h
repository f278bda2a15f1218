#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>
#include <string>

#include "bank_pickers.h"
#include "base/kept_worker.h"
#include "bill_labels.h"
#include "commonui/ui_button.h"
#include "commonui/ui_edit.h"
#include "commonui/ui_label.h"
#include "flatcombo/combo_box_xp.h"
#include "pages.h"
#include "platform/joining_thread.h"
#include "remitdesk/single_payout.h"
#include "showprint_dlg.h"
#include "small_dlgs.h"

namespace clientdb {
class CClientDb;
}

class CRemitdeskmaindlg;
class CRemitdeskfkzddlg1;

// The single payout form: payee with its bank pickers, amount, purpose, note
// and payer; 提交 checks it, has the account checked and the fee quoted, and
// hands the bill to the confirm page.
class CRemitdeskfkzddlg : public CRemitdeskPage {
public:
    static constexpr int kName = 8013, kAccount = 8015, kBank = 8081, kProvince = 8084, kCity = 8085,
                         kBranch = 8082, kKeyword = 8018, kCaption = 8080, kProvinceLabel = 8079, kRegionMode = 8031,
                         kNumberMode = 8032, kSearch = 8033, kBranchLink = 8140, kCityLink = 8141,
                         kBankLink = 8144, kSms = 8073, kMobile = 8014, kAddToBook = 8074, kAmount = 8016,
                         kCapitals = 8087, kPurpose = 8083, kNote = 8017, kChoosePayer = 8037, kAddPayer = 8086,
                         kChoosePayee = 8024, kPayerTitle = 8028, kPayerName = 8029, kPayerAccount = 8076,
                         kPayerBank = 8088, kSubmit = 8025, kYuan = 8075, kAgree = 8077, kAgreement = 8130,
                         kAgreeEnd = 8138, kBalance = 8026;
    static constexpr int kBatch = 8150;  // 批量制单: the batch making page

    explicit CRemitdeskfkzddlg(CRemitdeskmaindlg* main);
    ~CRemitdeskfkzddlg() override;

    void SetConfirmPage(CRemitdeskfkzddlg1* confirm) { confirm_ = confirm; }

    void ClearForm() override;
    void FillPickers() override;
    void FillPurposes();
    void OnTabEntered() override { ClearForm(); }
    int OnKey(const MSG& msg) override;
    void SetPayeeField(const std::string& key, const std::string& value) override;

    void Submit();
    // The payer chosen (as the choose dialog returns it).
    void SetPayer(const remit::PayoutPayer& payer);
    // The form as it stands, and the bill of the last quote.
    remit::PayoutForm ReadForm() const;
    const remit::PayoutForm& billForm() const { return bill_; }
    const remit::Quote& billQuote() const { return quote_; }

    CUIEdit& Edit(int id);
    CComboBoxXP& Combo(int id);
    CUILabel& Label(int id);
    CBankPickers& Pickers() { return pickers_; }
    CProgressdlg& Progress() { return progress_; }

    platform::ui::LResult WindowProc(const platform::ui::Message& msg) override;

protected:
    void EndWork() override { pickers_.Stop(); }
    bool OnInitDialog() override;
    void OnPaint() override;
    bool OnCommand(unsigned id, unsigned code, platform::ui::Hwnd control) override;
    void OnOK() override {}

private:
    void ChoosePayer();
    void ChoosePayee();
    void Refuse(const remit::Refusal& r);
    void MoveFocus();

    CRemitdeskmaindlg* main_;
    CRemitdeskfkzddlg1* confirm_ = nullptr;
    remit::PayoutPayer payer_;
    remit::PayoutForm bill_;
    remit::Quote quote_;
    CUIEdit name_, account_, keyword_, mobile_, amount_, note_;
    CComboBoxXP bank_, province_, city_, branch_, purpose_;
    CUILabel caption_, provinceLabel_, sms_, addToBook_, capitals_, payerTitle_, payerName_, payerAccount_,
        payerBank_, bankHint_, cityHint_, branchHint_;
    std::vector<std::unique_ptr<CUILabel>> texts_;
    CUIButton regionMode_, numberMode_, search_, bankLink_, cityLink_, branchLink_, choosePayer_, addPayer_,
        choosePayee_, submit_, balance_, batch_;
    CProgressdlg progress_;
    CBankPickers pickers_;  // last: its download ends before the pickers go
};

// The bill of one payout: 确定 creates the order (7003) and confirms it (7009)
// on a worker, then the card dialog pays the total; after payment the same
// button reprints.
class CRemitdeskfkzddlg1 : public CRemitdeskPage, public BillLabelIds {
public:
    static constexpr int kAmount = kMoney, kTotal = kTradeAmount, kConfirm = 8024, kBack = 8017;
    static constexpr std::uint32_t kStepDone = platform::ui::WM_USER + 0x3D0,
                                   kOrderMade = platform::ui::WM_USER + 0x3D1;

    CRemitdeskfkzddlg1(CRemitdeskmaindlg* main, CRemitdeskfkzddlg* entry);
    ~CRemitdeskfkzddlg1() override;

    void ResetPage();
    // Keys without regard to case.
    void SetField(const std::string& key, const std::string& value);
    // The bill's fields at once: the dates are set once, not per field.
    void SetFields(const std::pair<const char*, std::string>* fields, std::size_t count);
    void OnConfirm();
    void OnBack();

    int state() const { return state_; }
    const std::string& orderNo() const { return orderNo_; }
    bool busy() const { return inFlight_; }
    CUILabel& Label(int id);
    CUIButton& ConfirmButton() { return confirm_; }
    CUIButton& BackButton() { return back_; }
    // The card dialog's run, for tests: it gets the dialog set up and returns
    // whether it paid. Empty: the dialog runs modally.
    std::function<bool(class CShowprintdlg&)> runCard;

    platform::ui::LResult WindowProc(const platform::ui::Message& msg) override;

protected:
    void EndWork() override {
        worker_.Stop();  // its job waits for the row's
        storeWorker_.Stop();
        card_.reset();  // a dialog made for an order the end overtook
    }
    bool WorkerBusy() override { return worker_.Busy() || storeWorker_.Busy(); }
    bool OnInitDialog() override;
    void OnPaint() override;
    bool OnCommand(unsigned id, unsigned code, platform::ui::Hwnd control) override;
    void OnOK() override {}

private:
    void StepDone();
    bool RunCard(const std::string& printData, int mode, std::unique_ptr<CShowprintdlg> made = nullptr);
    void Money(CUILabel& label, const std::string& value, bool asTyped);
    void SetFieldText(const std::string& key, const std::string& value);
    void SetDates();

    CRemitdeskmaindlg* main_;
    CRemitdeskfkzddlg* entry_;
    int state_ = 1;
    std::string orderNo_, total_;
    bool inFlight_ = false;
    CBillLabels bill_;
    std::vector<std::unique_ptr<CUILabel>> texts_;
    CUIButton confirm_, back_;
    // The card dialog, made hidden while a new order's 7009 is out.
    std::unique_ptr<CShowprintdlg> card_;

    // What the worker hands back.
    std::mutex lock_;
    remit::OrderResult created_;
    remit::ConfirmResult confirmed_;
    bool triedCreate_ = false;
    // The store the workers keep open between payouts (one at a time: the
    // row's job ends before the order's does): a close per row would
    // checkpoint and sync the log each time.
    clientdb::CClientDb* Store(const std::string& path);
    std::unique_ptr<clientdb::CClientDb> store_;
    std::string storePath_;
    // A new order's unpaid row, written while its 7009 is out; the order's
    // job waits for it, so the row is stored before any sale.
    KeptWorker storeWorker_;
    // The order's exchanges, the card dialog's sale and the paid mark, one
    // after another on one thread kept between payouts.
    KeptWorker worker_;  // last
};
