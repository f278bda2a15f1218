#include "detail_pages.h"

#include "clientdb/client_db.h"
#include "detail_module.h"
#include "platform/ui/dc.h"
#include "platform/ui/messages.h"

namespace ui = platform::ui;

namespace {
constexpr int kOk = 11000;
constexpr int kGoodsOk = 11030, kReprint = 11031, kCancelPay = 11032, kConfirmPay = 11033;
}  // namespace

CDetailPage::CDetailPage(ui::Window* parent) : Dialog(parent) {
    SetTemplate("", ui::WS_CHILD, {740, 340});
}

bool CDetailPage::OnEraseBkgnd(ui::Dc& dc) {
    dc.FillSolidRect(GetClientRect(), ui::Rgb(255, 255, 255));
    return true;
}

std::optional<ui::Brush> CDetailPage::OnCtlColor(ui::Dc& dc, ui::Window* child, unsigned ctlColor) {
    if (ctlColor != ui::CTLCOLOR_STATIC || !dynamic_cast<ui::Static*>(child)) return std::nullopt;
    dc.SetBkMode(ui::TRANSPARENT);
    dc.SetTextColor(ui::Rgb(0, 0, 0));
    return ui::Brush::Hollow();
}

void CDetailPage::CloseDetailWindow() {
    for (ui::Window* w = GetParent(); w; w = w->GetParent())
        if (!w->GetParent()) {
            w->PostMessage(ui::WM_CLOSE);
            return;
        }
}

void CDetailPage::MakeButton(CUIButton& b, int id, const char* text, const ui::Rect& r, bool shown) {
    b.Create(text, ui::WS_CHILD | ui::WS_TABSTOP | (shown ? ui::WS_VISIBLE : 0), r, this, id);
    b.SetBitmaps(11009, 11008, 11010, 11007, false);
    b.SetCaption(text, 0);
    b.SetTextColor(ui::Rgb(255, 255, 255));
    b.SetFontHeight(14);
    if (!shown) b.ShowWindow(ui::SW_HIDE);  // stays hidden when the page shows
}

std::string CDetailPage::StorePath() const {
    const HostContext* ctx = Module().ctx;
    return (ctx ? ctx->m_strAppDir : std::string()) + "client.db";
}

// ---- base information ----

bool CCBaseinfodlg::OnInitDialog() {
    clientdb::OrderSummary summary;
    {
        CClientDb db;
        if (db.Open(StorePath())) {
            db.GetOrderSummary(Module().params.Last("ORDERNO"));
            summary = db.orderSummary();
        }
    }
    info_ = orderdetail::BaseInfoOf(summary);
    const struct {
        const char* label;
        int id;
        const std::string* value;
    } fields[] = {{"订单号", 11008, &info_.orderNo},    {"订单类型 ", 11009, &info_.type},
                  {"下单时间", 11010, &info_.date},     {"审核状态", 11011, &info_.audit},
                  {"买家姓名", 11012, &info_.buyer},    {"邮   箱", 11013, &info_.email},
                  {"交易地址", 11014, &info_.transAdd}, {"订单金额", 11022, &info_.amount},
                  {"付款方式", 11023, &info_.payWay},   {"付款时间", 11024, &info_.payTime},
                  {"订单状态", 11025, &info_.payState}, {"联系方式", 11026, &info_.contact},
                  {"原订单号", 11028, &info_.voided}};
    const std::uint32_t style = ui::WS_CHILD | ui::WS_VISIBLE;
    for (int i = 0; i < int(std::size(fields)); ++i) {
        const int col = i < 7 ? 0 : 1, row = i < 7 ? i : i - 7;
        const int x = 10 + col * 360, y = 35 + row * 38;
        const bool voided = fields[i].id == 11028;
        auto label = std::make_unique<ui::Static>();
        label->Create(fields[i].label, voided && !info_.showVoided ? ui::WS_CHILD : style, {x + 8, y + 10, x + 90, y + 30},
                      this, voided ? 11027 : 0);
        auto value = std::make_unique<ui::Static>();
        value->Create(*fields[i].value, voided && !info_.showVoided ? ui::WS_CHILD : style,
                      {x + 96, y + 10, x + 350, y + 30}, this, fields[i].id);
        if (voided && !info_.showVoided) {
            label->ShowWindow(ui::SW_HIDE);
            value->ShowWindow(ui::SW_HIDE);
        }
        texts_.push_back(std::move(label));
        texts_.push_back(std::move(value));
    }
    MakeButton(ok_, kOk, "确定", {320, 300, 420, 330}, true);
    return true;
}

