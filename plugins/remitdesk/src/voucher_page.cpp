#include "voucher_page.h"

#include <cstdio>
#include <cstdlib>

#include "base/daily_log.h"
#include "base/local_time.h"
#include "clientdb/client_db.h"
#include "commonui/html_template.h"
#include "maindlg.h"
#include "payee_dlg.h"
#include "platform/ui/dc.h"
#include "platform/ui/msgbox.h"
#include "query_page.h"
#include "remitdesk/local_data.h"
#include "remitdesk/params.h"
#include "remitdesk/payout_query.h"
#include "remitdesk_state.h"
#include "showprint_dlg.h"
#include "widgets/plugin_helpers.h"

namespace ui = platform::ui;

namespace {

constexpr ui::ColorRef kFigure = ui::Rgb(253, 128, 64);

void SetText(CUILabel& label, const std::string& text) {
    label.SetWindowText(text);
    label.SetLabelText(text, "");
}

std::string Money(long long fen) {
    return "￥" + remit::FenText(fen);
}

std::string TodayText() {
    const LocalTime t = NowLocal();
    char text[32];
    std::snprintf(text, sizeof text, "%d-%.2d-%.2d", t.year, t.month, t.day);
    return text;
}

}  // namespace

CRemitdeskpzdlg::CRemitdeskpzdlg(CRemitdeskmaindlg* main) : CRemitdeskPage(main, Voucher, 8018, "付款凭证"), main_(main) {}

CRemitdeskpzdlg::~CRemitdeskpzdlg() {
    worker_.Join();
    DestroyWindow();
}

CUILabel& CRemitdeskpzdlg::Label(int id) {
    if (CUILabel* label = bill_.Find(id)) return *label;
    if (id == kNoticeCaption) return noticeCaption_;
    if (id == kNotice) return notice_;
    return bill_.title;
}

CUIButton& CRemitdeskpzdlg::Button(int id) {
    if (id == kPay) return pay_;
    if (id == kPrint) return print_;
    return back_;
}

bool CRemitdeskpzdlg::OnInitDialog() {
    const std::uint32_t child = ui::WS_CHILD | ui::WS_VISIBLE;
    bill_.title.Create("账单信息确认", child, {300, 36, 520, 64}, this, kTitle);
    bill_.title.SetFontHeight(22);
    bill_.title.SetBold(true);
    noticeCaption_.Create("温馨提示：", child, {20, 350, 100, 366}, this, kNoticeCaption);
    noticeCaption_.SetBold(true);
    notice_.Create("本回单不作为收据主发货依据，请勿重复记账，本回单被伪造、变造、篡改的，不具法律效力", child,
                   {100, 350, 770, 366}, this, kNotice);
    // The voucher's grid (bitmap 8046 at 2, 120): payee on the left, payer on the right.
    const struct {
        CUILabel* label;
        const char* caption;
        int id, x, y, w;
    } rows[] = {{&bill_.payeeName, "收款人：", kPayeeName, 20, 132, 250},
                {&bill_.payeeAccount, "账号：", kPayeeAccount, 20, 156, 250},
                {&bill_.payeeBank, "开户行：", kPayeeBank, 20, 180, 250},
                {&bill_.payerName, "付款人：", kPayerName, 400, 132, 280},
                {&bill_.payerAccount, "付款账号：", kPayerAccount, 400, 156, 280},
                {&bill_.payerBank, "开户行：", kPayerBank, 400, 180, 280},
                {&bill_.money, "收款金额：", kNet, 20, 212, 330},
                {&bill_.fee, "手续费：", kFee, 400, 212, 280},
                {&bill_.smsFee, "短信费：", kSmsFee, 400, 236, 280},
                {&bill_.tradeAmount, "交易金额：", kAmount, 20, 236, 330},
                {&bill_.type, "业务类型：", kType, 20, 268, 250},
                {&bill_.purpose, "用途：", kPurpose, 400, 268, 280},
                {&bill_.note, "备注：", kNote, 20, 292, 250},
                {&bill_.user, "操作员：", kUser, 400, 292, 280},
                {&bill_.date, "制单日期：", kDate, 20, 316, 250}};
    for (const auto& r : rows) {
        captions_.push_back(std::make_unique<CUILabel>());
        captions_.back()->Create(r.caption, child, {r.x, r.y, r.x + 80, r.y + 18}, this, 0);
        r.label->Create("", child, {r.x + 80, r.y, r.x + 80 + r.w, r.y + 18}, this, r.id);
    }
    bill_.bookDate.Create("记账日期：", child, {20, 96, 250, 114}, this, kBookDate);
    bill_.orderNo.Create("订单号：", child, {260, 96, 560, 114}, this, kOrderNo);
    bill_.status.Create("已付款", child, {600, 96, 760, 114}, this, kStatus);
    bill_.status.SetBold(true);
    pay_.Create("付款", child, {230, 390, 320, 420}, this, kPay);
    print_.Create("重打印", child, {340, 390, 430, 420}, this, kPrint);
    back_.Create("返回", child, {450, 390, 540, 420}, this, kBack);
    for (CUIButton* b : {&pay_, &print_, &back_}) {
        b->SetBitmaps(8034, 8033, 8031, 8032, false);
        b->SetCaption(b->GetWindowText(), 0);
        b->SetTextColor(ui::Rgb(255, 255, 255));
    }
    ClearFields();
    return true;
}

