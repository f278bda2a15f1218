#include "batch_making_page.h"

#include <cstdio>
#include <thread>

#include "bank_dlg.h"
#include "base/daily_log.h"
#include "base/local_time.h"
#include "batch_review_pages.h"
#include "clientdb/client_db.h"
#include "import_error_dlg.h"
#include "maindlg.h"
#include "voucher_page.h"
#include "platform/ui/dc.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/msgbox.h"
#include "remitdesk/local_data.h"
#include "remitdesk/single_payout.h"
#include "remitdesk/spreadsheet_bridge.h"
#include "remitdesk_state.h"
#include "widgets/widget_messages.h"

namespace ui = platform::ui;

namespace {

constexpr PageColumn kMakingColumns[] = {
    {"OPBUTTON", "操作", 60, true},          {"OrderNo", "订单号", 110, true},
    {"ReceiveName", "收款人", 60, true},     {"ReceiveAcc", "收款人账户", 108, true},
    {"ReceiveBank", "收款人开户银行", 150, true}, {"Mphone", "收款人手机号", 100, true},
    {"Amount", "付款金额", 70, true},        {"Rate", "手续费", 65, true},
    {"SmsRate", "短信费", 65, true},         {"xiaoji", "小计", 70, true},
    {"ReceiveBankId", "开户行号", 1, false}, {"Useage", "用途", 1, false},
    {"Note", "备注", 1, false},              {"Status", "状态", 1, false},
    {"CheckUser", "核对人", 1, false},       {"CheckStatus", "核对状态", 1, false},
    {"CheckRemark", "核对备注", 1, false},
};

constexpr ui::ColorRef kFigure = ui::Rgb(255, 128, 64);

// Waits in short steps so that the window's end is not held up by a pause.
bool Pause(const platform::StopFlag& stop, std::chrono::milliseconds ms) {
    const auto until = std::chrono::steady_clock::now() + ms;
    while (!stop.requested()) {
        const auto left = until - std::chrono::steady_clock::now();
        if (left <= std::chrono::milliseconds(0)) return true;
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(left, std::chrono::milliseconds(20)));
    }
    return false;
}

std::string TodayText() {
    const LocalTime t = NowLocal();
    char b[32];
    std::snprintf(b, sizeof b, "%04d-%02d-%02d", t.year, t.month, t.day);
    return b;
}

}  // namespace

CRemitdeskplzddlg::CRemitdeskplzddlg(CRemitdeskmaindlg* main)
    : CRemitdeskPage(main, BatchMaking, 8014, "批量制单"), main_(main), progress_(this) {}

CRemitdeskplzddlg::~CRemitdeskplzddlg() {
    worker_.RequestStop();
    worker_.Join();
    progress_.DestroyWindow();
    DestroyWindow();
}

CUIButton& CRemitdeskplzddlg::Button(int id) {
    switch (id) {
        case kBrowse: return browse_;
        case kImport: return import_;
        case kTemplate: return template_;
        case kBankLookup: return bankLookup_;
        case kMore: return more_;
        default: return pay_;
    }
}

CUILabel& CRemitdeskplzddlg::Label(int id) {
    switch (id) {
        case kAmount: return amount_;
        case kFee: return fee_;
        case kSmsFee: return smsFee_;
        case kTotal: return total_;
        case kSteps: return steps_;
        default: return fileCaption_;
    }
}

double CRemitdeskplzddlg::total(int id) const {
    return id == kAmount ? amountTotal_ : id == kFee ? feeTotal_ : id == kSmsFee ? smsTotal_ : subTotal_;
}

