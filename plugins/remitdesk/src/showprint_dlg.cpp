#include "showprint_dlg.h"

#include <thread>

#include "base/daily_log.h"
#include "platform/ui/dc.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/quit.h"
#include "remitdesk/params.h"
#include "remitdesk/settings.h"
#include "remitdesk_state.h"

namespace ui = platform::ui;

CShowprintdlg::CShowprintdlg(ui::Window* parent) : CShowprintdlg("网络Pos支付", parent) {}

CShowprintdlg::CShowprintdlg(const std::string& title, ui::Window* parent) : Dialog(parent) {
    SetTemplate(title, ui::WS_POPUP | ui::WS_CAPTION | ui::WS_SYSMENU, ui::Size{420, 380});
}

CShowprintdlg::~CShowprintdlg() {
    if (job_) job_->Cancel();
    JoinJob();
    DestroyWindow();
}

void CShowprintdlg::SetData(const std::string& orderNo, const std::string& orderText,
                            const std::string& amount, int mode) {
    orderNo_ = orderNo;  // whole: see CardJob::SetOrder
    orderText_ = orderText;
    amount_ = amount;
    mode_ = mode;
    if (job_) ShowData();
}

void CShowprintdlg::SetSaleOnly(bool on) {
    saleOnly_ = on;
    if (job_) job_->SetSaleOnly(on);
}

void CShowprintdlg::ShowData() {
    const std::string amount = "￥ " + amount_;
    amountLabel_.SetWindowText(amount);
    amountLabel_.SetLabelText(amount, "");
    const char* pay = mode_ == 2 ? "重打印" : "立即付款";
    pay_.SetCaption(pay, 0);
    pay_.SetWindowText(pay);
    job_->SetOrder(orderNo_, orderText_, amount_);
}

bool CShowprintdlg::OnInitDialog() {
    SetBackgroundColor(ui::Rgb(255, 255, 255));
    const std::uint32_t child = ui::WS_CHILD | ui::WS_VISIBLE;
    const remit::CardSettings settings = remit::CardDialogSettings(RemitProgramDir());
    const std::string& tel = settings.tel;
    pauses_ = settings.pauses;
    way_.Create("支付方式 ：银行卡支付", child, {30, 5, 430, 21}, this, 0);
    due_.Create("应收 ：", child, {60, 35, 110, 51}, this, 0);
    amountLabel_.Create("￥ " + amount_, child, {110, 35, 210, 51}, this, 0);
    amountLabel_.SetTextStyle(14, true, "宋体", ui::Rgb(255, 0, 0));
    card_.Create("卡号 ：", child, {60, 65, 110, 81}, this, 0);
    info_.Create("提示信息 ：", child, {30, 95, 105, 111}, this, 0);
    status_.Create("", child, {110, 95, 410, 135}, this, kStatus);
    status_.SetTextColor(ui::Rgb(0, 0, 0));
    result_.Create("", child, {110, 140, 410, 180}, this, kResult);
    result_.SetTextColor(ui::Rgb(255, 0, 0));
    hint_.Create("温馨提示：支持国内各大商业银行转账，但不支持信用卡付款", child, {30, 200, 410, 220}, this,
                 kHint);
    hint_.SetCaption("温馨提示：", ui::Rgb(255, 0, 0));
    hint8134_.Create("温馨提示：", ui::WS_CHILD, {30, 230, 410, 246}, this, 8134);
    hint8135_.Create("1、此电子账单仅供核对之用", ui::WS_CHILD, {30, 250, 410, 266}, this, 8135);
    hint8136_.Create("客服电话：" + tel, ui::WS_CHILD, {30, 270, 410, 286}, this, 8136);
    // The template's hint lines are hidden when the dialog opens.
    for (CUILabel* l : {&hint8134_, &hint8135_, &hint8136_}) l->ShowWindow(ui::SW_HIDE);
    pay_.Create(mode_ == 2 ? "重打印" : "立即付款", child, {110, 295, 200, 325}, this, kPay);
    cancel_.Create("取消(esc)", child, {220, 295, 310, 325}, this, kCancel);
    for (CUIButton* b : {&pay_, &cancel_}) {
        b->SetBitmaps(8034, 8033, 8031, 8032, false);
        b->SetTextColor(ui::Rgb(255, 255, 255));
        b->SetFontHeight(14);
    }
    pay_.SetCaption(mode_ == 2 ? "重打印" : "立即付款", 0);
    cancel_.SetCaption("取消(esc)", 0);
    thanks_.Create("感谢您使用岚帆台，如有疑问请致电： " + tel, child, {10, 340, 410, 370},
                   this, 0);

    RemitState& s = Remit();
    remit::CardJobHooks hooks;
    const ui::Hwnd self = GetSafeHwnd();
    hooks.reportOrder = [](const std::string& no) {
        ui::PostTextMessage(Remit().mainWindow, WM_REMIT_ADDRESSREPORT, no, 1002);
    };
    hooks.setLabel = [self](int label, const std::string& text) {
        ui::PostTextMessage(self, kJobLabel, text, ui::WParam(label));
    };
    hooks.waiting = [self](bool w) { ui::PostMessage(self, kJobWaiting, w ? 1 : 0); };
    static const HostContext empty;
    job_ =
        std::make_unique<remit::CardJob>(s.ctx ? *s.ctx : empty, s.terminal, hooks, pauses_);
    job_->SetSaleOnly(saleOnly_);
    job_->SetOrder(orderNo_, orderText_, amount_);
    job_->SetLabelWindows(status_.GetSafeHwnd(), result_.GetSafeHwnd());
    return true;
}