void CRemitdeskpzdlg::OnPaint() {
    ui::PaintDc dc(this);
    dc.FillSolidRect(GetClientRect(), ui::Rgb(255, 255, 255));
    DrawBitmapAt(dc, 8046, 2, 120);
    DrawBitmapAt(dc, 8045, 35, 20);
}

void CRemitdeskpzdlg::ClearFields() {
    for (CUILabel* l :
         {&bill_.payerName, &bill_.payerBank, &bill_.payeeBank, &bill_.money, &bill_.fee, &bill_.payerAccount,
          &bill_.purpose, &bill_.tradeAmount, &bill_.date, &bill_.note, &bill_.user, &bill_.smsFee})
        SetText(*l, "");
}

void CRemitdeskpzdlg::ShowMoney(CUILabel& label, const std::string& value) {
    const long long fen = remit::AmountFen(value);
    const std::string money = Money(fen);
    SetText(label, AmountToChineseCapitals(double(fen) / 100.0) + " " + money);
    label.SetCaption(money, kFigure);
}

void CRemitdeskpzdlg::SetStatus(int status) {
    status_ = status;
    SetText(bill_.title, "交易凭证");
    auto settled = [this](const char* text) {
        pay_.EnableWindow(false);
        print_.EnableWindow(true);
        print_.SetCaption("重打印", 0);
        print_.SetWindowText("重打印");
        SetText(bill_.status, text);
    };
    switch (status) {
        case 0:
            SetText(bill_.title, "账单信息确认");
            pay_.EnableWindow(true);
            print_.EnableWindow(false);
            print_.SetCaption("打印", 0);
            print_.SetWindowText("打印");
            SetText(bill_.status, "未付款");
            break;
        case 1:
            settled("已受理");
            break;
        case 2:
            settled("受理失败");
            break;
        case 3:
            SetText(bill_.status, "已退款");  // the buttons keep their state
            break;
        case 4:
            settled("交易成功");
            break;
        default:
            break;
    }
}

void CRemitdeskpzdlg::SetField(const std::string& key, const std::string& value) {
    if (key == "ReceiveName") {
        receiveName_ = value;
        SetText(bill_.payeeName, value);
    } else if (key == "ReceiveAcc") {
        receiveAcc_ = value;
        SetText(bill_.payeeAccount, value);
    } else if (key == "ReceiveBankid") {
        receiveBankId_ = value;
    } else if (key == "ReceiveBank") {
        receiveBank_ = value;
        SetText(bill_.payeeBank, value);
    } else if (key == "SmsRate") {
        smsRate_ = value;
        SetText(bill_.smsFee, "￥" + value);
        bill_.smsFee.SetCaption("￥" + value, kFigure);
    } else if (key == "Amount") {
        amount_ = value;
        ShowMoney(bill_.money, value);
        SetText(bill_.tradeAmount, value);
    } else if (key == "Rate") {
        rate_ = value;
        ShowMoney(bill_.fee, value);
    } else if (key == "PayName") {
        payName_ = value;
        SetText(bill_.payerName, value);
    } else if (key == "PayAcc") {
        payAcc_ = value;
        SetText(bill_.payerAccount, value);
    } else if (key == "PayBank") {
        payBank_ = value;
        SetText(bill_.payerBank, value);
    } else if (key == "PayBankid") {
        payBankId_ = value;
    } else if (key == "Type") {
        SetText(bill_.type, value);
    } else if (key == "Useage") {
        SetText(bill_.purpose, value);
    } else if (key == "Note") {
        SetText(bill_.note, value);
    } else if (key == "UserName") {
        SetText(bill_.user, value);
    } else if (key == "BatchNo") {
        batchNo_ = value;
    } else if (key == "Transday") {
        SetText(bill_.bookDate, "记账日期：" + value);
    } else if (key == "OrderNo") {
        orderNo_ = value;
        SetText(bill_.orderNo, "订单号：" + value);
    } else if (key == "Status") {
        SetStatus(std::atoi(value.c_str()));
    }
    SetText(bill_.date, TodayText());
}

