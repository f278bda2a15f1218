#include "batch_review_pages.h"

#include <cstdio>

#include "base/daily_log.h"
#include "base/local_time.h"
#include "base/url_opener.h"
#include "batch_making_page.h"
#include "maindlg.h"
#include "payee_dlg.h"
#include "query_page.h"
#include "platform/ui/dc.h"
#include "platform/ui/msgbox.h"
#include "remitdesk/params.h"
#include "remitdesk/settings.h"
#include "remitdesk_state.h"
#include "showprint_dlg.h"

namespace ui = platform::ui;

namespace {

constexpr PageColumn kBatchColumns[] = {
    {"OrderNo", "订单号", 120, true},        {"ReceiveName", "收款人", 100, true},
    {"ReceiveAcc", "收款人账户", 170, true}, {"Amount", "收款金额", 80, true},
    {"Rate", "手续费", 70, true},            {"SmsRate", "短信费", 70, true},
    {"xiaoji", "小计", 80, true},            {"ReceiveBankId", "开户行号", 1, false},
    {"ReceiveBank", "收款人开户银行", 1, false}, {"Mphone", "收款人手机号", 1, false},
    {"Useage", "用途", 1, false},            {"Note", "备注", 1, false},
};

constexpr ui::ColorRef kRule = ui::Rgb(198, 208, 218);

void SetLabel(CUILabel& label, const std::string& text) {
    label.SetWindowText(text);
    label.SetLabelText(text, "");
}

std::string Money(long long fen) {
    return remit::FenText(fen) + " 元";
}

// The figure box at the right of both pages: a frame ruled into a table.
void PaintFigureBox(ui::Dc& dc) {
    dc.Rectangle(ui::Rect{390, 20, 760, 105});
    for (int x : {500, 630}) {
        dc.MoveTo(x, 20);
        dc.LineTo(x, 105);
    }
    for (int y : {40, 60, 80}) {
        dc.MoveTo(500, y);
        dc.LineTo(760, y);
    }
}

CRemitdeskplzddlg* MakingPage(CRemitdeskmaindlg* main) {
    return main ? dynamic_cast<CRemitdeskplzddlg*>(main->Page(CRemitdeskPage::BatchMaking)) : nullptr;
}

// Back to the page the batch came from: the making page with fresh totals,
// or the query page.
void ReturnTo(CRemitdeskmaindlg* main, int origin, bool requery) {
    if (!main) return;
    if (CRemitdeskplzddlg* making = MakingPage(main)) making->RecalcTotals();
    if (origin == CRemitdeskplzddlg1::kFromQuery) {
        main->HideBatchPages();
        main->Tabs().SelectTab(0, 0, 0);
        if (requery)
            if (auto* query = dynamic_cast<CRemitdeskfkcxdlg*>(main->Page(CRemitdeskPage::Query))) query->Search();
        return;
    }
    main->ShowBatchPage(main->Page(CRemitdeskPage::BatchMaking));
}

}  // namespace

// ---- the list both pages show ----

void CBatchOrderList::Create(ui::Window* parent, const ui::Rect& rect, int id) {
    list_.Create(parent, rect, id);
    list_.SetRowHeight(27);
    for (const auto& c : kBatchColumns) list_.AddColumn(c.key, c.title, c.width, kListText, c.shown, true);
    list_.ApplyColumns();
}

void CBatchOrderList::CommitRow() {
    for (const auto& [value, key] : pending_) list_.SetPendingValue(key, value);
    list_.AddRow(0, false);
    pending_.clear();
}

std::vector<remit::BatchOrder> CBatchOrderList::Orders() const {
    std::vector<remit::BatchOrder> out;
    for (int row = 0; row < list_.GetRowCount(); ++row) {
        auto v = [&](const char* key) { return list_.GetItemValue(row, key); };
        remit::BatchOrder o;
        o.OrderNo = v("OrderNo");
        o.ReceiveName = v("ReceiveName");
        o.ReceiveAcc = v("ReceiveAcc");
        o.ReceiveBank = v("ReceiveBank");
        o.ReceiveBankId = v("ReceiveBankId");
        o.Amount = v("Amount");
        o.Rate = v("Rate");
        o.SmsRate = v("SmsRate");
        o.xiaoji = v("xiaoji");
        o.Mphone = v("Mphone");
        o.Useage = v("Useage");
        o.Note = v("Note");
        out.push_back(std::move(o));
    }
    return out;
}

