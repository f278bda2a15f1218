/*
 * Runs a payout from the form to the paid order, over two pages. The entry page collects payee,
 * amount and payer; Submit checks them, obtains a quote, keeps both as bill_ and quote_, fills the
 * confirm page and switches to it. There OnConfirm creates and confirms the order on worker_, and
 * StepDone returns to the UI thread to run the card dialog and set the outcome. orderNo_, state_
 * and inFlight_ decide what the confirm button does next: create an order, retry the same one, or
 * reprint.
 */
#include "entry_page.h"

#include <algorithm>
#include <cctype>
#include <ctime>

#include "base/host_context.h"
#include "clientdb/client_db.h"
#include "commonui/html_template.h"
#include "maindlg.h"
#include "payee_dlg.h"
#include "platform/ui/dc.h"
#include "platform/ui/msgbox.h"
#include "remitdesk/books.h"
#include "remitdesk/local_data.h"
#include "remitdesk/params.h"
#include "remitdesk/settings.h"
#include "remitdesk/utilities.h"
#include "remitdesk_state.h"
#include "showprint_dlg.h"

namespace ui = platform::ui;

namespace {

// Field keys are compared in lower case. The unsigned char parameter matters, since std::tolower
// is undefined for negative values, which bytes above 127 can be as plain char.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// The text of the selected item, or an empty string when nothing is selected, so GetLBText is not
// called with a negative index.
std::string Shown(const CComboBoxXP& combo) {
    const int sel = combo.GetCurSel();
    return sel < 0 ? std::string() : combo.GetLBText(sel);
}

// The local date. tm_year counts from 1900 and tm_mon from 0, so 124, 0 and 5 give 2024-01-05.
std::string Today() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char text[48];
    std::snprintf(text, sizeof text, "%d-%.2d-%.2d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    return text;
}

HostContext* Host() {
    return Remit().ctx;
}

// A label's text as it is read and as it is painted.
void SetLabel(CUILabel& label, const std::string& text) {
    label.SetWindowText(text);
    label.SetLabelText(text, "");
}

}  // namespace

// ---- the entry page ----

CRemitdeskfkzddlg::CRemitdeskfkzddlg(CRemitdeskmaindlg* main)
    : CRemitdeskPage(main, Entry, 8013, "付款制单"),
      main_(main),
      progress_(this),
      pickers_({this, &bank_, &province_, &city_, &branch_, &keyword_, &caption_, &provinceLabel_, &progress_}) {
    pickers_.selectFetched = false;
    // The pickers report true when they become busy, while the main window's SetBusy takes false
    // for that state, hence the negation.
    pickers_.busy = [this](bool on) {
        if (main_) main_->SetBusy(!on);
    };
}

CRemitdeskfkzddlg::~CRemitdeskfkzddlg() {
    // Background work of the pickers is joined while the controls they were given still exist.
    pickers_.Join();
    DestroyWindow();
}

// An id not listed gives the note edit, so the caller gets a valid reference but no sign of a
// wrong id. Combo and Label fall back in the same way, to the purpose list and the caption.
CUIEdit& CRemitdeskfkzddlg::Edit(int id) {
    switch (id) {
        case kName: return name_;
        case kAccount: return account_;
        case kKeyword: return keyword_;
        case kMobile: return mobile_;
        case kAmount: return amount_;
        default: return note_;
    }
}

CComboBoxXP& CRemitdeskfkzddlg::Combo(int id) {
    switch (id) {
        case kBank: return bank_;
        case kProvince: return province_;
        case kCity: return city_;
        case kBranch: return branch_;
        default: return purpose_;
    }
}

CUILabel& CRemitdeskfkzddlg::Label(int id) {
    switch (id) {
        case kSms: return sms_;
        case kAddToBook: return addToBook_;
        case kCapitals: return capitals_;
        case kPayerTitle: return payerTitle_;
        case kPayerName: return payerName_;
        case kPayerAccount: return payerAccount_;
        case kPayerBank: return payerBank_;
        default: return caption_;
    }
}

