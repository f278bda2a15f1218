#include <cctype>
#include <functional>
#include <memory>

#include "base/daily_log.h"
#include "platform/event.h"
#include "maindlg.h"
#include "pages.h"
#include "platform/ui/app.h"
#include "platform/ui/dc.h"
#include "platform/ui/messages.h"
#include "platform/ui/msgbox.h"
#include "remitdesk/params.h"
#include "remitdesk/settings.h"
#include "showprint_dlg.h"
#include "widgets/plugin_helpers.h"

namespace ui = platform::ui;

namespace {
constexpr const char* kTag = "资金归集";
constexpr unsigned VK_TAB = 9, VK_RETURN = 13;

std::string Lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
}  // namespace

// ---- the pay-info pop-up ----

CFundsweepskfkdlg1::CFundsweepskfkdlg1(CFundsweepmaindlg* main) : Dialog(main), main_(main) {
    SetTemplate("资金归集", ui::WS_POPUP | ui::WS_CAPTION | ui::WS_SYSMENU, ui::Size{460, 330});
}

void CFundsweepskfkdlg1::SetValue(const std::string& key, const std::string& value) {
    confirmed_ = false;
    const std::string k = Lower(key);
    if (k == "message") message_ = value;
    else if (k == "recviename") receiver_ = value;
    else if (k == "amount") amount_ = value;
    else if (k == "useage") useage_ = value;
    else if (k == "remark") remark_ = value;
    else if (k == "mphone") mphone_ = value;
    else if (k == "rate") rate_ = value;
}

std::string CFundsweepskfkdlg1::Value(const std::string& key) const {
    const std::string k = Lower(key);
    if (k == "message") return message_;
    if (k == "recviename") return receiver_;
    if (k == "amount") return amount_;
    if (k == "useage") return useage_;
    if (k == "remark") return remark_;
    if (k == "mphone") return mphone_;
    if (k == "rate") return rate_;
    return {};
}

std::vector<CFundsweepskfkdlg1::Row> CFundsweepskfkdlg1::Rows() {
    return {{&account_, "收款账户：", main_->Account().MerbailBank, 13017, 60},
            {&amountText_, "付款金额：", amount_, 13014, 85},
            {&rateText_, "手续费：", rate_, 13125, 110},
            {&useageText_, "用途：", useage_, 13015, 135},
            {&remarkText_, "备注：", remark_, 13016, 160},
            {&phoneText_, "手机号码：", mphone_, 13022, 185},
            {&smsText_, "短信内容：", message_, 13023, 210}};
}

void CFundsweepskfkdlg1::ShowValues() {
    if (!GetSafeHwnd()) return;
    const std::vector<Row> rows = Rows();
    shown_.resize(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::string text = rows[i].caption + rows[i].text;
        if (shown_[i] == text) continue;
        rows[i].label->SetWindowText(text);
        rows[i].label->SetLabelText(text, "");
        shown_[i] = text;
    }
}

bool CFundsweepskfkdlg1::OnInitDialog() {
    SetBackgroundColor(ui::Rgb(255, 255, 255));
    const std::uint32_t child = ui::WS_CHILD | ui::WS_VISIBLE;
    title_.Create("请确认付款信息", child, {150, 20, 420, 40}, this, 13018);
    title_.SetBold(true);
    title_.SetFontHeight(14);
    shown_.clear();
    for (const Row& r : Rows()) {
        const std::string text = r.caption + r.text;
        r.label->Create(text, child, {60, r.y, 440, r.y + 20}, this, r.id);
        // A label kept from the last window paints its old caption otherwise.
        r.label->SetLabelText(text, "");
        r.label->SetTextColor(ui::Rgb(0, 0, 0));
        shown_.push_back(text);
    }
    ok_.Create("确定", child, {120, 260, 210, 290}, this, kOk);
    back_.Create("返回", child, {250, 260, 340, 290}, this, kBack);
    for (CUIButton* b : {&ok_, &back_}) {
        b->SetBitmaps(13030, 13029, 13027, 13028, false);
        b->SetTextColor(ui::Rgb(255, 255, 255));
    }
    ok_.SetCaption("确定", 0);
    back_.SetCaption("返回", 0);
    return true;
}

void CFundsweepskfkdlg1::OnPaint() {
    ui::PaintDc dc(this);
    dc.FillSolidRect(GetClientRect(), ui::Rgb(255, 255, 255));
    DrawBitmapAt(dc, 13021, 65, 10);
}

bool CFundsweepskfkdlg1::OnCommand(unsigned id, unsigned code, ui::Hwnd control) {
    if (id == kOk || id == kBack) {
        confirmed_ = id == kOk;
        EndDialog(id == kOk ? ui::IDOK : ui::IDCANCEL);
        return true;
    }
    return Dialog::OnCommand(id, code, control);
}

