#pragma once

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/plugin_abi.h"
#include "base_dlg.h"
#include "commonui/ui_button.h"
#include "commonui/ui_edit.h"
#include "commonui/ui_label.h"
#include "fundsweep/collection.h"
#include "fundsweep/queries.h"
#include "platform/event.h"
#include "platform/joining_thread.h"
#include "platform/ui/controls.h"
#include "widgets/date_controls.h"
#include "widgets/ui_list_ctrl.h"

class CFundsweepmaindlg;
class COverlayWorker;

// A button that says when it is pressed down, before its click.
class CPressButton : public CUIButton {
public:
    std::function<void()> onPress;

protected:
    void OnLButtonDown(unsigned flags, platform::ui::Point pt) override {
        if (onPress) onPress();
        CUIButton::OnLButtonDown(flags, pt);
    }
};

// The pay-info pop-up: what the fee reply gives, confirmed or not.
class CFundsweepskfkdlg1 : public platform::ui::Dialog {
public:
    enum : int { kOk = 13066, kBack = 13077 };
    explicit CFundsweepskfkdlg1(CFundsweepmaindlg* main);

    // Clears the confirmed flag, then keeps the value of a known key (any case).
    void SetValue(const std::string& key, const std::string& value);
    std::string Value(const std::string& key) const;
    bool confirmed() const { return confirmed_; }
    // Puts the values into a window made beforehand (CreateHidden), whose
    // OnInitDialog ran before they were known; a row showing its text already
    // is left alone.
    void ShowValues();

protected:
    bool OnInitDialog() override;
    void OnPaint() override;
    bool OnCommand(unsigned id, unsigned code, platform::ui::Hwnd control) override;
    void OnOK() override {}
    void OnCancel() override { EndDialog(platform::ui::IDCANCEL); }

private:
    struct Row {
        CUILabel* label;
        std::string caption, text;
        int id, y;
    };
    std::vector<Row> Rows();

    CFundsweepmaindlg* main_;
    std::vector<std::string> shown_;  // what each row of the window shows, in Rows()' order
    std::string message_, receiver_, amount_, useage_, remark_, mphone_, rate_;
    bool confirmed_ = false;
    CUILabel title_, account_, amountText_, useageText_, remarkText_, phoneText_, smsCaption_, smsText_, rateText_;
    CUIButton ok_, back_;
};

// Page 0 of "付款制单": the collection form (left half) and the summary panel's place.
class CFundsweepskfkdlg : public CFundsweepbasedlg {
public:
    enum : int {
        kAmount = 13007, kYuan = 13015, kUseage = 13008, kNote = 13009, kSms = 13014, kPhone = 13023,
        kAccount = 13017, kNext = 13016, kSteps = 13129
    };
    explicit CFundsweepskfkdlg(CFundsweepmaindlg* main);
    ~CFundsweepskfkdlg() override;

    void ResetForm();
    void ShowMerchantAccount();
    void SetAccountError(const std::string& text);
    void OnNext();
    int OnKeyDown(const MSG& msg);
    // ---- the business summary panel (the right half) ----
    enum : int { kTickAll = 13116, kTotal = 13121, kRange = 13117, kPickRange = 13098, kReportText = 13140,
                 kReport = 13097 };
    static constexpr int kTicks[fund::kSummaryKinds] = {13109, 13110, 13111, 13113, 13114, 13115};
    static constexpr int kAmounts[fund::kSummaryKinds] = {13118, 13119, 13120, 13122, 13123, 13124};
    static constexpr int kCounts[fund::kSummaryKinds] = {13126, 13127, 13128, 13130, 13131, 13132};
    static constexpr int kDays[7] = {13100, 13099, 13101, 13102, 13103, 13104, 13105};  // six days ago .. today
    // Today's totals, no message on failure (the start-up's call).
    void LoadTodaySummary();
    // Keeps the range and the flag, zeroes the panel and asks 5001 on a worker;
    // only the latest report's reply is shown.
    void StartSummary(const std::string& begin, const std::string& end, bool userRequest);
    void UpdateTotal();
    void OnDayButton(int index);
    void OnSelectRange();
    // A range the picker accepted: shown instead of the day buttons, for good.
    void ApplyRange(int preset, const std::string& begin, const std::string& end);
    void OnTick(int kind);
    void OnTickAll();
    void OpenWebReport();
    // Waits for the running reports (tests, the window's end).
    void JoinSummaries();
    // True while a report is still being asked for (tests).
    bool SummaryRunning();
    std::string AmountText(int kind) const { return amounts_[kind].GetWindowText(); }
    std::string CountText(int kind) const { return counts_[kind].GetWindowText(); }
    std::string TotalText() const { return total_.GetWindowText(); }
    CUILabel& Tick(int kind) { return ticks_[kind]; }
    CUILabel& TickAll() { return tickAll_; }
    CUIButton& DayButton(int index) { return days_[index]; }
    CUILabel& RangeLabel() { return range_; }
    const std::string& summaryBegin() const { return begin_; }
    const std::string& summaryEnd() const { return end_; }
    // Waits for a running collection (tests, the window's end).
    void JoinCollection();
    bool collecting() const { return collecting_; }