void CShowprintdlg::Notice(bool needTerminal) {
    WriteLog("检测", needTerminal ? "要求停止检测外设" : "要求启动检测外设");
    if (Remit().hostMain)
        ui::PostMessage(Remit().hostMain, WM_REMIT_NOTICE, ui::WParam(kTerminalNotice), needTerminal ? 1 : 0);
}

void CShowprintdlg::OnShowWindow(bool show, unsigned status) {
    Default();
    if (!show) {
        // A close has already given the terminal back; its hide would only say it again.
        if (!closed_) Notice(false);
        return;
    }
    closed_ = false;
    if (remit::ParamNumber("LIMITIP") != 0) {
        Notice(true);
        if (m_bAutoStart) PostMessage(ui::WM_COMMAND, kPay, 0);
    } else {
        pay_.ShowWindow(ui::SW_HIDE);
    }
}

void CShowprintdlg::StartJob() {
    if (running_) return;
    if (mode_ != 2 && remit::ParamNumber("LIMITIP") == 0) {
        ui::MessageBox(GetSafeHwnd(),
                       "交易地址受限，不能付款，请确认是否有权限本地区进行付款，或联系客服 " +
                           remit::ServiceTel(RemitProgramDir()),
                       "警告", ui::MB_OK | ui::MB_ICONERROR);
        lastResult_ = -1;
        return;
    }
    running_ = true;
    ++jobs_;
    pay_.EnableWindow(false);
    cancel_.EnableWindow(false);
    job_->ResetCancel();
    const int mode = mode_;
    const ui::Hwnd self = GetSafeHwnd();
    JoinJob();
    auto run = [this, mode, self] {
        const int result = job_->Run(mode);
        jobResult_ = result;
        ui::PostMessage(self, kJobDone, 0, result);
    };
    if (kept_)
        kept_->Post(run);
    else
        worker_ = platform::JoiningThread([run](const platform::StopFlag&) { run(); });
}

void CShowprintdlg::JoinJob() {
    if (kept_) kept_->Wait();
    worker_.Join();
}

void CShowprintdlg::FinishJob() {
    if (!running_) return;
    // A wait for the terminal has no time limit and has charged nothing: it
    // ends. A sale under way is waited for with the events running (a plain
    // wait held the host's window for as long as the sale took); its outcome
    // is taken here, so its words meanwhile reach nothing.
    job_->Cancel();
    finishing_ = true;
    ui::PumpUntil([this](std::chrono::milliseconds wait) {
        return (!kept_ || kept_->WaitFor(wait)) && worker_.JoinFor(wait);
    });
    finishing_ = false;
    running_ = false;
    waiting_ = false;
    lastResult_ = jobResult_;
    if (lastResult_ == 0) m_bPaid = true;
}

void CShowprintdlg::OnDestroy() {
    FinishJob();
    Dialog::OnDestroy();
}

void CShowprintdlg::JobDone(int result) {
    JoinJob();
    running_ = false;
    waiting_ = false;
    lastResult_ = result;
    pay_.EnableWindow(true);
    cancel_.EnableWindow(true);
    if (result == 0) {
        m_bPaid = true;
        if (mode_ == 1) {
            for (CUILabel* l : {&hint8134_, &hint8135_, &hint8136_}) l->ShowWindow(ui::SW_HIDE);
            mode_ = 2;
            pay_.SetCaption("重打印", 0);
            pay_.SetWindowText("重打印");
            if (autoClose_) {
                // Closing: a repaint of the whole dialog would only delay it.
                PostMessage(ui::WM_CLOSE);
                return;
            }
        }
    } else if (result == -1 && resultText_.empty()) {
        SetResult("付款失败，请重试！");
    }
    Invalidate(true);
}

void CShowprintdlg::SetResult(const std::string& text) {
    resultText_ = text;
    result_.SetLabelText(text, "");
    result_.Invalidate(true);
}

void CShowprintdlg::SetStatus(const std::string& text) {
    statusText_ = text;
    status_.SetLabelText(text, "");
    status_.Invalidate(true);
}

ui::LResult CShowprintdlg::WindowProc(const ui::Message& msg) {
    if (finishing_ && (msg.id == kJobDone || msg.id == kJobLabel || msg.id == kJobWaiting)) return 0;
    switch (msg.id) {
        case kJobDone:
            JobDone(int(msg.lParam));
            return 0;
        case kJobLabel:
            if (msg.wParam == remit::CardJob::kResultLabel)
                SetResult(msg.text);
            else
                SetStatus(msg.text);
            return 0;
        case kJobWaiting:
            // While the terminal is another job's, the user may give up.
            waiting_ = msg.wParam != 0;
            cancel_.EnableWindow(waiting_);
            SetStatus(waiting_ ? "终端正在处理其他交易，请稍候……" : "");
            return 0;
        case ui::WM_CLOSE:
            if (running_) return 0;  // a job runs: the close box is locked
            Close();
            return 0;
        default:
            return Dialog::WindowProc(msg);
    }
}

void CShowprintdlg::Close() {
    Notice(false);
    closed_ = true;
    if (pauses_.close.count() > 0) std::this_thread::sleep_for(pauses_.close);
    EndDialog(ui::IDCANCEL);
}

void CShowprintdlg::OnCancel() {
    if (running_) {
        if (waiting_) job_->Cancel();
        return;  // Esc and cancel are swallowed while a job runs
    }
    PostMessage(ui::WM_CLOSE);
}

bool CShowprintdlg::OnCommand(unsigned id, unsigned code, ui::Hwnd control) {
    if (id == kPay) {
        StartJob();
        return true;
    }
    if (id == kCancel) {
        OnCancel();
        return true;
    }
    return Dialog::OnCommand(id, code, control);
}

void CShowprintdlg::OnPaint() {
    ui::PaintDc dc(this);
    dc.FillSolidRect(GetClientRect(), ui::Rgb(255, 255, 255));
}