bool CRemitdeskplzddlg::OnInitDialog() {
    const std::uint32_t child = ui::WS_CHILD | ui::WS_VISIBLE;
    fileCaption_.Create("请选择批量导入文件：", child, {10, 34, 150, 52}, this, kFileCaption);
    path_.Create("", child | ui::WS_BORDER, {150, 32, 450, 54}, this, kPath);
    const struct {
        CUIButton* button;
        const char* caption;
        int id, x;
    } small[] = {{&browse_, "浏览", kBrowse, 455},
                 {&import_, "导入", kImport, 505},
                 {&template_, "模板下载", kTemplate, 555},
                 {&bankLookup_, "银行行号查询", kBankLookup, 605}};
    for (const auto& b : small) {
        b.button->Create(b.caption, child, {b.x, 33, b.x + 45, 53}, this, b.id);
        b.button->SetBitmaps(8008, 8007, 8005, 8006, false);
        b.button->SetCaption(b.caption, 0);
    }
    bankLookup_.MoveWindow(605, 33, 90, 20, true);
    const struct {
        CUIButton* button;
        const char* caption;
        int id;
    } large[] = {{&pay_, "批量付款", kPay}, {&more_, "更多未付款", kMore}};
    for (const auto& [button, caption, id] : large) {
        button->Create(caption, child, {0, 0, 100, 25}, this, id);
        button->SetBitmaps(8034, 8033, 8031, 8032, false);
        button->SetCaption(caption, 0);
        button->SetTextColor(ui::Rgb(255, 255, 255));
        button->SetBold(true);
        button->SetFontHeight(14);
    }
    more_.ShowWindow(ui::SW_HIDE);
    pay_.EnableWindow(false);
    const struct {
        CUILabel* label;
        const char* text;
        int id;
    } totals[] = {{&amount_, "付款金额：0.00元", kAmount},
                  {&fee_, "手续费：0.00元", kFee},
                  {&smsFee_, "短信费：0.00 元", kSmsFee},
                  {&total_, "合计：0.00元", kTotal}};
    for (const auto& t : totals) {
        t.label->Create(t.text, child, {0, 0, 150, 20}, this, t.id);
        t.label->SetWindowText(t.text);
        t.label->SetFontHeight(14);
        t.label->SetCaption("0.00", kFigure);
    }
    steps_.Create("导入文件》选择付款账号》付款", child, {0, 0, 250, 15}, this, kSteps);
    list_.Create(this, {5, 65, 770, 475}, kList);
    list_.SetRowHeight(25);
    list_.LoadOpButtonImages(8008, 8008, 8006);
    for (const auto& c : kMakingColumns)
        list_.AddColumn(c.key, c.title, c.width, std::string(c.key) == "OPBUTTON" ? kListButtons : kListText, c.shown,
                        true);
    list_.EnableCheckColumn(true, kListCheck);
    list_.ApplyColumns();
    list_.SetColumnFormat(1, ui::DT_CENTER);
    list_.SetNotifyWnd(GetSafeHwnd());
    list_.SetListRect(5, 65, 765, 410);
    created_ = true;
    const ui::Rect rc = GetClientRect();
    OnSize(0, rc.Width(), rc.Height());
    return true;
}

void CRemitdeskplzddlg::OnSize(unsigned type, int cx, int cy) {
    Default();
    if (!created_) return;
    list_.SetListRect(5, 65, 765, 410);
    const int y = cy - 30, x0 = cx / 2 - 100;
    pay_.MoveWindow(x0, y, 100, 25, true);
    more_.MoveWindow(x0 + 120, y, 110, 25, true);
    const int xs[] = {10, 210, 400, 570};
    CUILabel* labels[] = {&amount_, &fee_, &smsFee_, &total_};
    for (int i = 0; i < 4; ++i) labels[i]->MoveWindow(xs[i], y - 18, 150, 20, true);
    steps_.MoveWindow(cx - 180, 5, 250, 15, true);
}

void CRemitdeskplzddlg::OnShowWindow(bool show, unsigned status) {
    Default();
    // The list's frame hides with the page and does not come back by itself.
    if (show && created_) list_.Frame().ShowWindow(ui::SW_SHOW);
}

