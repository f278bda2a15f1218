#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "commonui/ui_button.h"
#include "commonui/ui_label.h"
#include "pages.h"
#include "platform/joining_thread.h"
#include "remitdesk/batch_confirm.h"
#include "widgets/ui_list_ctrl.h"

class CRemitdeskmaindlg;
class CShowprintdlg;

// The orders of a batch as both batch pages list them, filled a cell at a time.
class CBatchOrderList {
public:
    void Create(platform::ui::Window* parent, const platform::ui::Rect& rect, int id);
    void AddCell(const std::string& value, const std::string& key) { pending_.emplace_back(value, key); }
    void CommitRow();
    std::vector<remit::BatchOrder> Orders() const;
    CUICListCtrl& List() { return list_; }

private:
    CUICListCtrl list_;
    std::vector<std::pair<std::string, std::string>> pending_;  // (value, key)
};

// The columns a batch row hands on to the next page, in order.
inline constexpr const char* kBatchRowKeys[] = {"OrderNo", "ReceiveName", "ReceiveAcc", "Amount",
                                                "Rate",    "SmsRate",     "xiaoji",     "ReceiveBank",
                                                "ReceiveBankId", "Mphone", "Useage",    "Note"};

// The batch review page: the orders, their totals, the payer and the
// agreement; 立即付款 has the batch accepted (7009) on a worker and the card
// dialog charge its total, then the confirm page shows the result.
class CRemitdeskplzddlg1 : public CRemitdeskPage {
public:
    static constexpr int kPayerTitle = 8030, kChoosePayer = 8037, kAddPayer = 8025, kHint = 8125,
                         kAccount = 8028, kHolder = 8029, kBox = 8032, kAmount = 8033, kFee = 8034,
                         kSmsFee = 8035, kTotal = 8036, kList = 8006, kAgree = 8077, kAgreement = 8130,
                         kAgreeEnd = 8138, kPay = 8027, kBack = 8038;
    static constexpr int kFromMaking = 1001, kFromQuery = 1002;
    static constexpr std::uint32_t kConfirmDone = platform::ui::WM_USER + 0x3E8;

    explicit CRemitdeskplzddlg1(CRemitdeskmaindlg* main);
    ~CRemitdeskplzddlg1() override;

    // ---- what the openers call ----
    void Reset() override;
    void AddCell(const std::string& value, const std::string& key) override { orders_.AddCell(value, key); }
    void CommitRow() override { orders_.CommitRow(); }
    // Who opened the page and the four sums in fen, shown in 8033 to 8036.
    void SetBatchTotals(int origin, long long net, long long fee, long long sms, long long subtotal) override;
    int origin() const { return origin_; }

    void ChoosePayer();
    void SetPayer(const remit::PayoutPayer& payer);
    void OpenAgreement();
    void Pay();
    void Back();

    // ---- for tests and the demo ----
    const remit::PayoutPayer& payer() const { return payer_; }
    bool busy() const { return inFlight_; }
    const std::string& batchNo() const { return batchNo_; }
    CUICListCtrl& List() { return orders_.List(); }
    CUILabel& Label(int id);
    CUIButton& PayButton() { return pay_; }
    CUIButton& BackButton() { return back_; }
    // The card dialog's run: it gets the dialog set up and says whether it
    // paid. Empty: the dialog runs modally.
    std::function<bool(CShowprintdlg&)> runCard;

    platform::ui::LResult WindowProc(const platform::ui::Message& msg) override;

protected:
    void EndWork() override { worker_.Join(); }
    platform::JoiningThread* Worker() override { return &worker_; }
    bool OnInitDialog() override;
    void OnSize(unsigned type, int cx, int cy) override;
    void OnShowWindow(bool show, unsigned status) override;
    void OnPaint() override;
    bool OnCommand(unsigned id, unsigned code, platform::ui::Hwnd control) override;

private:
    void ConfirmDone();
    bool RunCard(const remit::BatchConfirmResult& r);

    CRemitdeskmaindlg* main_;
    int origin_ = kFromMaking;
    remit::PayoutPayer payer_;
    long long totals_[4] = {};  // fen
    std::string orderNo_, batchNo_;
    bool created_ = false;
    bool inFlight_ = false;
    CBatchOrderList orders_;
    CUILabel title_, hint_, account_, holder_, box_, agree_, agreeEnd_;
    CUILabel captions_[4], values_[4];
    CUIButton choose_, add_, agreement_, pay_, back_;

    std::mutex lock_;
    remit::BatchConfirmResult confirmed_;
    platform::JoiningThread worker_;  // last
};

// The batch confirm page: the paid orders, the batch number, the time and the payer.
class CRemitdeskplzddlg2 : public CRemitdeskPage {
public:
    static constexpr int kReprint = 8024, kBack = 8025, kBox = 8032, kAmount = 8033, kFee = 8034,
                         kSmsFee = 8035, kTotal = 8036, kBatchNo = 8041, kPayBox = 8042, kTime = 8043,
                         kHolder = 8045, kAccount = 8047, kBank = 8049, kList = 8006;

    CRemitdeskplzddlg2(CRemitdeskmaindlg* main, CRemitdeskplzddlg1* review);
    ~CRemitdeskplzddlg2() override;

    void AddCell(const std::string& value, const std::string& key) override { orders_.AddCell(value, key); }
    void CommitRow() override { orders_.CommitRow(); }
    void SetText(int id, const std::string& text);
    void Back();

    CUICListCtrl& List() { return orders_.List(); }
    CUILabel& Label(int id);
    CUIButton& ReprintButton() { return reprint_; }

protected:
    bool OnInitDialog() override;
    void OnSize(unsigned type, int cx, int cy) override;
    void OnShowWindow(bool show, unsigned status) override;
    void OnPaint() override;
    bool OnCommand(unsigned id, unsigned code, platform::ui::Hwnd control) override;

private:
    CRemitdeskmaindlg* main_;
    CRemitdeskplzddlg1* review_;
    bool created_ = false;
    CBatchOrderList orders_;
    std::vector<std::unique_ptr<CUILabel>> labels_;
    CUIButton reprint_, back_;
};