bool CRemitdeskfkzddlg::OnInitDialog() {
    const std::uint32_t child = ui::WS_CHILD | ui::WS_VISIBLE, drop = child | ui::CBS_DROPDOWNLIST;
    const ui::ColorRef red = ui::Rgb(255, 0, 0), green = ui::Rgb(0, 128, 0), black = ui::Rgb(0, 0, 0);
    // Makes a label that has no member of its own. texts_ owns it, because the object has to
    // outlive this function as long as its window does. A colour of 0, which is also black, leaves
    // the label's default.
    auto text = [&](const std::string& t, ui::Rect r, int id = 0, ui::ColorRef colour = 0,
                    std::uint32_t style = ui::WS_CHILD | ui::WS_VISIBLE) {
        texts_.push_back(std::make_unique<CUILabel>());
        texts_.back()->Create(t, style, r, this, id);
        if (colour) texts_.back()->SetTextColor(colour);
    };
    text("1.请填写收款人信息", {20, 8, 300, 24});
    text("填写账单信息》确认账单刷卡付款》付款成功", {250, 8, 540, 24});
    text("带红色“*”都是必填项", {560, 8, 760, 24});
    text("*收款人姓名", {20, 36, 120, 52});
    name_.Create("", child | ui::WS_BORDER, {120, 32, 330, 52}, this, kName);
    text("*收款人卡（账）号", {345, 36, 465, 52});
    account_.Create("", child | ui::WS_BORDER, {465, 32, 700, 52}, this, kAccount);
    account_.m_nMode = 1;
    text("*收款行别", {20, 64, 120, 80});
    bank_.CreateFromTemplate(drop, {120, 60, 330, 80}, this, kBank);
    regionMode_.Create("地区查询", child, {345, 58, 420, 80}, this, kRegionMode);
    numberMode_.Create("行号查询", child, {425, 58, 500, 80}, this, kNumberMode);
    provinceLabel_.Create("*请选择省份地区", child, {20, 92, 120, 108}, this, kProvinceLabel);
    province_.CreateFromTemplate(drop, {120, 88, 220, 108}, this, kProvince);
    city_.CreateFromTemplate(drop, {225, 88, 330, 108}, this, kCity);
    caption_.Create("分行行号", child, {345, 92, 420, 108}, this, kCaption);
    keyword_.Create("", child | ui::WS_BORDER, {420, 88, 640, 108}, this, kKeyword);
    search_.Create("搜索", child, {645, 86, 700, 110}, this, kSearch);
    text("*开户网点", {20, 120, 120, 136});
    branch_.CreateFromTemplate(drop, {120, 116, 500, 136}, this, kBranch);
    // Each row pairs a hint with a link. The link ids come back in OnCommand, where they start a
    // sync for head banks, cities or branches.
    const struct {
        CUILabel* hint;
        CUIButton* link;
        const char* text;
        int hintId, id, y;
    } links[] = {{&bankHint_, &bankLink_, "如果没有找到收款行别信息，请点", 8145, kBankLink, 144},
                 {&cityHint_, &cityLink_, "如果没有找到省份所对应的城市信息，请点", 8143, kCityLink, 162},
                 {&branchHint_, &branchLink_, "如果没有找到开户网点信息，请点", 8142, kBranchLink, 180}};
    for (const auto& l : links) {
        l.hint->Create(l.text, child, {120, l.y, 400, l.y + 16}, this, l.hintId);
        l.hint->SetTextColor(green);
        l.link->Create("这里", child, {400, l.y, 432, l.y + 16}, this, l.id);
        l.link->SetTextStyle(false, true, 8083, ui::Rgb(66, 66, 255), ui::Rgb(0, 0, 255), ui::Rgb(255, 0, 0),
                             ui::Rgb(0, 0, 0));
    }
    sms_.Create("向收款人发送通知，费用0.2元/条", child, {120, 202, 380, 218}, this, kSms);
    sms_.m_nMode = 1;
    text("收款人手机号", {20, 226, 120, 242});
    mobile_.Create("", child | ui::WS_BORDER, {120, 222, 330, 242}, this, kMobile);
    mobile_.m_nMode = 1;
    // Stays disabled until the SMS box is ticked; OnCommand switches it with the box.
    mobile_.EnableWindow(false);
    addToBook_.Create("添加到常用收款人", child, {345, 226, 500, 242}, this, kAddToBook);
    addToBook_.m_nMode = 1;
    choosePayee_.Create("收款人", child, {710, 30, 770, 54}, this, kChoosePayee);

    text("2.请填写汇款信息", {20, 268, 300, 284});
    text("*付款金额", {20, 294, 120, 310});
    amount_.Create("", child | ui::WS_BORDER, {120, 290, 260, 310}, this, kAmount);
    amount_.SetLimitText(10);
    text("元", {264, 294, 280, 310}, kYuan);
    capitals_.Create("大写：", child, {290, 294, 700, 310}, this, kCapitals);
    capitals_.SetTextColor(black);
    text("*用途", {20, 322, 120, 338});
    // Unlike the other lists this one accepts typed text, which is why ReadForm takes its window
    // text and Submit adds a new purpose to the list.
    purpose_.CreateFromTemplate(child | ui::CBS_DROPDOWN, {120, 318, 330, 338}, this, kPurpose);
    text("备注", {345, 322, 400, 338});
    note_.Create("", child | ui::WS_BORDER, {400, 318, 700, 338}, this, kNote);

    text("3.请选择付款人信息", {20, 364, 300, 380});
    payerTitle_.Create("*请选择付款（卡）账号：", child, {20, 390, 200, 406}, this, kPayerTitle);
    choosePayer_.Create("选择付款人", child, {200, 386, 290, 410}, this, kChoosePayer);
    addPayer_.Create("新增付款人", child, {295, 386, 385, 410}, this, kAddPayer);
    text("(如无付款人信息，请新增付款人账号资料)", {390, 390, 700, 406}, 8125, green);
    payerName_.Create("开户姓名：", child, {20, 416, 260, 432}, this, kPayerName);
    payerAccount_.Create("开户账号：", child, {260, 416, 520, 432}, this, kPayerAccount);
    payerBank_.Create("开户地址：", child, {520, 416, 780, 432}, this, kPayerBank);
    choosePayer_.EnableWindow(false);  // until the pickers are filled
    choosePayee_.EnableWindow(false);
    submit_.Create("提  交", child, {340, 444, 440, 474}, this, kSubmit);
    submit_.SetBitmaps(8034, 8033, 8031, 8031, false);
    submit_.SetCaption("提  交", 0);
    // The agreement line and the balance query are made but never shown.
    const std::uint32_t hidden = ui::WS_CHILD;
    text("同意《", {250, 424, 290, 440}, kAgree, 0, hidden);
    text("对外付款协议", {290, 424, 370, 440}, kAgreement, 0, hidden);
    text("》", {370, 424, 384, 440}, kAgreeEnd, black, hidden);
    balance_.Create("余额查询", hidden, {460, 444, 540, 474}, this, kBalance);
    for (int id : {kAgree, kAgreement, kAgreeEnd, kBalance}) GetDlgItem(id)->ShowWindow(ui::SW_HIDE);
    // The notes under the form.
    const struct {
        const char* text;
        int id;
    } notes[] = {{"温馨提示：", 8089},
                 {"1、支持国内各大商业银行转账；2、不支持信用卡转账；", 8090},
                 {"3、转账金额最低1元，最高不超过50万元；", 13143},
                 {"4、到账时间：资金清算时效为T+1（T代表交易当天），节假日顺延，到账时间以银行处理时间为准。", 13144}};
    int y = 482;
    for (const auto& n : notes) {
        text(n.text, {20, y, 775, y + 16}, n.id, red);
        y += 17;
    }
    batch_.Create("批量制单", child, {560, 444, 660, 474}, this, kBatch);
    batch_.SetBitmaps(8034, 8033, 8031, 8031, false);
    batch_.SetCaption("批量制单", 0);
    pickers_.SetModeOnly(true);  // the caption says 分行行号 until a mode is chosen
    regionMode_.SetSelected(true);
    return true;
}