void CRemitdeskplzddlg::OnPaint() {
    ui::PaintDc dc(this);
    const ui::Rect rc = GetClientRect();
    dc.FillSolidRect(rc, ui::Rgb(255, 255, 255));
    dc.FillSolidRect(ui::Rect{7, 27, 7 + rc.Width() - 10, 27 + 35}, ui::Rgb(220, 220, 220));
    dc.SelectObject(ui::Pen(ui::PS_SOLID, 1, ui::Rgb(198, 208, 218)));
    dc.SelectObject(ui::Brush::Hollow());
    dc.Rectangle(ui::Rect{5, 25, 5 + rc.Width() - 6, 25 + 39});
}

// ---- template, browse ----

void CRemitdeskplzddlg::DownloadTemplate() {
    ui::SaveFileRequest request;
    request.defaultExtension = "xls";
    request.fileName = "导入模板.xls";
    request.filter = "文本文件(*.xls)|*.xls|";
    request.promptOverwrite = true;
    const std::string path = ui::RunSaveFileDialog(GetSafeHwnd(), request);
    if (!path.empty()) remit::SaveImportTemplate(path);  // nothing shown either way
}

void CRemitdeskplzddlg::Browse() {
    ui::OpenFileRequest request;
    request.defaultExtension = "xls";
    request.filter = "模板文件(*.xls)|";
    const std::string path = ui::RunOpenFileDialog(GetSafeHwnd(), request);
    if (!path.empty()) path_.SetWindowText(path);
    list_.Invalidate(true);
}

// ---- import and upload ----

void CRemitdeskplzddlg::Import() {
    if (importing_ || !main_) return;
    list_.DeleteAllRows();
    {
        std::lock_guard<std::mutex> hold(lock_);
        rows_.clear();
        arrived_.clear();
        outcome_ = {};
    }
    clicked_ = -1;
    RecalcTotals();
    importing_ = true;
    import_.EnableWindow(false);
    const std::string path = path_.GetWindowText();
    worker_.Join();
    worker_ = platform::JoiningThread([this, path](const platform::StopFlag& stop) { RunImport(stop, path); });
    if (importing_) progress_.RunModal();  // unless the worker has already ended
}

// The worker: reads the sheet, uploads its rows, and hands everything to the
// UI thread by message; it shows nothing itself. Progress goes by way of the
// page: the progress dialog may not exist yet when the worker starts.
void CRemitdeskplzddlg::RunImport(const platform::StopFlag& stop, const std::string& path) {
    const ui::Hwnd self = GetSafeHwnd();
    auto text = [self](const std::string& t) { ui::PostTextMessage(self, kProgressText, t); };
    Outcome outcome;
    try {
        const remit::ImportPauses pauses = remit::ReadImportPauses(RemitProgramDir());
        remit::ImportRead read;
        if (!remit::ImportFileExists(path)) {
            read.refusal = remit::kImportNoFile;
        } else {
            if (!Pause(stop, pauses.start)) return;
            text("正在读取文件数据，请稍候......");
            read = remit::ReadImportFile(main_->Spreadsheet(), path);
        }
        {
            std::lock_guard<std::mutex> hold(lock_);
            rows_ = read.rows;
        }
        if (!read.refusal.empty()) {
            outcome.refusal = read.refusal;
        } else if (!stop.requested()) {
            const std::string line = "获取数据成功，一共从文件 " + path + " 获取" + std::to_string(read.rows.size()) + "条数据";
            WriteLog("批量导入", line.c_str());
            text("获取数据成功，一共从获取" + std::to_string(read.rows.size()) + "条数据");
            if (Pause(stop, pauses.read)) {
                remit::UploadSetup setup;
                if (HostContext* h = Remit().ctx) {
                    setup.userName = h->m_strUserId;
                    setup.merchNo = h->m_strMerchNo;
                }
                setup.dbPath = remit::ClientDbPath(RemitProgramDir());
                setup.batchPause = pauses.batch;
                remit::UploadEvents events;
                events.text = text;
                events.range = [self](int n) { ui::PostMessage(self, kProgressRange, 0, n); };
                events.pos = [self](int n) { ui::PostMessage(self, kProgressPos, 0, n); };
                events.orders = [this, self](std::vector<remit::UploadedOrder> orders) {
                    {
                        std::lock_guard<std::mutex> hold(lock_);
                        arrived_.insert(arrived_.end(), orders.begin(), orders.end());
                    }
                    ui::PostMessage(self, kOrdersReady);
                };
                events.pause = [&stop](std::chrono::milliseconds ms) { return Pause(stop, ms); };
                outcome.failedLines = remit::UploadBatches(read.rows, setup, events).failedLines;
            }
        }
    } catch (...) {
        WriteLog("批量导入", "导入数据出现异常");
        outcome.refusal = "导入数据出现异常";
    }
    {
        std::lock_guard<std::mutex> hold(lock_);
        outcome_ = std::move(outcome);
    }
    ui::PostMessage(self, kImportDone);
}