// ---- the entry page ----

CFundsweepskfkdlg::CFundsweepskfkdlg(CFundsweepmaindlg* main)
    : CFundsweepbasedlg(main, "付款制单"), main_(main), worker_(std::make_unique<COverlayWorker>()) {}

CFundsweepskfkdlg::~CFundsweepskfkdlg() {
    JoinCollection();
    worker_.reset();
    JoinSummaries();
}

bool CFundsweepskfkdlg::OnInitDialog() {
    SetBackgroundColor(ui::Rgb(255, 255, 255));
    const std::uint32_t child = ui::WS_CHILD | ui::WS_VISIBLE;
    steps_.Create("第一步：输入付款信息 > 第二步：确认账单并支付 > 第三步：付款成功/打印凭证", child,
                  {20, 15, 600, 35}, this, kSteps);
    steps_.SetBold(true);
    steps_.SetTextColor(ui::Rgb(0x74, 0x73, 0x71));
    steps_.SetCaption("第一步：输入付款信息", 0x136D92);
    account_.Create("正在获取商户信息....", child, {110, 70, 340, 90}, this, kAccount);
    amount_.Create("", child | ui::WS_BORDER, {110, 100, 250, 122}, this, kAmount);
    amount_.m_nMode = 2;
    amount_.SetLimitText(9);
    yuan_.Create("元", child, {255, 103, 275, 120}, this, kYuan);
    useage_.Create("资金归集", child | ui::WS_BORDER, {110, 130, 330, 152}, this, kUseage);
    useage_.SetLimitText(10);
    note_.Create("", child | ui::WS_BORDER, {110, 160, 330, 182}, this, kNote);
    note_.SetLimitText(200);
    sms_.Create("短信通知收款方", child, {20, 192, 140, 210}, this, kSms);
    sms_.m_nMode = 1;
    phone_.Create("", child | ui::WS_BORDER, {150, 190, 330, 212}, this, kPhone);
    phone_.SetLimitText(11);
    phone_.EnableWindow(false);
    next_.Create("下一步", child, {110, 230, 230, 262}, this, kNext);
    next_.SetBitmaps(13030, 13029, 13027, 13028, false);
    next_.SetTextColor(ui::Rgb(255, 255, 255));
    next_.SetCaption("下一步", 0);
    const char* notes[] = {"温馨提示：", "1、支持国内各大商业银行转账；2、不支持信用卡转账；",
                           "3、转账金额最低10元，最高不超过5万元；",
                           "4、到账时间：资金清算时效为T+1（T代表交易当天），节假日顺延，到账时间以银行处理时间为准。"};
    const int ids[] = {8089, 8090, 13143, 13144};
    for (int i = 0; i < 4; ++i) {
        const int bottom = i == 3 ? 390 : 300 + i * 22;
        notes_[i].Create(notes[i], child, {20, 280 + i * 22, 340, bottom}, this, ids[i]);
    }
    CreateSummaryPanel();
    return true;
}

void CFundsweepskfkdlg::OnPaint() {
    ui::PaintDc dc(this);
    dc.FillSolidRect(GetClientRect(), ui::Rgb(255, 255, 255));
    DrawBitmapAt(dc, 13022, 10, 50);
    PaintSummaryPanel(dc);
}

std::optional<ui::Brush> CFundsweepskfkdlg::OnCtlColor(ui::Dc& dc, ui::Window* child, unsigned ctlColor) {
    for (const ui::Static& n : notes_)
        if (child == &n) {
            dc.SetBkMode(ui::TRANSPARENT);
            dc.SetTextColor(ui::Rgb(255, 0, 0));
            return ui::Brush::Hollow();
        }
    return CFundsweepbasedlg::OnCtlColor(dc, child, ctlColor);
}

void CFundsweepskfkdlg::ResetForm() {
    note_.SetWindowText("");
    amount_.SetWindowText("");
    useage_.SetWindowText("资金归集");
}

// Not through the UI thread: the start-up lookup calls this, and the window's
// end waits for that lookup on the UI thread.
void CFundsweepskfkdlg::SetAccountError(const std::string& text) {
    std::lock_guard<std::mutex> hold(accountErrorLock_);
    accountError_ = text;
}

void CFundsweepskfkdlg::ShowMerchantAccount() {
    const fund::MerchantAccountInfo a = main_->Account();
    accountText_ = a.MerbailBank;
    account_.SetLabelText(a.MerbailBank, "");
    phone_.SetWindowText(a.Phone);
    account_.Invalidate(true);
}