// ---- the review page ----

CRemitdeskplzddlg1::CRemitdeskplzddlg1(CRemitdeskmaindlg* main)
    : CRemitdeskPage(main, BatchReview, 8019, "批量复核"), main_(main) {}

CRemitdeskplzddlg1::~CRemitdeskplzddlg1() {
    worker_.Join();
    DestroyWindow();
}

CUILabel& CRemitdeskplzddlg1::Label(int id) {
    switch (id) {
        case kAccount: return account_;
        case kHolder: return holder_;
        case kAgree: return agree_;
        case kAmount: return values_[0];
        case kFee: return values_[1];
        case kSmsFee: return values_[2];
        case kTotal: return values_[3];
        default: return title_;
    }
}

bool CRemitdeskplzddlg1::OnInitDialog() {
    const std::uint32_t child = ui::WS_CHILD | ui::WS_VISIBLE;
    title_.Create("请选择付款人信息：", child, {20, 28, 160, 46}, this, kPayerTitle);
    title_.SetBold(true);
    title_.SetTextColor(ui::Rgb(91, 91, 255));
    choose_.Create("选择付款人", child, {160, 26, 228, 50}, this, kChoosePayer);
    add_.Create("新增付款人", child, {232, 26, 300, 50}, this, kAddPayer);
    for (CUIButton* b : {&choose_, &add_}) b->SetBitmaps(8030, 8029, 8027, 8030, false);
    choose_.SetCaption("选择付款人", 0);
    add_.SetCaption("新增付款人", 0);
    hint_.Create("(如无付款人信息，请新增付款人账号资料)", child, {20, 52, 370, 68}, this, kHint);
    hint_.SetTextColor(ui::Rgb(0, 128, 0));
    account_.Create("已选择付款（卡）账号：", child, {20, 70, 370, 86}, this, kAccount);
    holder_.Create("开户姓名：", child, {20, 86, 370, 102}, this, kHolder);
    box_.Create("付款信息", child, {400, 22, 490, 38}, this, kBox);
    const char* captions[] = {"付款金额：", "手续费：", "短信费：", "合计："};
    for (int i = 0; i < 4; ++i) {
        const int x = i % 2 == 0 ? 400 : 640 - 10, y = 42 + 20 * (i / 2);
        captions_[i].Create(captions[i], child, {i % 2 == 0 ? 400 : 640, y, i % 2 == 0 ? 495 : 700, y + 16}, this,
                            8019 + i);
        values_[i].Create("0.00", child, {x + (i % 2 == 0 ? 105 : 70), y, x + 230, y + 16}, this, kAmount + i);
    }
    orders_.Create(this, {10, 110, 770, 430}, kList);
    agree_.Create("同意《", child, {0, 0, 50, 15}, this, kAgree);
    agree_.m_nMode = 1;
    agreement_.Create("对外付款协议", child, {0, 0, 85, 15}, this, kAgreement);
    agreement_.SetCaption("对外付款协议", 0);
    agreement_.SetFontHeight(12);
    agreement_.SetBold(true);
    agreement_.SetTextColors(ui::Rgb(66, 66, 255), ui::Rgb(0, 0, 255), ui::Rgb(0, 0, 255), ui::Rgb(66, 66, 255));
    agreeEnd_.Create("》", child, {0, 0, 12, 15}, this, kAgreeEnd);
    agreeEnd_.SetTextColor(ui::Rgb(0, 0, 0));
    pay_.Create("立即付款", child, {0, 0, 90, 28}, this, kPay);
    back_.Create("返回", child, {0, 0, 80, 28}, this, kBack);
    for (CUIButton* b : {&pay_, &back_}) {
        b->SetBitmaps(8034, 8033, 8031, 8032, false);
        b->SetTextColor(ui::Rgb(255, 255, 255));
        b->SetFontHeight(14);
    }
    pay_.SetCaption("立即付款", 0);
    back_.SetCaption("返回", 0);
    created_ = true;
    const ui::Rect rc = GetClientRect();
    OnSize(0, rc.Width(), rc.Height());
    return true;
}

