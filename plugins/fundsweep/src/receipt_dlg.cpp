#include "receipt_dlg.h"

#include "fundsweep/collection.h"
#include "maindlg.h"
#include "platform/ui/dc.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/messages.h"
#include "platform/ui/msgbox.h"
#include "remitdesk/settings.h"

namespace ui = platform::ui;

namespace {
// The value statics in the placeholder list's order (%A1, %A2, %B1 ... %H2).
constexpr int kFieldIds[] = {13084, 13006, 13085, 13092, 13086, 13093, 13087, 13094,
                             13088, 13095, 13098, 13012, 13089, 13013, 13090, 13096};
// Where each static sits on the receipt (left, top) and how wide it is.
constexpr int kPlaces[][3] = {{80, 40, 150},  {420, 40, 180}, {130, 80, 200}, {470, 80, 200},
                              {130, 110, 200}, {470, 110, 200}, {130, 140, 200}, {470, 140, 200},
                              {130, 175, 200}, {470, 175, 200}, {130, 205, 200}, {470, 205, 200},
                              {130, 235, 200}, {470, 235, 200}, {130, 265, 200}, {470, 265, 200}};
}  // namespace

CFundsweephdfddlg::CFundsweephdfddlg(CFundsweepmaindlg* main, ui::Window* owner) : Dialog(owner), main_(main) {
    SetTemplate("电子回单", ui::WS_POPUP | ui::WS_CAPTION | ui::WS_SYSMENU, ui::Size{700, 360});
    SetTemplateFont("宋体", 10);
}

bool CFundsweephdfddlg::OnInitDialog() {
    SetBackgroundColor(ui::Rgb(255, 255, 255));
    const std::uint32_t child = ui::WS_CHILD | ui::WS_VISIBLE;
    for (std::size_t i = 0; i < std::size(kFieldIds); ++i) {
        const int* p = kPlaces[i];
        fields_[kFieldIds[i]].Create("", child, {p[0], p[1], p[0] + p[2], p[1] + 18}, this, kFieldIds[i]);
    }
    feeLabel_.Create("服务费", child, {30, 205, 120, 223}, this, 13097);
    close_.Create("关闭", child, {250, 310, 330, 334}, this, kClose);
    save_.Create("保存", child, {350, 310, 430, 334}, this, kSave);
    for (CUIButton* b : {&close_, &save_}) b->SetBitmaps(13038, 13037, 13035, 13036, false);
    close_.SetCaption("关闭", 0);
    save_.SetCaption("保存", 0);
    FillReceipt();
    return true;
}

void CFundsweephdfddlg::FillReceipt() {
    for (auto& [id, field] : fields_) field.SetWindowText("");
    const std::string& dir = main_->programDir();
    const HostContext* ctx = main_->context();
    const std::string bank = fund::PayerBank(dir, m_input.cardNo, m_input.bankName);
    const fund::Placeholders pairs = fund::ReceiptPlaceholders(m_input, main_->Account().MerbailBank, bank,
                                                               ctx ? ctx->m_strUserId : "",
                                                               fund::NowText().substr(0, 10));
    for (std::size_t i = 0; i < pairs.size() && i < std::size(kFieldIds); ++i)
        fields_[kFieldIds[i]].SetWindowText(pairs[i].second);
}

std::string CFundsweephdfddlg::FieldText(int id) const {
    const auto it = fields_.find(id);
    return it == fields_.end() ? std::string() : it->second.GetWindowText();
}

void CFundsweephdfddlg::OnSave() {
    static const char* const kNames[] = {"%A1", "%A2", "%B1", "%B2", "%C1", "%C2", "%D1", "%D2",
                                         "%E1", "%E2", "%F1", "%F2", "%G1", "%G2", "%H1", "%H2"};
    fund::Placeholders pairs;
    for (std::size_t i = 0; i < std::size(kFieldIds); ++i) pairs.emplace_back(kNames[i], FieldText(kFieldIds[i]));
    ui::SaveFileRequest request;
    request.filter = "Html文件(*.html)|*.html|";
    request.promptOverwrite = true;
    const std::string chosen = ui::RunSaveFileDialog(GetSafeHwnd(), request);
    if (chosen.empty()) return;
    const std::string& dir = main_->programDir();
    const int rc = fund::WriteReceiptFile(dir, remit::InfoValue(dir, "FundReceiptWebBase", ""),
                                          fund::ReceiptSavePath(chosen), pairs);
    if (rc == 1)
        ui::MessageBox(GetSafeHwnd(), "回单模板不能读取，未能保存！", "提示", ui::MB_OK | ui::MB_ICONWARNING);
    else if (rc == 2)
        ui::MessageBox(GetSafeHwnd(), "回单文件不能写入，未能保存！", "提示", ui::MB_OK | ui::MB_ICONWARNING);
}

void CFundsweephdfddlg::OnPaint() {
    ui::PaintDc dc(this);
    dc.FillSolidRect(GetClientRect(), ui::Rgb(255, 255, 255));
    dc.SelectObject(ui::Pen(ui::PS_SOLID, 1, 0x808080));
    dc.SelectObject(ui::Brush::Hollow());
    dc.Rectangle(20, 70, 680, 295);
    // The receipt's printed labels (the picture of the form in the product).
    dc.SetBkMode(ui::TRANSPARENT);
    const struct {
        int x, y;
        const char* text;
    } labels[] = {{20, 40, "记账日期："}, {360, 40, "订单号："},   {30, 80, "付款人 全称"},  {370, 80, "收款人 全称"},
                  {30, 110, "账号"},        {370, 110, "账号"},       {30, 140, "开户银行"},     {370, 140, "开户银行"},
                  {30, 175, "付款金额"},    {370, 175, "业务类别"},   {370, 205, "用途"},        {30, 235, "金额合计"},
                  {370, 235, "备注"},       {30, 265, "制单日期"},    {370, 265, "制单员"}};
    for (const auto& l : labels) dc.TextOut(l.x, l.y, l.text);
}

bool CFundsweephdfddlg::OnCommand(unsigned id, unsigned code, ui::Hwnd control) {
    if (id == kSave) {
        OnSave();
        return true;
    }
    if (id == kClose) {
        EndDialog(ui::IDCANCEL);
        return true;
    }
    return Dialog::OnCommand(id, code, control);
}