void CFundsweepskfkdlg::Box(const std::string& text, unsigned icon) {
    (void)main_->Gate().Run([&] { ui::MessageBox(GetSafeHwnd(), text, "提示", ui::MB_OK | icon); });
}

void CFundsweepskfkdlg::OnNext() {
    if (!next_.IsWindowEnabled() || collecting_) return;
    if (remit::ParamNumber("YHKFK") == 0) {
        ui::MessageBox(GetSafeHwnd(), "对不起，您无权限进行付款交易。", "提示", ui::MB_OK | ui::MB_ICONWARNING);
        return;
    }
    if (main_->initState() != 2) {
        ui::MessageBox(GetSafeHwnd(), "正在获取商户信息，请稍候再试！", "提示", ui::MB_OK | ui::MB_ICONWARNING);
        return;
    }
    // Woken now, the worker is up by the time the form is read and checked.
    worker_->Prime();
    // One collection at a time: the button stays off until this one has ended
    // (turned off once the fee is on its way, before this thread paints again).
    collecting_ = true;
    // Read and checked here, so that the worker comes back to this thread
    // only with the fee (or with the account looked up again).
    const fund::CollectionForm form{amount_.GetWindowText(), useage_.GetWindowText(), note_.GetWindowText(),
                                    phone_.GetWindowText(), sms_.IsTicked()};
    const bool checked = !main_->Account().PayBankAcc.empty();
    if (checked) {
        const std::string refusal = fund::CheckForm(form);
        if (!refusal.empty()) {
            next_.EnableWindow(false);
            ui::MessageBox(GetSafeHwnd(), refusal, "提示", ui::MB_OK | ui::MB_ICONWARNING);
            next_.EnableWindow(true);
            collecting_ = false;
            return;
        }
    }
    // The last collection's job ends just after it let the button go.
    JoinCollection();
    auto feeAnswered = std::make_shared<platform::Event>(platform::Event::Reset::Manual, false);
    auto job = [this, form, checked, feeAnswered] {
        RequestFee(form, checked, *feeAnswered);
        feeAnswered->Set();
        (void)main_->Gate().Run([this] {
            next_.EnableWindow(true);
            main_->SetBusy(true);
        });
        collecting_ = false;
        return 0;
    };
    if (!worker_->Start(job, collection_)) collection_ = std::async(std::launch::async, job);
    next_.EnableWindow(false);
    // While the fee is asked: the button painted off and the pop-up made
    // hidden with the form's values, so that only the fee's values and its
    // showing follow the answer.
    next_.UpdateWindow();
    if (checked) PresetPopup(form, main_->Account());
    (void)main_->Popup()->CreateHidden();
    // A fee answered within a frame goes to the pop-up with the window as it
    // is: the overlay's paint and the whole window's after it would only
    // delay the pop-up. The answer is told once the pop-up's work is on its
    // way to this thread, which then finds it at the loop's next turn.
    const auto answered = [&] {
        return feeAnswered->Wait(std::chrono::milliseconds(0)) == platform::WaitResult::Signaled;
    };
    if (checked && !main_->WatchFor(answered) &&
        feeAnswered->Wait(CFundsweepmaindlg::kOneFrame) != platform::WaitResult::Signaled)
        main_->SetBusy(false);
}

void CFundsweepskfkdlg::PresetPopup(const fund::CollectionForm& form,
                                    const fund::MerchantAccountInfo& account) {
    CFundsweepskfkdlg1& pop = *main_->Popup();
    pop.SetValue("Recviename", account.PayBankAcc);
    pop.SetValue("useage", form.useage);
    pop.SetValue("Remark", form.note);
    pop.SetValue("Mphone", form.mphone);
    pop.SetValue("IsSend", form.sms ? "1" : "0");
}

void CFundsweepskfkdlg::JoinCollection() {
    if (collection_.valid()) collection_.wait();
}