// On the UI thread: the orders the upload made so far join the list.
void CRemitdeskplzddlg::AddOrders() {
    std::vector<remit::UploadedOrder> orders;
    {
        std::lock_guard<std::mutex> hold(lock_);
        orders.swap(arrived_);
    }
    if (orders.empty()) return;
    list_.SetRedrawOnInsert(false);
    for (const auto& o : orders) {
        const std::pair<const char*, const std::string*> cells[] = {
            {"OrderNo", &o.OrderNo},   {"ReceiveName", &o.ReceiveName}, {"ReceiveAcc", &o.ReceiveAcc},
            {"ReceiveBank", &o.ReceiveBank}, {"ReceiveBankId", &o.ReceiveBankId}, {"Mphone", &o.Mphone},
            {"Useage", &o.Useage},     {"Amount", &o.Amount},           {"SmsRate", &o.SmsRate},
            {"Rate", &o.Rate},         {"xiaoji", &o.TradeAmount},      {"Note", &o.Note}};
        list_.SetPendingValue("ORDERXH", std::to_string(o.number));
        for (const auto& [key, value] : cells) list_.SetPendingValue(key, *value);
        for (const char* key : {"CheckUser", "CheckStatus", "CheckRemark"}) list_.SetPendingValue(key, "");
        list_.SetPendingValue("Status", "0");
        list_.SetPendingValue("OPBUTTON", "付款");
        list_.AddRow(0, true);
    }
    list_.SetRedrawOnInsert(true);
    list_.Invalidate(true);
    if (main_)
        if (auto* review = dynamic_cast<CRemitdeskplzddlg1*>(main_->Page(BatchReview)))
            review->PayButton().EnableWindow(true);
}

void CRemitdeskplzddlg::ImportDone() {
    worker_.Join();
    AddOrders();
    Outcome outcome;
    {
        std::lock_guard<std::mutex> hold(lock_);
        outcome = std::move(outcome_);
    }
    importing_ = false;
    progress_.SendMessage(ui::WM_CLOSE);
    import_.EnableWindow(true);
    RecalcTotals();
    if (!outcome.refusal.empty()) ui::MessageBox(GetSafeHwnd(), outcome.refusal, "提示", ui::MB_ICONWARNING);
    if (!outcome.failedLines.empty() && showErrors) {
        showErrors(outcome.failedLines);
    } else if (!outcome.failedLines.empty()) {
        CCRemitdeskpldrerror errors(this);
        for (const auto& line : outcome.failedLines) errors.AddFailure(line);
        errors.DoModal();
    }
    list_.Invalidate(true);
}

std::string CRemitdeskplzddlg::GetImportedValue(int row, const std::string& key) const {
    std::lock_guard<std::mutex> hold(lock_);
    if (row < 0 || row >= int(rows_.size())) return {};
    return rows_[std::size_t(row)].Get(key);
}