    CUIEdit& AmountEdit() { return amount_; }
    platform::ui::Edit& UseageEdit() { return useage_; }
    platform::ui::Edit& NoteEdit() { return note_; }
    platform::ui::Edit& PhoneEdit() { return phone_; }
    CUILabel& SmsCheck() { return sms_; }
    CUIButton& NextButton() { return next_; }
    std::string AccountText() const { return accountText_; }

protected:
    bool OnInitDialog() override;
    void OnPaint() override;
    bool OnCommand(unsigned id, unsigned code, platform::ui::Hwnd control) override;
    platform::ui::LResult WindowProc(const platform::ui::Message& msg) override;
    std::optional<platform::ui::Brush> OnCtlColor(platform::ui::Dc& dc, platform::ui::Window* child,
                                                  unsigned ctlColor) override;

private:
    static constexpr std::uint32_t kSummaryDone = platform::ui::WM_USER + 0x3D1;
    struct SummaryReply {
        int rc = -1;
        bool userRequest = false;
        Json::Value reply;
        std::string error;
    };
    void CreateSummaryPanel();
    void FillDayButtons();
    void PaintSummaryPanel(platform::ui::Dc& dc);
    bool SummaryCommand(unsigned id);
    void ResetSummary();
    void ShowSummary(long seq);
    // The worker's part of 下一步: with `checked` the account was there and the
    // form passed on the UI thread, and the overlay is up already.
    // `answered` is set once the fee exchange has ended (before this thread
    // waits for the UI thread).
    // The pop-up's values the form and the account give, known before the fee.
    void PresetPopup(const fund::CollectionForm& form, const fund::MerchantAccountInfo& account);
    void RequestFee(const fund::CollectionForm& form, bool checked, platform::Event& answered);
    void PayAndRecord(const fund::CollectionForm& form, const fund::FeeQuote& quote);
    // A "提示" warning box over the page, from any thread.
    void Box(const std::string& text, unsigned icon);

    CFundsweepmaindlg* main_;
    CUIEdit amount_;
    platform::ui::Edit useage_, note_, phone_;
    CUILabel yuan_, account_, sms_, steps_;
    // Plain statics: the last note takes two lines.
    platform::ui::Static notes_[4];
    CUIButton next_;
    std::mutex accountErrorLock_;  // accountError_ is set by the start-up lookup
    std::string accountError_, accountText_;
    fund::FeeQuote quote_;
    std::atomic<bool> collecting_{false};
    // The summary panel.
    CUILabel ticks_[fund::kSummaryKinds], tickAll_, total_, range_, reportText_;
    platform::ui::Static amounts_[fund::kSummaryKinds], counts_[fund::kSummaryKinds];
    CUIButton days_[7], pickRange_, report_;
    std::string dayDates_[7];
    std::string selected_[fund::kSummaryKinds];
    std::string begin_, end_;
    int preset_ = 0;
    bool rangeChosen_ = false;
    long summarySeq_ = 0;
    std::mutex replyLock_;
    std::map<long, SummaryReply> replies_;
    std::vector<platform::JoiningThread> summaries_;  // after what they fill
    // The collection's kept thread (none made per click); last: joined
    // before the controls go.
    std::unique_ptr<COverlayWorker> worker_;
    std::future<int> collection_;
};

// Page 1 of "付款制单": the collection's result, voucher reprint and receipt.
class CFundsweepskfkdlg2 : public CFundsweepbasedlg {
public:
    enum : int {
        kLink = 8124, kAmount = 13027, kTime = 13028, kReprint = 13024, kBack = 13033, kZoom = 13025, kSteps = 13129
    };
    explicit CFundsweepskfkdlg2(CFundsweepmaindlg* main);