void CFundsweepskfkdlg::RequestFee(const fund::CollectionForm& form, bool checked, platform::Event& answered) {
    try {
        if (!checked) {
            main_->LoadMerchantAccount();
            if (main_->Account().PayBankAcc.empty()) {
                const HostContext* ctx = main_->context();
                std::string error;
                {
                    std::lock_guard<std::mutex> hold(accountErrorLock_);
                    error = accountError_;
                }
                WriteLog(kTag, ("账号自动获取失败，没有取到商户账号，商户号为：" + (ctx ? ctx->m_strMerchNo : "") +
                                error)
                                   .c_str());
                Box(error, ui::MB_ICONWARNING);
                return;
            }
            const std::string refusal = fund::CheckForm(form);
            if (!refusal.empty()) {
                Box(refusal, ui::MB_ICONWARNING);
                return;
            }
            if (!main_->Gate().Run([&] { main_->SetBusy(false); })) return;
        }
        const fund::MerchantAccountInfo account = main_->Account();
        fund::FeeQuote quote;
        std::string error;
        const int rc = fund::AskFee7015(form, account, quote, error);
        std::string refusal;
        if (rc != 0)
            refusal = error;
        else if (fund::OverLimit(quote.tradAmount))
            refusal = fund::OverLimitText(remit::ServiceTel(main_->programDir()));
        if (!refusal.empty()) {
            if (rc == 0) fund::LogFeeAnswered();
            (void)main_->Gate().Run(
                [&] {
                    main_->SetBusy(true);
                    ui::MessageBox(GetSafeHwnd(), refusal, "提示", ui::MB_OK | ui::MB_ICONWARNING);
                },
                [&] { answered.Set(); });
            return;
        }
        quote_ = quote;
        bool confirmed = false;
        // The answer's log line is written while the pop-up shows, not before.
        // Refused (the window is going): not confirmed.
        (void)main_->Gate().Run(
            [&] {
                main_->SetBusy(true);
                CFundsweepskfkdlg1& pop = *main_->Popup();
                pop.SetValue("Message", form.sms ? quote.message : "");
                pop.SetValue("Recviename", account.PayBankAcc);
                pop.SetValue("Amount", quote.tradAmount);
                pop.SetValue("useage", form.useage);
                pop.SetValue("Remark", form.note);
                pop.SetValue("Mphone", form.mphone);
                pop.SetValue("Rate", fund::ShownFee(quote, account));
                pop.SetValue("IsSend", form.sms ? "1" : "0");
                pop.ShowValues();
                pop.DoModal();
                confirmed = pop.confirmed();
            },
            [&] {
                answered.Set();
                fund::LogFeeAnswered();
            });
        if (confirmed) PayAndRecord(form, quote);
    } catch (...) {
        WriteLog(kTag, "资金归集付款出现异常！");
    }
}

void CFundsweepskfkdlg::PayAndRecord(const fund::CollectionForm& form, const fund::FeeQuote& quote) {
    const std::string phone = form.sms ? form.mphone : "";
    fund::CollectionOrder order;
    std::string error;
    if (fund::CreateOrder7017(quote.tradAmount, quote.rate, phone, order, error) != 0) {
        // Told, not swallowed: the form stays for another try.
        Box(error, ui::MB_ICONWARNING);
        return;
    }
    bool paid = false;
    // Refused (the window is going): no card dialog, no sale.
    if (!main_->Gate().Run([&] {
            CShowprintdlg dlg("资金归集刷卡付款", this);
            dlg.SetSaleOnly(true);
            dlg.SetData(order.orderNo, order.printData, quote.tradAmount, 1);
            dlg.DoModal();
            paid = dlg.m_bPaid;
        }))
        return;
    if (!paid) {
        (void)main_->Gate().Run([&] {
            amount_.SetWindowText("");
            note_.SetWindowText("");
        });
        return;
    }
    // Written whether or not the window is still there: the card is charged.
    if (const HostContext* ctx = main_->context()) (void)fund::RecordCollection(*ctx, order.orderNo, quote.tradAmount);
    CFundsweepskfkdlg2* result = main_->Result();
    if (!main_->Gate().Run([&] {
            main_->Tabs().SelectTab(0, 1, 0);
            result->SetResult("orderid", order.orderNo);
            result->SetResult("amount", quote.tradAmount);
        }))
        return;
    (void)result->QueryDetail(order.orderNo);
}

int CFundsweepskfkdlg::OnKeyDown(const MSG& msg) {
    if (msg.message != ui::WM_KEYDOWN || (msg.wParam != VK_RETURN && msg.wParam != VK_TAB)) return 1;
    const ui::Hwnd focus = ui::GetFocus();
    if (focus == amount_.GetSafeHwnd())
        useage_.SetFocus();
    else if (focus == useage_.GetSafeHwnd())
        note_.SetFocus();
    else if (focus == phone_.GetSafeHwnd())
        OnNext();
    return 1;
}

bool CFundsweepskfkdlg::OnCommand(unsigned id, unsigned code, ui::Hwnd control) {
    if (id == kNext) {
        OnNext();
        return true;
    }
    if (id == kSms) {
        const bool on = sms_.IsTicked();
        phone_.EnableWindow(on);
        phone_.SetFocus();
        return true;
    }
    if (SummaryCommand(id)) return true;
    return CFundsweepbasedlg::OnCommand(id, code, control);
}

ui::LResult CFundsweepskfkdlg::WindowProc(const ui::Message& msg) {
    if (msg.id == kSummaryDone) {
        ShowSummary(long(msg.wParam));
        return 0;
    }
    return CFundsweepbasedlg::WindowProc(msg);
}