// ---- totals, checks, clicks ----

void CRemitdeskplzddlg::SetTotal(CUILabel& label, const char* format, double value) {
    char text[64], figure[32];
    std::snprintf(text, sizeof text, format, value);
    std::snprintf(figure, sizeof figure, "%.2f", value);
    label.SetWindowText(text);
    label.SetLabelText(text, "");
    label.SetCaption(figure, kFigure);
    label.Invalidate(true);
}

int CRemitdeskplzddlg::RecalcTotals() {
    remit::BatchTotals sums;
    const int rows = list_.GetRowCount();
    for (int row = 0; row < rows; ++row) {
        if (!list_.GetCheck(row)) continue;
        sums.Add(list_.GetItemValue(row, "Amount"), list_.GetItemValue(row, "Rate"),
                 list_.GetItemValue(row, "SmsRate"), list_.GetItemValue(row, "xiaoji"));
    }
    fen_[0] = sums.amount;
    fen_[1] = sums.fee;
    fen_[2] = sums.sms;
    fen_[3] = sums.total;
    amountTotal_ = double(sums.amount) / 100.0;
    feeTotal_ = double(sums.fee) / 100.0;
    smsTotal_ = double(sums.sms) / 100.0;
    subTotal_ = double(sums.total) / 100.0;
    SetTotal(amount_, "付款金额：%.2f 元", amountTotal_);
    SetTotal(fee_, "手续费：%.2f 元", feeTotal_);
    SetTotal(smsFee_, "短信费：%.2f 元", smsTotal_);
    SetTotal(total_, "合计：%.2f 元", subTotal_);
    pay_.EnableWindow(rows > 0);
    return rows;
}

void CRemitdeskplzddlg::MarkOrderPaid(const std::string& orderNo) {
    for (int row = 0; row < list_.GetRowCount(); ++row) {
        if (list_.GetItemValue(row, "OrderNo") != orderNo) continue;
        CClientDb db;
        if (db.Open(remit::ClientDbPath(RemitProgramDir()))) db.SetPayoutOrderDone(orderNo);
        list_.SetItemValue(row, "Status", "1");
        list_.SetCheck(row, false);
        list_.Invalidate(true);
        return;
    }
}

void CRemitdeskplzddlg::MarkClickedRowPaid() {
    if (clicked_ >= 0 && clicked_ < list_.GetRowCount()) MarkOrderPaid(list_.GetItemValue(clicked_, "OrderNo"));
}

void CRemitdeskplzddlg::OnCheckAll(bool ticked) {
    for (int row = 0; row < list_.GetRowCount(); ++row)
        list_.SetCheck(row, ticked && list_.GetItemValue(row, "Status") == "0");
    list_.Invalidate(true);
    RecalcTotals();
}

void CRemitdeskplzddlg::OnRowClick() {
    const ui::Point pt = list_.GetLastClickPoint();
    const auto [row, column] = list_.HitTestCell(pt);
    if (row < 0 || row >= list_.GetRowCount()) return;
    clicked_ = row;
    const bool unpaid = list_.GetItemValue(row, "Status") == "0";
    if (unpaid && list_.GetVisibleColumnKey(column) == "OPBUTTON" && list_.HitTestButton(row, column, pt.x, pt.y) == 1)
        OpenVoucher(row);
    if (list_.GetItemValue(row, "Status") == "1" && list_.GetCheck(row)) {
        list_.SetCheck(row, false);
        list_.Invalidate(true);
        ui::MessageBox(GetSafeHwnd(), "对不起，该订单已付款，不能再进行付款操作。", "提示", ui::MB_ICONWARNING);
    }
    RecalcTotals();
}

