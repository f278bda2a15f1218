#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bill_labels.h"
#include "commonui/ui_button.h"
#include "commonui/ui_label.h"
#include "handoff.h"
#include "pages.h"
#include "platform/joining_thread.h"
#include "remitdesk/single_payout.h"

class CRemitdeskmaindlg;
class CShowprintdlg;

// One payout order as a voucher: the bill to confirm and pay for an unpaid
// order, the transaction voucher with its reprint for the others. The opener
// sets the origin (0 the host, 101 the query page, 102 the batch making page),
// hands the order over field by field and shows the view.
class CRemitdeskpzdlg : public CRemitdeskPage, public BillLabelIds {
public:
    static constexpr int kNoticeCaption = 8041, kNotice = 8042, kNet = kMoney, kAmount = kTradeAmount,
                         kPay = 8050, kPrint = 8024, kBack = 8017;
    static constexpr std::uint32_t kPayDone = platform::ui::WM_USER + 0x3E8;

    explicit CRemitdeskpzdlg(CRemitdeskmaindlg* main);
    ~CRemitdeskpzdlg() override;

    int m_nOrigin = 0;

    void ClearFields();
    // Keys compared exactly; any other key refreshes only the date.
    void SetField(const std::string& key, const std::string& value);
    void OnPay();
    void OnPrint();
    void OnBack();

    int status() const { return status_; }
    bool paying() const { return paying_; }
    const std::string& net() const { return net_; }
    const std::string& orderNo() const { return orderNo_; }
    const std::string& payAccount() const { return payAcc_; }
    CUILabel& Label(int id);
    CUIButton& Button(int id);
    // The card dialog's run, for tests: it gets the dialog set up and returns
    // whether it paid. Empty: the dialog runs modally.
    std::function<bool(CShowprintdlg&)> runCard;
    // The payer choice, for tests: fills the payer and returns whether one was
    // chosen. Empty: the choose dialog runs modally.
    std::function<bool(remit::PayoutPayer&)> choosePayer;

    platform::ui::LResult WindowProc(const platform::ui::Message& msg) override;

protected:
    void EndWork() override { worker_.Join(); }
    platform::JoiningThread* Worker() override { return &worker_; }
    bool OnInitDialog() override;
    void OnPaint() override;
    void OnShowWindow(bool show, unsigned status) override;
    bool OnCommand(unsigned id, unsigned code, platform::ui::Hwnd control) override;
    void OnOK() override {}

private:
    void SetStatus(int status);
    void ShowMoney(CUILabel& label, const std::string& value);
    void ShowFigures();
    bool ChoosePayer();
    bool RunCard(const std::string& printData, int mode);
    void PayDone();

    CRemitdeskmaindlg* main_;
    std::string receiveName_, receiveAcc_, receiveBankId_, receiveBank_, amount_, rate_, smsRate_, net_;
    std::string payName_, payAcc_, payBankId_, payBank_, batchNo_, orderNo_;
    int status_ = 0;
    bool paying_ = false;
    CBillLabels bill_;
    CUILabel noticeCaption_, notice_;
    std::vector<std::unique_ptr<CUILabel>> captions_;
    CUIButton pay_, print_, back_;

    Handoff<remit::ConfirmResult> confirmed_;
    platform::JoiningThread worker_;  // last
};