// Paints three panels, one for each numbered step of the form, and the pointers between them. The
// coordinates match the control positions in OnInitDialog, so moving controls there means
// adjusting the panels here.
void CRemitdeskfkzddlg::OnPaint() {
    ui::PaintDc dc(this);
    const ui::Rect rc = GetClientRect();
    dc.FillSolidRect(rc, ui::Rgb(255, 255, 255));
    const ui::ColorRef frame = ui::Rgb(198, 208, 218);
    const std::pair<int, int> panels[] = {{4, 250}, {264, 346}, {360, 438}};
    const auto colours = remit::GradientRows(198, 208, 218, 80);
    for (const auto& [top, bottom] : panels) {
        // The shading stops at the panel's bottom edge if there are more gradient rows than fit:
        // the third panel, from 360 to 438, has room for i = 0 to 76.
        for (std::size_t i = 0; i < colours.size() && top + 1 + int(i) < bottom; ++i)
            dc.FillSolidRect({11, top + 1 + int(i), rc.right - 11, top + 2 + int(i)}, colours[i]);
        dc.Draw3dRect({10, top, rc.right - 10, bottom}, frame, frame);
    }
    // Between two panels a line that points down to the next step.
    ui::Pen pen(ui::PS_SOLID, 1, frame);
    const ui::Pen old = dc.SelectObject(pen);
    for (std::size_t i = 0; i + 1 < std::size(panels); ++i) {
        // The line runs just above the middle of the gap. Between 250 and 264 that gives y = 254,
        // with the tip 7 lower at 261, still clear of the next panel.
        const int y = (panels[i].second + panels[i + 1].first) / 2 - 3, tip = 60;
        dc.MoveTo(10, y);
        dc.LineTo(tip - 7, y);
        dc.LineTo(tip, y + 7);
        dc.LineTo(tip + 7, y);
        dc.LineTo(rc.right - 10, y);
    }
    // The old pen goes back before pen is destroyed, since a GDI object should not be deleted
    // while it is selected into a device context.
    dc.SelectObject(old);
}

// Empties the form after a paid order. The purpose, the mobile number and both tick boxes keep
// their values, and bill_ and quote_ are not touched. The call is counted even when there is no
// window yet.
void CRemitdeskfkzddlg::ClearForm() {
    ++clears_;
    if (!GetSafeHwnd()) return;
    for (CUIEdit* e : {&name_, &account_, &amount_, &note_}) e->SetWindowText("");
    for (CComboBoxXP* c : {&branch_, &province_, &city_, &bank_}) c->SetCurSel(-1);
    SetLabel(payerTitle_, "*请选择付款（卡）账号：");
    SetLabel(payerName_, "开户姓名：");
    SetLabel(payerAccount_, "开户账号：");
    SetLabel(payerBank_, "开户地址：");
    // The payer has to be emptied along with its labels: ReadForm takes the payer from this field
    // and not from the text on screen.
    payer_ = {};
}

// Adds the purposes stored in the local database. If that cannot be opened, the list stays as it
// is. Empty entries, the literal text "(null)" and purposes already listed are skipped, so a
// repeated call adds no duplicates.
void CRemitdeskfkzddlg::FillPurposes() {
    CClientDb db;
    std::vector<std::string> purposes;
    if (db.Open(remit::ClientDbPath(RemitProgramDir()))) db.GetOrderUsages(purposes);
    for (const auto& p : purposes)
        if (!p.empty() && p != "(null)" && !purpose_.HasText(p)) purpose_.AddItem("", p);
}

// Loads the selection lists. Provinces and banks are rebuilt from scratch, while purposes are only
// added to, so those typed by the user survive. The two choose buttons are enabled last, because
// choosing a payee selects by key in these lists.
void CRemitdeskfkzddlg::FillPickers() {
    ++pickerFills_;
    FillPurposes();
    province_.ResetContent();
    for (const auto& p : remit::Provinces()) province_.AddItem(p.ProvID, p.ProvName);
    bank_.ResetContent();
    for (const auto& b : remit::HeadBanks()) bank_.AddItem(b.FBankId, b.FBankName);
    choosePayer_.EnableWindow(true);
    choosePayee_.EnableWindow(true);
}