void CRemitdeskplzddlg1::OnSize(unsigned type, int cx, int cy) {
    Default();
    if (!created_) return;
    orders_.List().SetListRect(10, 110, cx - 20, cy - 153);
    const int y = cy - 30, x0 = cx / 2 - 100;
    pay_.MoveWindow(x0, y, 90, 28, true);
    back_.MoveWindow(x0 + 110, y, 80, 28, true);
    agree_.MoveWindow(x0 - 180, y, 50, 15, true);
    agreement_.MoveWindow(x0 - 128, y + 2, 85, 15, true);
    agreeEnd_.MoveWindow(x0 - 42, y + 2, 12, 15, true);
}

void CRemitdeskplzddlg1::OnShowWindow(bool show, unsigned status) {
    Default();
    if (show && created_) orders_.List().Frame().ShowWindow(ui::SW_SHOW);
}

void CRemitdeskplzddlg1::OnPaint() {
    ui::PaintDc dc(this);
    dc.FillSolidRect(GetClientRect(), ui::Rgb(255, 255, 255));
    dc.SelectObject(ui::Pen(ui::PS_SOLID, 1, kRule));
    dc.SelectObject(ui::Brush::Hollow());
    dc.Rectangle(ui::Rect{10, 20, 380, 105});
    PaintFigureBox(dc);
}

void CRemitdeskplzddlg1::Reset() {
    payer_ = {};
    SetLabel(account_, "");
    SetLabel(holder_, "");
    Invalidate(true);
    orders_.List().DeleteAllRows();
}

void CRemitdeskplzddlg1::SetBatchTotals(int origin, long long net, long long fee, long long sms,
                                        long long subtotal) {
    origin_ = origin;
    const long long v[] = {net, fee, sms, subtotal};
    for (int i = 0; i < 4; ++i) {
        totals_[i] = v[i];
        SetLabel(values_[i], Money(v[i]));
    }
}

void CRemitdeskplzddlg1::ChoosePayer() {
    CRemitdeskselectsfkrdlg dlg(this);
    dlg.m_nKind = 1;
    dlg.m_pMain = main_;
    dlg.DoModal();
    if (!dlg.chosen()) return;
    const auto& r = dlg.result();
    SetPayer({r.Name, r.Account, r.Bank.BankId, r.Bank.BankName});
}

void CRemitdeskplzddlg1::SetPayer(const remit::PayoutPayer& payer) {
    payer_ = payer;
    SetLabel(account_, "已选择付款（卡）账号： " + payer_.account);
    SetLabel(holder_, "开户姓名：" + payer_.name + "  开户银行：" + payer_.bank);
    Invalidate(true);
}

void CRemitdeskplzddlg1::OpenAgreement() {
    const std::string address =
        remit::InfoValue(RemitProgramDir(), "formslogin", "") + "merch/payment/payment_serviceAgreement.jsp";
    WriteLog("多笔付款制单,同意协议", address.c_str());
    OpenWebAddress(address);  // only an http or https address goes to the browser
}

void CRemitdeskplzddlg1::Pay() {
    if (inFlight_) return;  // one payment at a time
    const ui::Hwnd self = GetSafeHwnd();
    if (remit::ParamNumber("YHKFK") == 0) {
        ui::MessageBox(self, "对不起，您无权限进行付款交易。", "提示", ui::MB_ICONWARNING);
        orders_.List().Invalidate(true);
        return;
    }
    if (payer_.account.empty()) {
        ui::MessageBox(self, "请选择付款人。", "提示", ui::MB_ICONWARNING);
        return;
    }
    if (!agree_.IsTicked()) {
        ui::MessageBox(self, "您未同意对外付款协议，请同意后再提交。", "提示", ui::MB_ICONWARNING);
        return;
    }
    const std::vector<remit::BatchOrder> orders = orders_.Orders();
    remit::BatchTotals totals;
    for (const auto& o : orders) totals.Add(o.Amount, o.Rate, o.SmsRate, o.xiaoji);
    inFlight_ = true;
    pay_.EnableWindow(false);
    back_.EnableWindow(false);
    const remit::PayoutPayer payer = payer_;
    worker_.Join();
    worker_ = platform::JoiningThread([this, orders, payer, totals, self](const platform::StopFlag&) {
        remit::BatchConfirmResult r = remit::ConfirmBatch(orders, payer, totals);
        {
            std::lock_guard<std::mutex> hold(lock_);
            confirmed_ = std::move(r);
        }
        ui::PostMessage(self, kConfirmDone);
    });
}

