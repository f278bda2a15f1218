#include "base/daily_log.h"
#include "clientdb/client_db.h"
#include "maindlg.h"
#include "pages.h"
#include "platform/ui/dc.h"
#include "platform/ui/msgbox.h"
#include "receipt_dlg.h"
#include "showprint_dlg.h"
#include "widgets/plugin_helpers.h"

namespace ui = platform::ui;

namespace {
struct Row {
    int labelId;
    const char* label;
    int valueId;
    std::string fund::OrderDetail::*field;
};
// The page's rows: two a line, label then value.
const Row kRows[] = {
    {13006, "订单号", 13007, &fund::OrderDetail::orderNo},       {13041, "商户号", 13056, &fund::OrderDetail::merchNo},
    {13040, "终端号", 13055, &fund::OrderDetail::termNo},        {13066, "结算商户", 13067, &fund::OrderDetail::merchName},
    {13035, "金额", 13052, &fund::OrderDetail::amount},          {13043, "结算标识", 13058, &fund::OrderDetail::transType},
    {13036, "订单类型", 13050, &fund::OrderDetail::type},        {13044, "交易时间", 13057, &fund::OrderDetail::transTime},
    {13037, "交易日期", 13049, &fund::OrderDetail::transDate},   {13045, "处理代码", 13053, &fund::OrderDetail::procCode},
    {13038, "结算日期 ", 13048, &fund::OrderDetail::setDay},     {13047, "卡号", 13061, &fund::OrderDetail::cardNo},
    {13039, "响应码", 13051, &fund::OrderDetail::respCode},      {13046, "系统参考号", 13059, &fund::OrderDetail::sysrefNo},
    {13062, "系统跟踪号", 13063, &fund::OrderDetail::traceNo},   {13064, "支付方式", 13065, nullptr},
    {13042, "操作员", 13054, &fund::OrderDetail::operatorName},  {13068, "备注", 13069, nullptr},
};
}  // namespace

CFundsweepskfkmxdlg::CFundsweepskfkmxdlg(CFundsweepmaindlg* main) : CFundsweepbasedlg(main, "付款明细"), main_(main) {
    SetTemplateFont("宋体", 12);
}

bool CFundsweepskfkmxdlg::OnInitDialog() {
    SetBackgroundColor(ui::Rgb(255, 255, 255));
    const std::uint32_t child = ui::WS_CHILD | ui::WS_VISIBLE;
    for (std::size_t i = 0; i < std::size(kRows); ++i) {
        const int x = i % 2 ? 380 : 40, y = 60 + int(i / 2) * 30;
        labels_[kRows[i].labelId].Create(kRows[i].label, child, {x, y, x + 90, y + 18}, this, kRows[i].labelId);
        values_[kRows[i].valueId].Create("", child, {x + 95, y, x + 330, y + 18}, this, kRows[i].valueId);
    }
    reprint_.Create("重打签购单", child, {40, 345, 140, 367}, this, kReprint);
    receipt_.Create("生成回单", child, {150, 345, 250, 367}, this, kReceipt);
    back_.Create("返回", child, {260, 345, 360, 367}, this, kBack);
    for (CUIButton* b : {&reprint_, &receipt_, &back_}) b->SetBitmaps(13038, 13037, 13035, 13036, false);
    reprint_.SetCaption("重打签购单", 0);
    receipt_.SetCaption("生成回单", 0);
    back_.SetCaption("返回", 0);
    return true;
}

int CFundsweepskfkmxdlg::ShowDetail(const std::string& orderNo, bool showErrors) {
    bankName_.clear();
    // The exchange runs off the UI thread; the window takes no input meanwhile.
    fund::OrderDetail d;
    std::string error;
    const int rc = main_->RunBehindOverlay([&] { return fund::QueryDetail7013(orderNo, d, error); });
    if (rc != 0 && rc != fund::kNoUserData) {
        if (showErrors) ui::MessageBox(GetSafeHwnd(), error, "提示", ui::MB_OK | ui::MB_ICONERROR);
        return 1;
    }
    std::string no = d.orderNo;
    no.erase(0, no.find_first_not_of(' '));
    if (rc == fund::kNoUserData || no.empty()) return 1;
    orderNo_ = d.orderNo;
    amount_ = d.amount;
    rate_ = d.rate;
    payer_ = d.payer;
    bankName_ = d.bankName;
    cardNo_ = d.cardNo;
    fund::TranslateCodes(d);
    d.cardNo = clientdb::MaskCardNo(d.cardNo);
    for (const Row& r : kRows)
        values_[r.valueId].SetWindowText(r.field ? d.*(r.field) : (r.valueId == 13065 ? "银行卡" : ""));
    return 0;
}

std::string CFundsweepskfkmxdlg::ValueText(int id) const {
    const auto it = values_.find(id);
    return it == values_.end() ? std::string() : it->second.GetWindowText();
}

void CFundsweepskfkmxdlg::OnReprint() {
    CShowprintdlg dlg("资金归集重打签购单", this);
    dlg.SetSaleOnly(true);
    dlg.SetData(orderNo_.substr(0, fund::kOrderNoMax), "", amount_, 2);
    dlg.DoModal();
}

void CFundsweepskfkmxdlg::OnMakeReceipt() {
    CFundsweephdfddlg dlg(main_, this);
    // The whole number for the payee book; the receipt shows it masked.
    dlg.m_input = {amount_, rate_, "", "", orderNo_, bankName_, cardNo_, payer_};
    dlg.DoModal();
}

void CFundsweepskfkmxdlg::OnBack() {
    main_->Tabs().SelectTab(1, 0, 0);
}

void CFundsweepskfkmxdlg::OnPaint() {
    ui::PaintDc dc(this);
    dc.FillSolidRect(GetClientRect(), ui::Rgb(255, 255, 255));
    DrawBitmapAt(dc, 13042, 20, 35);
}

bool CFundsweepskfkmxdlg::OnCommand(unsigned id, unsigned code, ui::Hwnd control) {
    switch (id) {
        case kReprint:
            OnReprint();
            return true;
        case kReceipt:
            OnMakeReceipt();
            return true;
        case kBack:
            OnBack();
            return true;
        default:
            return CFundsweepbasedlg::OnCommand(id, code, control);
    }
}