// Takes one field of a payee, its key in any case. The province has to come before the city,
// because it fills the list from which the city is selected.
void CRemitdeskfkzddlg::SetPayeeField(const std::string& key, const std::string& value) {
    CRemitdeskPage::SetPayeeField(key, value);
    const std::string k = Lower(key);
    if (k == "name") name_.SetWindowText(value);
    if (k == "account") account_.SetWindowText(value);
    if (k == "provid") {
        province_.SelectByKey(value);
        pickers_.FillCities(value);
    }
    if (k == "cityid") city_.SelectByKey(value);
    if (k == "nombankid") bank_.SelectByKey(value);
    if (k == "bankid") {
        // The branch list may arrive after this call has returned, so the callback holds its own
        // copy of the key. It selects only if the loaded list does not already stand on that
        // branch.
        pickers_.LoadBranches(value, [this, value] {
            if (branch_.GetSelectedKey() != value) branch_.SelectByKey(value);
        });
    }
    if (k == "phone") mobile_.SetWindowText(value);
}

// Keeps the whole payer, including the bank id, which no label shows. ReadForm later copies it
// from payer_.
void CRemitdeskfkzddlg::SetPayer(const remit::PayoutPayer& payer) {
    payer_ = payer;
    SetLabel(payerName_, "开户姓名：" + payer.name);
    SetLabel(payerAccount_, "开户账号：" + payer.account);
    SetLabel(payerBank_, "开户地址：" + payer.bank);
    for (CUILabel* l : {&payerName_, &payerAccount_, &payerBank_}) l->Invalidate(true);
}

// Takes a snapshot of the controls. For the bank and the branch both key and text are read: the
// text of the bank goes into the account check, and the branch goes to the confirm page as both.
remit::PayoutForm CRemitdeskfkzddlg::ReadForm() const {
    remit::PayoutForm f;
    f.payeeName = name_.GetWindowText();
    f.account = account_.GetWindowText();
    f.bankKind = bank_.GetSelectedKey();
    f.bankKindText = Shown(bank_);
    f.provId = province_.GetSelectedKey();
    f.cityId = city_.GetSelectedKey();
    f.branchKey = branch_.GetSelectedKey();
    f.branchText = Shown(branch_);
    f.amount = amount_.GetWindowText();
    f.purpose = purpose_.GetWindowText();
    f.note = note_.GetWindowText();
    f.mobile = mobile_.GetWindowText();
    f.sms = sms_.IsTicked();
    f.addToBook = addToBook_.IsTicked();
    f.payer = payer_;
    return f;
}

// Shows why a submission was turned down. The focus moves only for the mobile field, whose id
// Submit passes to QuotePayout so that a refusal can name it.
void CRemitdeskfkzddlg::Refuse(const remit::Refusal& r) {
    ui::MessageBox(GetSafeHwnd(), r.text, r.caption, r.error ? ui::MB_ICONERROR : ui::MB_ICONWARNING);
    if (r.focus == kMobile) mobile_.SetFocus();
}

// Checks in a fixed order and stops at the first refusal: payee fields, payer and amount, account
// against bank, then the quote. Up to that point nothing has reached the confirm page, so the user
// stays on the form with the input in place.
void CRemitdeskfkzddlg::Submit() {
    remit::PayoutForm f = ReadForm();
    if (auto r = remit::CheckPayeeFields(f)) return Refuse(*r);
    // A new purpose joins the list once the payee fields have passed, even if a later check
    // refuses the form.
    if (!purpose_.HasText(f.purpose)) purpose_.AddItem("", f.purpose);
    if (auto r = remit::CheckPayerAndAmount(f)) return Refuse(*r);
    if (!remit::CheckAccountBank(f.account, f.bankKindText)) {
        remit::Refusal r;
        r.text = remit::kAccountBankMismatch;
        return Refuse(r);
    }
    const remit::QuoteResult q = remit::QuotePayout(f, [] { return remit::ServiceTel(RemitProgramDir()); }, kMobile);
    if (!q.quote) return Refuse(q.refusal);
    // The quote's amount replaces the typed one in the bill. With SMS chosen it is also written
    // back to the edit, so the form shows the figure that is carried forward.
    if (f.sms) amount_.SetWindowText(q.quote->amount);
    f.amount = q.quote->amount;
    // The bill and its quote are kept as copies, apart from the controls, so clearing or changing
    // the form later does not alter the order being confirmed.
    bill_ = f;
    quote_ = *q.quote;
    if (!confirm_) return;
    // This has to come before SetFields: it blanks the labels that are about to be filled. It also
    // drops the previous order number, so that the next confirmation creates a new order.
    confirm_->ResetPage();
    ShowWindow(ui::SW_HIDE);
    const std::pair<const char*, std::string> pairs[] = {
        {"ReceiveName", f.payeeName}, {"ReceiveAcc", f.account},     {"ReceiveBankid", f.branchKey},
        {"ReceiveBank", f.branchText}, {"Amount", f.amount},          {"Rate", quote_.fee},
        {"SmsRate", quote_.smsFee},   {"tradeamount", quote_.total}, {"payName", payer_.name},
        {"payAcc", payer_.account},   {"payBankid", payer_.bankId},  {"payBank", payer_.bank},
        {"Type", "付款"},             {"Useage", f.purpose},         {"Note", f.note},
        {"UserName", Host() ? Host()->m_strUserId : std::string()}};
    // SetFieldText matches these keys without regard to case and passes over those it has no label
    // for, such as payBankid.
    confirm_->SetFields(pairs, std::size(pairs));
    if (main_) main_->Tabs().SelectTab(1, 1, 0);
    confirm_->ShowWindow(ui::SW_SHOW);
    confirm_->ConfirmButton().EnableWindow(true);
}

void CRemitdeskfkzddlg::ChoosePayer() {
    CRemitdeskselectsfkrdlg dlg(this);
    dlg.m_nKind = 1;
    dlg.m_pMain = main_;
    dlg.DoModal();
    if (!dlg.chosen()) return;
    const auto& r = dlg.result();
    SetPayer({r.Name, r.Account, r.Bank.BankId, r.Bank.BankName});
}