void CRemitdeskpzdlg::ShowFigures() {
    if (!amount_.empty() && !rate_.empty()) {
        net_ = remit::NetAmount(amount_, rate_, smsRate_);
        ShowMoney(bill_.money, net_);
        const std::string fee = Money(remit::AmountFen(rate_));
        SetText(bill_.fee, fee);
        bill_.fee.SetCaption(fee, kFigure);
        ShowMoney(bill_.tradeAmount, amount_);
    }
    if (!batchNo_.empty()) print_.EnableWindow(false);
}

void CRemitdeskpzdlg::OnShowWindow(bool show, unsigned status) {
    Default();
    (void)status;
    if (show) ShowFigures();
}

bool CRemitdeskpzdlg::ChoosePayer() {
    remit::PayoutPayer payer;
    bool chosen = false;
    if (choosePayer) {
        chosen = choosePayer(payer);
    } else {
        CRemitdeskselectsfkrdlg dlg(this);
        dlg.m_nKind = 1;
        dlg.m_pMain = main_;
        dlg.DoModal();
        chosen = dlg.chosen();
        if (chosen) {
            const auto& r = dlg.result();
            payer = {r.Name, r.Account, r.Bank.BankId, r.Bank.BankName};
        }
    }
    if (!chosen || payer.account.empty()) return false;
    payAcc_ = payer.account;
    payName_ = payer.name;
    payBankId_ = payer.bankId;
    payBank_ = payer.bank;
    SetText(bill_.payerAccount, payAcc_);
    SetText(bill_.payerName, payName_);
    SetText(bill_.payerBank, payBank_);
    Invalidate(true);
    return true;
}

bool CRemitdeskpzdlg::RunCard(const std::string& printData, int mode) {
    CShowprintdlg dlg(main_ ? static_cast<ui::Window*>(main_) : this);
    dlg.SetData(orderNo_, printData, amount_, mode);
    if (mode == 1) dlg.SetAutoClose(false);
    if (runCard) return runCard(dlg);
    dlg.DoModal();
    return dlg.m_bPaid;
}

void CRemitdeskpzdlg::OnPay() {
    if (paying_) return;  // one payment at a time
    if (remit::ParamNumber("YHKFK") == 0) {
        ui::MessageBox(GetSafeHwnd(), "对不起，您无权限进行付款交易。", "提示", ui::MB_ICONWARNING);
        return;
    }
    WriteLog("对外付款", ("付款状态：" + std::to_string(status_)).c_str());
    if (status_ != 0 && status_ != 1) return;
    if (payAcc_.empty() && !ChoosePayer()) {
        ui::MessageBox(GetSafeHwnd(), "没有选择付款人账号，将不能进行付款操作。", "提示", ui::MB_ICONERROR);
        return;
    }
    if (remit::AmountFen(amount_) >= remit::kPayoutCeilingFen) {
        ui::MessageBox(GetSafeHwnd(), "最高交易金额不能大于或等于50万。", "错误", ui::MB_ICONERROR);
        return;
    }
    remit::PayoutForm form;
    form.account = bill_.payeeAccount.GetWindowText();
    form.payeeName = receiveName_;
    form.branchKey = receiveBankId_;
    form.branchText = receiveBank_;
    form.payer = {payName_, payAcc_, payBankId_, payBank_};
    remit::Quote quote;
    quote.fee = rate_;
    quote.smsFee = smsRate_;
    quote.total = amount_;
    const std::string orderNo = orderNo_;
    paying_ = true;
    pay_.EnableWindow(false);
    const ui::Hwnd self = GetSafeHwnd();
    worker_.Join();
    worker_ = platform::JoiningThread([this, form, quote, orderNo, self](const platform::StopFlag&) {
        remit::ConfirmResult confirmed;
        try {
            confirmed = remit::ConfirmOrder(orderNo, form, quote);
        } catch (...) {
            WriteLog("对外付款-付款查询", ("订单号：" + orderNo + " 请求付款功能出现异常！").c_str());
            confirmed.error = "请求付款功能出现异常！";
        }
        confirmed_.Put(std::move(confirmed));
        ui::PostMessage(self, kPayDone);
    });
}