    void SetResult(const std::string& name, const std::string& value);
    // 7013 of the order on the calling thread; the card number (empty on failure).
    std::string QueryDetail(const std::string& orderNo);

    void OnReprint();
    void OnZoom();
    void OnBack();
    void OnOrderLink();
    const std::string& orderNo() const { return orderNo_; }
    const std::string& amount() const { return amount_; }
    std::string cardNo() const { return cardNo_; }
    std::string payer() const { return payer_; }
    std::string AmountText() const { return amountText_.GetWindowText(); }
    std::string TimeText() const { return timeText_.GetWindowText(); }
    CUIButton& Link() { return link_; }

protected:
    bool OnInitDialog() override;
    void OnPaint() override;
    bool OnCommand(unsigned id, unsigned code, platform::ui::Hwnd control) override;

private:
    CFundsweepmaindlg* main_;
    std::string orderNo_, amount_, cardNo_, payer_;
    CUILabel steps_, tips_[3];
    platform::ui::Static amountText_, timeText_;
    CUIButton link_, reprint_, back_, zoom_;
};

// Page 0 of "付款查询": the collections page by page (7016), filtered by
// order number and dates, with the page's total; "明细" opens an order.
class CFundsweepskfkcxdlg : public CFundsweepbasedlg {
public:
    enum : int {
        kOrderLabel = 13006, kOrderNo = 13000, kStart = 13002, kTo = 13005, kEnd = 13003, kHistory = 13070,
        kToday = 13071, kQuery = 13001, kList = 8006, kSumLabel = 13126, kSum = 13127
    };
    explicit CFundsweepskfkcxdlg(CFundsweepmaindlg* main);
    void ClearOrderNo();
    void ShowOrder(const std::string& orderNo);
    int OnKeyDown(const MSG& msg);
    void OnQuery();
    // The "明细" button of a row: that order on the detail page.
    void OpenRow(int row);
    std::string OrderNoText() const { return orderNo_.GetWindowText(); }
    std::string SumText() const { return sum_.GetWindowText(); }
    CUIEdit& OrderNoEdit() { return orderNo_; }
    CDateTimeCtrl& StartPicker() { return start_; }
    CDateTimeCtrl& EndPicker() { return end_; }
    platform::ui::Button& HistoryRadio() { return history_; }
    platform::ui::Button& TodayRadio() { return today_; }
    CUICListCtrl& List() { return list_; }
    CUIButton& QueryButton() { return query_; }

protected:
    bool OnInitDialog() override;
    void OnPaint() override;
    void OnSize(unsigned type, int cx, int cy) override;
    void OnShowWindow(bool show, unsigned status) override;
    bool OnCommand(unsigned id, unsigned code, platform::ui::Hwnd control) override;
    std::optional<platform::ui::Brush> OnCtlColor(platform::ui::Dc& dc, platform::ui::Window* child,
                                                  unsigned ctlColor) override;
    platform::ui::LResult WindowProc(const platform::ui::Message& msg) override;
    void EmptyList();
    void QueryPage() override;

private:
    void OnListClick();
    void ShowSum(double sum);

    CFundsweepmaindlg* main_;
    CUILabel orderLabel_, toLabel_, sumLabel_, sum_;
    CUIEdit orderNo_;
    CDateTimeCtrl start_, end_;
    platform::ui::Button history_, today_;
    CPressButton query_;
    CUICListCtrl list_;
    fund::PaymentQuery filter_;
    bool built_ = false;
};

// Page 1 of "付款查询": one order as the front end records it.
class CFundsweepskfkmxdlg : public CFundsweepbasedlg {
public:
    enum : int { kReprint = 13060, kReceipt = 13076, kBack = 13033 };
    explicit CFundsweepskfkmxdlg(CFundsweepmaindlg* main);

    // 7013 of the order behind the busy overlay; 0 shown, 1 not (a box only with showErrors).
    int ShowDetail(const std::string& orderNo, bool showErrors);
    void OnReprint();
    void OnMakeReceipt();
    void OnBack();
    // The text a value static shows (by its id).
    std::string ValueText(int id) const;
    const std::string& bankName() const { return bankName_; }

protected:
    bool OnInitDialog() override;
    void OnPaint() override;
    bool OnCommand(unsigned id, unsigned code, platform::ui::Hwnd control) override;

private:
    CFundsweepmaindlg* main_;
    std::string orderNo_, amount_, rate_, payer_, bankName_, cardNo_;
    std::map<int, platform::ui::Static> labels_, values_;
    CUIButton reprint_, receipt_, back_;
};