// Fills the payee part from the chosen record, with the province and its cities before the city.
// If the dialog is cancelled, the fields stay as they were and only the focus moves to the mobile
// number.
void CRemitdeskfkzddlg::ChoosePayee() {
    CRemitdeskselectsfkrdlg dlg(this);
    dlg.m_nKind = 0;
    dlg.m_pMain = main_;
    dlg.DoModal();
    if (dlg.chosen()) {
        const auto& r = dlg.result();
        name_.SetWindowText(r.Name);
        account_.SetWindowText(r.Account);
        province_.SelectByKey(r.Bank.ProvId);
        pickers_.FillCities(r.Bank.ProvId);
        city_.SelectByKey(r.Bank.CityID);
        bank_.SelectByKey(r.Bank.FBankId);
        // The branches may come from the server first, behind the cover: the
        // choice and the focus wait for them.
        pickers_.LoadBranches({}, [this, name = r.Bank.BankName] {
            // The branch is looked up by name. If the name is not in the list, the first entry is
            // taken; if the list is empty, nothing is selected.
            if (branch_.GetCount() > 0) {
                const int at = branch_.FindString(0, name);
                branch_.SetCurSel(at < 0 ? 0 : at);
            }
            mobile_.SetFocus();
        });
        return;
    }
    mobile_.SetFocus();
}

// Moves from field to field in the order of the chain. Two fields act instead of moving on: the
// note, as the last one, opens the payer choice, and the keyword, which is not in the chain,
// starts the branch search. A focus elsewhere is left alone.
void CRemitdeskfkzddlg::MoveFocus() {
    ui::Window* const chain[] = {&name_, &account_, &bank_,   &province_, &city_,
                                 &branch_, &mobile_, &amount_, &purpose_,  &note_};
    const ui::Hwnd focus = ui::GetFocus();
    if (focus == note_.GetSafeHwnd()) return ChoosePayer();
    if (focus == keyword_.GetSafeHwnd()) return pickers_.SearchBranches();
    for (std::size_t i = 0; i + 1 < std::size(chain); ++i)
        if (chain[i]->GetSafeHwnd() == focus) return chain[i + 1]->SetFocus();
}

int CRemitdeskfkzddlg::OnKey(const MSG& msg) {
    ++keys_;
    // 13 is Enter and 9 is Tab. Both advance on the key press; the release does nothing.
    if (msg.message == ui::WM_KEYDOWN && (msg.wParam == 13 || msg.wParam == 9)) MoveFocus();
    return 1;
}

bool CRemitdeskfkzddlg::OnCommand(unsigned id, unsigned code, ui::Hwnd control) {
    // Selection changes are handled before the ids below and end here for every list. A new city
    // and a new bank both reload the branches, which depend on the two together.
    if (code == ui::CBN_SELCHANGE) {
        if (id == kProvince) pickers_.ProvinceChosen();
        if (id == kCity || id == kBank) pickers_.LoadBranches();
        if (id == kBranch) pickers_.BranchChosen();
        return true;
    }
    if (id == kAmount && code == ui::EN_CHANGE) {
        // Repeats the amount in capitals as it is typed. The value is held in hundredths, so 1250
        // is passed on as 12.5. Text that is no amount leaves just the caption.
        const auto fen = remit::ToFen(amount_.GetWindowText());
        SetLabel(capitals_, "大写：" + (fen ? AmountToChineseCapitals(double(*fen) / 100.0) : std::string()));
        capitals_.Invalidate(true);
        return true;
    }
    switch (id) {
        case kSubmit: Submit(); return true;
        case kRegionMode:
        case kNumberMode:
            pickers_.SetNumberMode(id == kNumberMode);
            regionMode_.SetSelected(id == kRegionMode);
            numberMode_.SetSelected(id == kNumberMode);
            return true;
        case kBatch:
            if (main_) main_->ShowBatchPage(main_->Page(BatchMaking));
            return true;
        case kSearch: pickers_.SearchBranches(); return true;
        case kBankLink: pickers_.StartSync(0); return true;
        case kCityLink: pickers_.StartSync(1); return true;
        case kBranchLink: pickers_.StartSync(2, 3); return true;
        case kChoosePayer: ChoosePayer(); return true;
        case kChoosePayee: ChoosePayee(); return true;
        case kAddPayer:
            if (main_) main_->EditPayee(1);
            return true;
        case kSms:
            mobile_.EnableWindow(sms_.IsTicked());
            if (sms_.IsTicked()) mobile_.SetFocus();
            return true;
        default: return CRemitdeskPage::OnCommand(id, code, control);
    }
}

ui::LResult CRemitdeskfkzddlg::WindowProc(const ui::Message& msg) {
    // The pickers have no window procedure here, so the messages about their finished work arrive
    // at this page and are passed on to them.
    if (msg.id == CBankPickers::kSyncDone) {
        pickers_.SyncDone();
        return 0;
    }
    if (msg.id == CBankPickers::kFetchDone) {
        pickers_.FetchDone();
        return 0;
    }
    return CRemitdeskPage::WindowProc(msg);
}

// ---- the confirm page ----

CRemitdeskfkzddlg1::CRemitdeskfkzddlg1(CRemitdeskmaindlg* main, CRemitdeskfkzddlg* entry)
    : CRemitdeskPage(main, Confirm, 8022, "付款确认"), main_(main), entry_(entry) {}