// On the UI thread: the box, the card dialog and the updates by origin.
void CRemitdeskpzdlg::PayDone() {
    worker_.Join();
    const remit::ConfirmResult confirmed = confirmed_.Take();
    auto again = [this] {
        paying_ = false;
        pay_.EnableWindow(true);
        bill_.status.Invalidate(true);
    };
    if (!confirmed.ok) {
        // The server's reason, and 付款 back for another try.
        ui::MessageBox(GetSafeHwnd(), confirmed.error, "错误", ui::MB_ICONERROR);
        return again();
    }
    if (main_) {
        clientdb::UsageOrder local;
        local.OrderNo = orderNo_;
        local.amount = amount_;
        local.order_date = TodayText();
        local.Useage = bill_.purpose.GetWindowText();
        main_->SaveLocalOrder(local);  // unpaid until the card pays
    }
    if (!RunCard(confirmed.printData, 1)) {
        WriteLog("付款", "付款查询付款失败！");
        return again();
    }
    if (main_) main_->MarkLocalOrderPaid(orderNo_);
    status_ = 1;
    pay_.EnableWindow(false);
    print_.EnableWindow(true);
    print_.SetCaption("重打印", 0);
    print_.SetWindowText("重打印");
    SetText(bill_.status, "已受理");
    if (main_ && m_nOrigin == 101) {
        if (auto* query = dynamic_cast<CRemitdeskfkcxdlg*>(main_->Page(Kind::Query))) query->MarkRowPaid();
    } else if (main_ && m_nOrigin == 102) {
        CClientDb db;
        if (db.Open(remit::ClientDbPath(RemitProgramDir()))) db.SetPayoutOrderDone(orderNo_);
        if (CRemitdeskPage* making = main_->Page(Kind::BatchMaking)) making->MarkClickedRowPaid();
    }
    paying_ = false;
    bill_.status.Invalidate(true);
}

void CRemitdeskpzdlg::OnPrint() {
    RunCard("", 2);
}

void CRemitdeskpzdlg::OnBack() {
    if (paying_) return;
    if (m_nOrigin == 0) {
        if (main_) main_->SendMessage(ui::WM_COMMAND, CRemitdeskmaindlg::kBack, 0);
        return;
    }
    ShowWindow(ui::SW_HIDE);
    if (!main_) return;
    if (m_nOrigin == 101) {
        main_->Tabs().SelectTab(0, 0, 0);
        if (CRemitdeskPage* query = main_->Page(Kind::Query)) query->ShowWindow(ui::SW_SHOW);
    } else if (m_nOrigin == 102) {
        if (CRemitdeskPage* making = main_->Page(Kind::BatchMaking)) making->ShowWindow(ui::SW_SHOW);
    }
}

bool CRemitdeskpzdlg::OnCommand(unsigned id, unsigned code, ui::Hwnd control) {
    switch (id) {
        case kPay:
            OnPay();
            return true;
        case kPrint:
            OnPrint();
            return true;
        case kBack:
            OnBack();
            return true;
        default:
            return CRemitdeskPage::OnCommand(id, code, control);
    }
}

ui::LResult CRemitdeskpzdlg::WindowProc(const ui::Message& msg) {
    if (msg.id == kPayDone) {
        PayDone();
        return 0;
    }
    return CRemitdeskPage::WindowProc(msg);
}