bool CCBaseinfodlg::OnCommand(unsigned id, unsigned code, ui::Hwnd control) {
    if (int(id) == kOk) return CloseDetailWindow(), true;
    return CDetailPage::OnCommand(id, code, control);
}

// ---- goods ----

bool CGoodinfodlg::OnInitDialog() {
    const orderdetail::ParamList& p = Module().params;
    orderNo_ = p.Last("ORDERNO");
    const std::string viewCheck = p.Last("VIEWCHECK");
    grid_.Create({10, 10, 730, 250}, this, 11024);
    grid_.SetCols(9);
    grid_.SetRows(1);
    for (int c = 0; c < 9; ++c) {
        grid_.SetTextMatrix(0, c, orderdetail::kGoodsHeaders[c]);
        grid_.SetColWidth(c, orderdetail::kGoodsTwips[c] / 15);
        grid_.SetColAlignment(c, c == 2 ? ui::DT_LEFT : ui::DT_CENTER);
    }
    const std::uint32_t style = ui::WS_CHILD | ui::WS_VISIBLE;
    count_.Create("数量:", style, {10, 262, 160, 282}, this, 11029);
    saved_.Create("节省:", style, {170, 262, 330, 282}, this, 11027);
    discount_.Create("整单折扣率:", style, {340, 262, 520, 282}, this, 11026);
    total_.Create("合计:", style, {530, 262, 730, 282}, this, 11028);
    const bool view = viewCheck == "TRUE", pay = viewCheck == "FALSE";
    MakeButton(ok_, kGoodsOk, "确定", {220, 300, 320, 330}, view);
    MakeButton(reprint_, kReprint, "重打印", {420, 300, 520, 330}, false);
    MakeButton(cancelPay_, kCancelPay, "取消付款", {420, 300, 520, 330}, pay);
    MakeButton(confirmPay_, kConfirmPay, "确认付款", {220, 300, 320, 330}, pay);
    CClientDb db;
    if (!db.Open(StorePath())) return true;
    if (view) reprint_.ShowWindow(db.IsOrderPaidByCard(orderNo_) ? ui::SW_SHOW : ui::SW_HIDE);
    std::string flag;
    db.LoadOrderForReceipt(orderNo_, flag);
    const std::vector<clientdb::OrderLineRecord> lines = db.lineList();
    const clientdb::ReceiptTotals totals = db.receiptTotals();
    db.Close();
    Fill(lines, totals);
    return true;
}

void CGoodinfodlg::Fill(const std::vector<clientdb::OrderLineRecord>& lines, const clientdb::ReceiptTotals& totals) {
    grid_.SetRedraw(false);
    int k = 0;
    for (const auto& line : lines) {
        ++k;
        subtotalSum_ += std::atof(line.Subtotal.c_str());
        // Blank rows up to the order's number of pieces.
        const int wanted = std::max(k, std::atoi(line.TotalNum.c_str()));
        if (grid_.GetRows() < wanted + 1) grid_.SetRows(wanted + 1);
        if (!grid_.GetTextMatrix(k, 0).empty()) continue;
        for (int c = 0; c < grid_.GetCols(); ++c)
            grid_.SetTextMatrix(k, c, orderdetail::GoodsCell(line, k, grid_.GetTextMatrix(0, c)));
    }
    grid_.SetRedraw(true);
    count_.SetWindowText("数量:" + totals.TotalNum + "件");
    saved_.SetWindowText("节省:" + totals.SaveCash + "元");
    discount_.SetWindowText("整单折扣率:" + totals.AllDiscount);
    total_.SetWindowText("合计:" + totals.amount + "元");
    amount_ = totals.amount;
}

void CGoodinfodlg::RequestPayment() {
    const std::string text = orderdetail::PayRequestText(amount_, subtotalSum_);
    if (const ui::Hwnd to = Module().payWindow)
        ui::SendMessage(to, WM_PAY_SAVED_ORDER, ui::WParam(text.c_str()), ui::LParam(GetSafeHwnd()));
}

bool CGoodinfodlg::OnCommand(unsigned id, unsigned code, ui::Hwnd control) {
    switch (id) {
        case kConfirmPay:
            RequestPayment();
            return true;
        case kCancelPay:
        case kGoodsOk:
            CloseDetailWindow();
            return true;
        default:
            return CDetailPage::OnCommand(id, code, control);
    }
}