CRemitdeskfkzddlg1::~CRemitdeskfkzddlg1() {
    // worker_ stops first, because its jobs post to storeWorker_ and wait for it. The store goes
    // only after both have stopped, since their jobs use it, and the prepared card dialog goes
    // before its parent window.
    worker_.Stop();
    storeWorker_.Stop();
    card_.reset();
    store_.reset();
    DestroyWindow();
}

// Returns the open local database, reopening it only for another path, or null if it cannot be
// opened. Jobs on both workers call this without a lock. They do not overlap because the confirm
// job waits for storeWorker_ before it ends, and the job that marks the order paid is queued on
// worker_ behind it. Keep that wait if the jobs are rearranged.
CClientDb* CRemitdeskfkzddlg1::Store(const std::string& path) {
    if (store_ && store_->IsOpen() && storePath_ == path) return store_.get();
    store_ = std::make_unique<CClientDb>();
    storePath_ = path;
    if (store_->Open(path)) return store_.get();
    store_.reset();
    return nullptr;
}

// An id the bill does not know gives the title label.
CUILabel& CRemitdeskfkzddlg1::Label(int id) {
    CUILabel* label = bill_.Find(id);
    return label ? *label : bill_.title;
}

bool CRemitdeskfkzddlg1::OnInitDialog() {
    worker_.Start();  // made here, not at the first 确定
    storeWorker_.Start();
    EraseWhite();
    const std::uint32_t child = ui::WS_CHILD | ui::WS_VISIBLE;
    bill_.title.Create("账单信息确认", child, {300, 20, 500, 46}, this, kTitle);
    bill_.title.SetFontHeight(22);
    bill_.title.SetBold(true);
    const struct {
        CUILabel* label;
        const char* caption;
        int id, x, y;
    } rows[] = {{&bill_.payeeName, "收款人：", kPayeeName, 60, 80},
                {&bill_.payeeAccount, "收款账号：", kPayeeAccount, 60, 104},
                {&bill_.payeeBank, "开户网点：", kPayeeBank, 60, 128},
                {&bill_.money, "付款金额：", kAmount, 60, 160},
                {&bill_.fee, "手续费：", kFee, 60, 184},
                {&bill_.smsFee, "短信费：", kSmsFee, 60, 208},
                {&bill_.tradeAmount, "交易金额：", kTotal, 60, 232},
                {&bill_.payerName, "付款人：", kPayerName, 60, 264},
                {&bill_.payerAccount, "付款账号：", kPayerAccount, 60, 288},
                {&bill_.payerBank, "开户银行：", kPayerBank, 60, 312},
                {&bill_.type, "类型：", kType, 420, 80},
                {&bill_.purpose, "用途：", kPurpose, 420, 104},
                {&bill_.note, "备注：", kNote, 420, 128},
                {&bill_.user, "操作员：", kUser, 420, 160},
                {&bill_.date, "订单日期：", kDate, 420, 184},
                {&bill_.bookDate, "记账日期：", kBookDate, 420, 208},
                {&bill_.orderNo, "订单号：", kOrderNo, 420, 232},
                {&bill_.status, "未付款", kStatus, 420, 264}};
    for (const auto& r : rows) {
        if (r.id != kStatus && r.id != kOrderNo && r.id != kBookDate) {  // their texts carry their captions
            texts_.push_back(std::make_unique<CUILabel>());
            texts_.back()->Create(r.caption, child, {r.x, r.y, r.x + 90, r.y + 18}, this, 0);
        }
        r.label->Create("", child, {r.x + 90, r.y, r.x + 360, r.y + 18}, this, r.id);
    }
    // These two labels hold caption and value in one text, so they move left to the caption column
    // at 420 instead of starting at 510 like the other values on that side.
    bill_.orderNo.MoveWindow(420, 232, 360, 18, true);
    bill_.status.MoveWindow(420, 264, 200, 18, true);
    bill_.orderNo.ShowWindow(ui::SW_HIDE);
    confirm_.Create("确定", child, {280, 360, 370, 390}, this, kConfirm);
    back_.Create("上一步", child, {400, 360, 490, 390}, this, kBack);
    for (CUIButton* b : {&confirm_, &back_}) b->SetBitmaps(8034, 8033, 8031, 8032, false);
    confirm_.SetCaption("确定", 0);
    back_.SetCaption("上一步", 0);
    ResetPage();
    return true;
}

void CRemitdeskfkzddlg1::OnPaint() {
    ui::PaintDc dc(this);  // the erase filled it white; the bill shows no page name
}

// Prepares the page for a new bill. state_ 1 means still to be paid; StepDone sets 2 after
// payment, when the confirm button reprints. The empty orderNo_ makes the next OnConfirm create an
// order, and the number's label stays hidden until there is one.
void CRemitdeskfkzddlg1::ResetPage() {
    orderNo_.clear();
    state_ = 1;
    confirm_.SetCaption("确定", 0);
    confirm_.SetWindowText("确定");
    back_.SetCaption("上一步", 0);
    back_.SetWindowText("上一步");
    for (CUILabel* l :
         {&bill_.payerName, &bill_.payerBank, &bill_.payeeBank, &bill_.money, &bill_.fee, &bill_.payerAccount,
          &bill_.purpose, &bill_.tradeAmount, &bill_.date, &bill_.note, &bill_.user, &bill_.smsFee}) {
        SetLabel(*l, "");
    }
    SetLabel(bill_.orderNo, "订单号：");
    bill_.orderNo.ShowWindow(ui::SW_HIDE);
    SetLabel(bill_.status, "未付款");
}