bool CRemitdeskplzddlg1::RunCard(const remit::BatchConfirmResult& r) {
    CShowprintdlg dlg(main_ ? static_cast<ui::Window*>(main_) : this);
    dlg.SetAutoClose(false);
    dlg.SetData(r.orderNo, r.printData, remit::FenText(totals_[3]), 1);
    if (runCard) return runCard(dlg);
    dlg.DoModal();
    return dlg.m_bPaid;
}

// On the UI thread: the refusal, or the card dialog and the confirm page.
void CRemitdeskplzddlg1::ConfirmDone() {
    worker_.Join();
    remit::BatchConfirmResult r;
    {
        std::lock_guard<std::mutex> hold(lock_);
        r = confirmed_;
    }
    auto done = [this] {
        inFlight_ = false;
        pay_.EnableWindow(true);
        back_.EnableWindow(true);
    };
    try {
        if (!r.ok) {
            ui::MessageBox(GetSafeHwnd(), r.error, "提示", ui::MB_ICONERROR);
            orders_.List().Invalidate(true);
            return done();
        }
        orderNo_ = r.orderNo;
        batchNo_ = r.batchNo;
        if (!RunCard(r)) return done();
        CUICListCtrl& list = orders_.List();
        if (CRemitdeskplzddlg* making = MakingPage(main_))
            for (int row = 0; row < list.GetRowCount(); ++row) making->MarkOrderPaid(list.GetItemValue(row, "OrderNo"));
        auto* confirm = main_ ? dynamic_cast<CRemitdeskplzddlg2*>(main_->Page(BatchConfirm)) : nullptr;
        if (confirm) {
            confirm->List().DeleteAllRows();
            for (int row = 0; row < list.GetRowCount(); ++row) {
                confirm->AddCell(std::to_string(row + 1), "ORDERXH");
                for (const char* key : kBatchRowKeys) confirm->AddCell(list.GetItemValue(row, key), key);
                confirm->CommitRow();
            }
            const LocalTime t = NowLocal();
            char when[80];
            std::snprintf(when, sizeof when, "交易时间：%.4d-%.2d-%.2d %.2d:%.2d:%.2d", t.year, t.month, t.day, t.hour,
                          t.minute, t.second);
            confirm->SetText(CRemitdeskplzddlg2::kBatchNo, "批次号：" + batchNo_);
            confirm->SetText(CRemitdeskplzddlg2::kTime, when);
            confirm->SetText(CRemitdeskplzddlg2::kHolder, payer_.name);
            confirm->SetText(CRemitdeskplzddlg2::kAccount, payer_.account);
            confirm->SetText(CRemitdeskplzddlg2::kBank, payer_.bank);
            for (int i = 0; i < 4; ++i) confirm->SetText(kAmount + i, values_[i].GetWindowText());
        }
        done();
        if (main_ && confirm) main_->ShowBatchPage(confirm);
    } catch (...) {
        WriteLog("批量付款", "批量付款出现异常！");
        done();
    }
}

void CRemitdeskplzddlg1::Back() {
    if (inFlight_) return;
    ShowWindow(ui::SW_HIDE);
    ReturnTo(main_, origin_, false);
}

bool CRemitdeskplzddlg1::OnCommand(unsigned id, unsigned code, ui::Hwnd control) {
    switch (id) {
        case kChoosePayer: ChoosePayer(); return true;
        case kAddPayer:
            if (main_) main_->EditPayee(1);
            Invalidate(true);
            return true;
        case kAgreement: OpenAgreement(); return true;
        case kPay: Pay(); return true;
        case kBack: Back(); return true;
        default: return CRemitdeskPage::OnCommand(id, code, control);
    }
}

ui::LResult CRemitdeskplzddlg1::WindowProc(const ui::Message& msg) {
    if (msg.id == kConfirmDone) {
        ConfirmDone();
        return 0;
    }
    return CRemitdeskPage::WindowProc(msg);
}

// ---- the confirm page ----

CRemitdeskplzddlg2::CRemitdeskplzddlg2(CRemitdeskmaindlg* main, CRemitdeskplzddlg1* review)
    : CRemitdeskPage(main, BatchConfirm, 8020, "批量确认"), main_(main), review_(review) {}

CRemitdeskplzddlg2::~CRemitdeskplzddlg2() {
    DestroyWindow();
}

CUILabel& CRemitdeskplzddlg2::Label(int id) {
    for (auto& l : labels_)
        if (l->GetDlgCtrlID() == id) return *l;
    return *labels_.front();
}

void CRemitdeskplzddlg2::SetText(int id, const std::string& text) {
    SetLabel(Label(id), text);
}