void CRemitdeskplzddlg::OpenVoucher(int row) {
    auto* voucher = main_ ? dynamic_cast<CRemitdeskpzdlg*>(main_->SecondVoucher()) : nullptr;
    if (!voucher) return;
    auto v = [&](const char* key) { return list_.GetItemValue(row, key); };
    const std::string user = Remit().ctx ? Remit().ctx->m_strUserId : std::string();
    const std::pair<const char*, std::string> fields[] = {
        {"ReceiveName", v("ReceiveName")}, {"ReceiveAcc", v("ReceiveAcc")}, {"ReceiveBank", v("ReceiveBank")},
        {"ReceiveBankid", v("ReceiveBankId")}, {"Amount", v("xiaoji")},    {"Rate", v("Rate")},
        {"SmsRate", v("SmsRate")},           {"PayName", ""},             {"PayAcc", ""},
        {"PayBankid", ""},                   {"PayBank", ""},             {"Type", "对外付款"},
        {"Useage", ""},                      {"Note", v("Note")},         {"UserName", user},
        {"OrderNo", v("OrderNo")},           {"Status", "0"},             {"BatchNo", ""},
        {"Transday", TodayText()}};
    ShowWindow(ui::SW_HIDE);
    voucher->ClearFields();
    voucher->m_nOrigin = kVoucherOrigin;
    for (const auto& [key, value] : fields) voucher->SetField(key, value);
    main_->ShowBatchPage(voucher);
    WriteLog("对外付款-付款查询", ("进入批量导入制单付款界面,订单号：" + v("OrderNo")).c_str());
}

void CRemitdeskplzddlg::PayChecked() {
    const int rows = list_.GetRowCount();
    if (rows == 0) {
        ui::MessageBox(GetSafeHwnd(), "请选择未付款订单。", "提示", ui::MB_ICONINFORMATION);
        return;
    }
    std::vector<int> checked;
    for (int row = 0; row < rows; ++row)
        if (list_.GetCheck(row)) checked.push_back(row);
    auto* review = main_ ? dynamic_cast<CRemitdeskplzddlg1*>(main_->Page(BatchReview)) : nullptr;
    if (checked.empty() || !review) return;
    review->Reset();
    review->SetBatchTotals(CRemitdeskplzddlg1::kFromMaking, fen_[0], fen_[1], fen_[2], fen_[3]);
    ShowWindow(ui::SW_HIDE);
    main_->ShowBatchPage(review);
    for (int row : checked) {
        review->AddCell(list_.GetItemValue(row, "ORDERXH"), "ORDERXH");
        for (const char* key : kBatchRowKeys) review->AddCell(list_.GetItemValue(row, key), key);
        review->CommitRow();
    }
    pay_.EnableWindow(false);
}

bool CRemitdeskplzddlg::OnCommand(unsigned id, unsigned code, ui::Hwnd control) {
    switch (id) {
        case kTemplate: DownloadTemplate(); return true;
        case kBrowse: Browse(); return true;
        case kImport: Import(); return true;
        case kPay: PayChecked(); return true;
        case kBankLookup: {
            CRemitdeskbankdlg lookup(this);
            lookup.DoModal();
            return true;
        }
        case kMore:
        case kSteps: return true;
        default: return CRemitdeskPage::OnCommand(id, code, control);
    }
}

ui::LResult CRemitdeskplzddlg::WindowProc(const ui::Message& msg) {
    switch (msg.id) {
        case kOrdersReady:
            AddOrders();
            return 0;
        case kImportDone:
            ImportDone();
            return 0;
        case kProgressText:
            progress_.SetText(msg.text);
            return 0;
        case kProgressRange:
            progress_.SetRange(int(msg.lParam));
            return 0;
        case kProgressPos:
            progress_.SetPos(int(msg.lParam));
            return 0;
        case WM_LIST_CHECKALL:
            OnCheckAll(msg.lParam == 1);
            return 0;
        case WM_NOTIFY:
            if (int(msg.wParam) == kList) {
                if (msg.lParam == NM_CLICK) OnRowClick();
                return 1;
            }
            break;
        default:
            break;
    }
    return CRemitdeskPage::WindowProc(msg);
}