// Shows an amount in words and figures; a value that does not parse counts as 0. With asTyped the
// figures keep the given form: "0.2" is painted as ￥0.2 rather than ￥0.20. The window text holds
// the two-decimal form either way.
void CRemitdeskfkzddlg1::Money(CUILabel& label, const std::string& value, bool asTyped) {
    const auto fen = remit::ToFen(value);
    const double v = fen ? double(*fen) / 100.0 : 0.0;
    char money[48];
    std::snprintf(money, sizeof money, "￥%.2f", v);
    label.SetCaption(money, ui::Rgb(253, 128, 64));
    const std::string words = AmountToChineseCapitals(v);
    label.SetLabelText(asTyped ? words + " ￥" + value : words + " " + money, "");
    label.SetWindowText(money);  // what the label holds for its readers
    label.Invalidate(true);
}

void CRemitdeskfkzddlg1::SetField(const std::string& key, const std::string& value) {
    SetFieldText(key, value);
    SetDates();
}

// Sets the dates once after the whole batch, where SetField would do so for each value.
void CRemitdeskfkzddlg1::SetFields(const std::pair<const char*, std::string>* fields, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) SetFieldText(fields[i].first, fields[i].second);
    SetDates();
}

void CRemitdeskfkzddlg1::SetDates() {
    const std::string today = Today();
    SetLabel(bill_.bookDate, "记账日期：" + today);
    SetLabel(bill_.date, today);
}

void CRemitdeskfkzddlg1::SetFieldText(const std::string& key, const std::string& value) {
    const std::string k = Lower(key);
    if (k == "receivename") SetLabel(bill_.payeeName, value);
    if (k == "receiveacc") SetLabel(bill_.payeeAccount, value);
    if (k == "receivebank") SetLabel(bill_.payeeBank, value);
    if (k == "smsrate") Money(bill_.smsFee, value, true);
    if (k == "amount") Money(bill_.money, value, false);
    if (k == "rate") Money(bill_.fee, value, false);
    if (k == "tradeamount") {
        // The total is also kept as a plain string, since RunCard hands it to the card dialog and
        // the label holds only formatted text.
        total_ = value;
        Money(bill_.tradeAmount, value, false);
    }
    if (k == "payname") SetLabel(bill_.payerName, value);
    if (k == "payacc") SetLabel(bill_.payerAccount, value);
    if (k == "paybank") SetLabel(bill_.payerBank, value);
    if (k == "type") SetLabel(bill_.type, value);
    if (k == "useage") SetLabel(bill_.purpose, value);
    if (k == "note") SetLabel(bill_.note, value);
    if (k == "username") SetLabel(bill_.user, value);
}

// Runs the card dialog and tells whether the payment went through. It takes over the dialog
// prepared in advance or makes a new one, and destroys it on return. Mode 1 pays and keeps the
// dialog open at the end; mode 2 reprints and starts by itself. If the runCard hook is set, it is
// called instead of DoModal and its answer is returned.
bool CRemitdeskfkzddlg1::RunCard(const std::string& printData, int mode, std::unique_ptr<CShowprintdlg> made) {
    const std::unique_ptr<CShowprintdlg> run = made ? std::move(made) : std::make_unique<CShowprintdlg>(this);
    CShowprintdlg& dlg = *run;
    dlg.SetWorker(&worker_);
    dlg.SetData(orderNo_, printData, total_, mode);
    if (mode == 1) dlg.SetAutoClose(false);
    if (mode == 2) dlg.m_bAutoStart = true;
    if (runCard) return runCard(dlg);
    dlg.DoModal();
    return dlg.m_bPaid;
}

void CRemitdeskfkzddlg1::OnConfirm() {
    // This comes before the state check, so a value of 0 blocks the reprint as well as the
    // payment.
    if (remit::ParamNumber("YHKFK") == 0) {
        ui::MessageBox(GetSafeHwnd(), "对不起，您无权限进行付款交易。", "提示", ui::MB_ICONWARNING);
        return;
    }
    if (state_ == 2) {
        RunCard("", 2);
        return;
    }
    if (inFlight_ || !entry_) return;  // one pay job at a time
    const remit::PayoutForm form = entry_->billForm();
    const remit::Quote quote = entry_->billQuote();
    // The number is still set when an earlier attempt created the order but the confirmation
    // failed or the card did not pay. Pressing again then confirms that same order instead of
    // creating a second one.
    const bool create = orderNo_.empty();
    if (create) {
        if (auto r = remit::CheckOrderFields(form)) {
            ui::MessageBox(GetSafeHwnd(), r->text, r->caption, ui::MB_ICONWARNING);
            return;
        }
    }
    // From here until StepDone calls done, the flag and the disabled buttons keep a second job and
    // a return to the form from interfering.
    inFlight_ = true;
    confirm_.EnableWindow(false);
    back_.EnableWindow(false);
    const std::string user = Remit().ctx ? Remit().ctx->m_strUserId : std::string();
    const std::string merch = Remit().ctx ? Remit().ctx->m_strMerchNo : std::string();
    const std::string dbPath = remit::ClientDbPath(RemitProgramDir());
    const std::string known = orderNo_;
    const ui::Hwnd self = GetSafeHwnd();
    // The job runs on copies of the form, the quote and the host's values. Through this it reaches
    // the workers and the results under lock_, while labels and message boxes are left to
    // StepDone.
    worker_.Post([=] {
        remit::OrderResult created;
        remit::ConfirmResult confirmed;
        std::string orderNo = known;
        if (create) {
            created = remit::CreateOrder(form, quote, user, merch);
            if (created.code == 0) {
                orderNo = created.orderNo;
                // Posted before the confirmation request, so the UI thread can build the card
                // dialog while ConfirmOrder is running.
                ui::PostMessage(self, kOrderMade);
                // The local row is saved on the second worker so that the write runs alongside
                // ConfirmOrder instead of delaying it.
                storeWorker_.Post([this, dbPath, row = created.local] {
                    if (CClientDb* db = Store(dbPath))
                        remit::SaveLocalOrder(*db, row);  // unpaid until the card pays
                });
            }
        }
        // If creation failed, the number is empty and no confirmation is sent; StepDone then stops
        // at the creation error.
        if (!orderNo.empty()) confirmed = remit::ConfirmOrder(orderNo, form, quote);
        // The unpaid row has to be finished before the step ends: a later job marks that row as
        // paid and uses the same database connection.
        storeWorker_.Wait();
        {
            std::lock_guard<std::mutex> hold(lock_);
            created_ = std::move(created);
            confirmed_ = std::move(confirmed);
            triedCreate_ = create;
        }
        ui::PostMessage(self, kStepDone);
    });
}