bool CRemitdeskplzddlg2::OnInitDialog() {
    const std::uint32_t child = ui::WS_CHILD | ui::WS_VISIBLE;
    const struct {
        const char* text;
        int id;
        ui::Rect at;
    } labels[] = {{"付款账号信息", kPayBox, {14, 22, 108, 38}},
                  {"姓名", 8044, {14, 42, 108, 58}},
                  {"", kHolder, {114, 42, 386, 58}},
                  {"账号", 8046, {14, 62, 108, 78}},
                  {"", kAccount, {114, 62, 386, 78}},
                  {"账号开户银行", 8048, {14, 84, 108, 100}},
                  {"", kBank, {114, 84, 386, 100}},
                  {"付款信息", kBox, {400, 22, 490, 38}},
                  {"付款金额：", 8019, {400, 42, 495, 58}},
                  {"0.00", kAmount, {505, 42, 625, 58}},
                  {"手续费：", 8020, {640, 42, 700, 58}},
                  {"0.00", kFee, {700, 42, 758, 58}},
                  {"短信费：", 8021, {400, 62, 495, 78}},
                  {"0.00", kSmsFee, {505, 62, 625, 78}},
                  {"合计：", 8022, {640, 62, 700, 78}},
                  {"0.00", kTotal, {700, 62, 758, 78}},
                  {"批次号：", kBatchNo, {400, 84, 625, 100}},
                  {"交易时间：", kTime, {400, 110, 760, 128}}};
    for (const auto& l : labels) {
        labels_.push_back(std::make_unique<CUILabel>());
        labels_.back()->Create(l.text, child, l.at, this, l.id);
        labels_.back()->SetWindowText(l.text);
    }
    orders_.Create(this, {10, 135, 770, 455}, kList);
    reprint_.Create("重打签购单", ui::WS_CHILD, {300, 0, 390, 26}, this, kReprint);
    back_.Create("返回", child, {400, 0, 490, 26}, this, kBack);
    for (CUIButton* b : {&reprint_, &back_}) b->SetBitmaps(8030, 8029, 8027, 8030, false);
    reprint_.SetCaption("重打签购单", 0);
    back_.SetCaption("返回", 0);
    reprint_.EnableWindow(false);
    reprint_.ShowWindow(ui::SW_HIDE);
    created_ = true;
    const ui::Rect rc = GetClientRect();
    OnSize(0, rc.Width(), rc.Height());
    return true;
}

void CRemitdeskplzddlg2::OnSize(unsigned type, int cx, int cy) {
    Default();
    if (!created_) return;
    orders_.List().SetListRect(10, 135, cx - 20, cy - 155 - 30);
    back_.MoveWindow(cx / 2 - 40, cy - 28, 80, 26, true);
    reprint_.MoveWindow(cx / 2 - 140, cy - 28, 90, 26, true);
}

void CRemitdeskplzddlg2::OnShowWindow(bool show, unsigned status) {
    Default();
    if (show && created_) orders_.List().Frame().ShowWindow(ui::SW_SHOW);
}

void CRemitdeskplzddlg2::OnPaint() {
    ui::PaintDc dc(this);
    dc.FillSolidRect(GetClientRect(), ui::Rgb(255, 255, 255));
    dc.SelectObject(ui::Pen(ui::PS_SOLID, 1, kRule));
    dc.SelectObject(ui::Brush::Hollow());
    dc.Rectangle(ui::Rect{10, 20, 390, 105});
    const struct {
        int x1, y1, x2, y2;
    } rules[] = {{110, 40, 110, 105}, {210, 20, 210, 105}, {10, 40, 388, 40}, {110, 60, 388, 60}, {110, 80, 388, 80}};
    for (const auto& r : rules) {
        dc.MoveTo(r.x1, r.y1);
        dc.LineTo(r.x2, r.y2);
    }
    PaintFigureBox(dc);
}

void CRemitdeskplzddlg2::Back() {
    ShowWindow(ui::SW_HIDE);
    ReturnTo(main_, review_ ? review_->origin() : CRemitdeskplzddlg1::kFromMaking, true);
}

bool CRemitdeskplzddlg2::OnCommand(unsigned id, unsigned code, ui::Hwnd control) {
    if (id == kBack) {
        Back();
        return true;
    }
    if (id == kReprint) return true;  // shown nowhere: no action
    return CRemitdeskPage::OnCommand(id, code, control);
}