// On the UI thread: the boxes, the card dialog and the page's state.
void CRemitdeskfkzddlg1::StepDone() {
    // The message is the last thing the job posts, so this wait lets the job itself end before its
    // results are used and before further work goes to the worker.
    worker_.Wait();
    // Moved into a local, so the prepared dialog is gone on every way out of this function and the
    // next order starts without one. The failure paths drop it before they show their message box.
    std::unique_ptr<CShowprintdlg> card = std::move(card_);
    remit::OrderResult created;
    remit::ConfirmResult confirmed;
    bool tried = false;
    {
        std::lock_guard<std::mutex> hold(lock_);
        created = created_;
        confirmed = confirmed_;
        tried = triedCreate_;
    }
    // Ends the step: each return path below goes through this, or the buttons would stay disabled
    // and inFlight_ would block further attempts.
    auto done = [this] {
        inFlight_ = false;
        confirm_.EnableWindow(true);
        back_.EnableWindow(true);
        bill_.status.Invalidate(true);
    };
    if (tried) {
        if (created.code != 0) {
            card.reset();
            // Only code -1 brings up a box; with other failure codes the page just becomes usable
            // again.
            if (created.code == -1) ui::MessageBox(GetSafeHwnd(), created.error, "错误", ui::MB_ICONERROR);
            return done();
        }
        // The number is stored before the confirmation result is examined, so a failed
        // confirmation can be retried on the same order.
        orderNo_ = created.orderNo;
        SetLabel(bill_.orderNo, "订单号：" + orderNo_);
        bill_.orderNo.ShowWindow(ui::SW_SHOW);
    }
    if (!confirmed.ok) {
        card.reset();
        ui::MessageBox(GetSafeHwnd(), confirmed.error, "错误", ui::MB_ICONERROR);
        return done();
    }
    // When the card does not pay, state_ stays 1 and the order number is kept, so the confirm
    // button tries this order again.
    if (!RunCard(confirmed.printData, 1, std::move(card))) return done();
    SetLabel(bill_.status, "已受理");
    // After the card: the row marked paid, then the payee kept, on the worker
    // (the next job waits for it).
    {
        const remit::PayoutForm form = entry_ ? entry_->billForm() : remit::PayoutForm{};
        const std::string merch = Remit().ctx ? Remit().ctx->m_strMerchNo : std::string();
        const std::string dbPath = remit::ClientDbPath(RemitProgramDir()), orderNo = orderNo_;
        // The job gets its own copies, so it does not depend on the form, which is cleared right
        // after. Both tasks run after the payment and leave the page's state unaffected.
        worker_.Post([this, form, merch, dbPath, orderNo] {
            if (CClientDb* db = Store(dbPath)) remit::MarkLocalOrderPaid(*db, orderNo);
            remit::AddToPayees(form, merch);
        });
    }
    if (entry_) entry_->ClearForm();
    confirm_.SetCaption("重打印", 0);
    confirm_.SetWindowText("重打印");
    back_.SetCaption("返回", 0);
    back_.SetWindowText("返回");
    // From now on the confirm button reprints this order, until ResetPage sets the state back for
    // the next bill.
    state_ = 2;
    done();
}

// Returns to the form, both from an unpaid bill and after payment. The order number is dropped, so
// submitting again leads to a new order. While a pay job is running the call does nothing.
void CRemitdeskfkzddlg1::OnBack() {
    if (inFlight_) return;
    orderNo_.clear();
    ShowWindow(ui::SW_HIDE);
    if (main_) main_->Tabs().SelectTab(1, 0, 0);
    if (entry_) entry_->ShowWindow(ui::SW_SHOW);
}

bool CRemitdeskfkzddlg1::OnCommand(unsigned id, unsigned code, ui::Hwnd control) {
    if (id == kConfirm) {
        OnConfirm();
        return true;
    }
    if (id == kBack) {
        OnBack();
        return true;
    }
    return CRemitdeskPage::OnCommand(id, code, control);
}

ui::LResult CRemitdeskfkzddlg1::WindowProc(const ui::Message& msg) {
    if (msg.id == kStepDone) {
        StepDone();
        return 0;
    }
    if (msg.id == kOrderMade) {
        // The order exists: the card dialog's window and controls are made
        // while its 7009 is out, so only its values and its showing follow.
        if (inFlight_ && !card_) {
            card_ = std::make_unique<CShowprintdlg>(this);
            if (!card_->CreateHidden()) card_.reset();
        }
        return 0;
    }
    return CRemitdeskPage::WindowProc(msg);
}
