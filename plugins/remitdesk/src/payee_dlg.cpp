#include "payee_dlg.h"

#include <algorithm>
#include <cctype>
#include <thread>

#include "base/daily_log.h"
#include "base/host_context.h"
#include "widgets/widget_messages.h"
#include "base/server_request.h"
#include "clientdb/client_db.h"
#include "maindlg.h"
#include "platform/ui/dc.h"
#include "platform/ui/msgbox.h"
#include "remitdesk/local_data.h"
#include "remitdesk/settings.h"
#include "remitdesk/utilities.h"
#include "remitdesk_state.h"

namespace ui = platform::ui;

namespace {

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

std::string DbPath() {
    return remit::ClientDbPath(RemitProgramDir());
}

std::string ShownText(const CComboBoxXP& combo) {
    const int sel = combo.GetCurSel();
    return sel < 0 ? std::string() : combo.GetLBText(sel);
}

}  // namespace

// ---- add / edit ----

CRemitdesksfkrgldlg::CRemitdesksfkrgldlg(ui::Window* parent)
    : Dialog(parent),
      progress_(this),
      pickers_({this, &bank_, &province_, &city_, &branch_, &keyword_, &searchCaption_, &provinceLabel_, &progress_}) {
    pickers_.ask = [this](const std::string& word) { return AskSync(word); };
    pickers_.busy = [this](bool on) { EnableWindow(!on); };
    SetTemplate("收款人信息", ui::WS_POPUP | ui::WS_CAPTION | ui::WS_SYSMENU, ui::Size{536, 460});
}

CRemitdesksfkrgldlg::~CRemitdesksfkrgldlg() {
    pickers_.Join();
    DestroyWindow();
}

void CRemitdesksfkrgldlg::Init(int kind, int mode) {
    kind_ = kind == 1 ? 1 : 0;
    mode_ = mode == 1 ? 1 : 0;
    in_.kind = kind_;
    in_.mode = mode_;
}

void CRemitdesksfkrgldlg::SetField(const std::string& key, const std::string& value) {
    const std::string k = Lower(key);
    std::string* field = k == "id"          ? &in_.id
                         : k == "name"      ? &in_.name
                         : k == "account"   ? &in_.account
                         : k == "provid"    ? &in_.provId
                         : k == "cityid"    ? &in_.cityId
                         : k == "nombankid" ? &in_.bankKind
                         : k == "bankid"    ? &in_.branchId
                         : k == "phone"     ? &in_.phone
                         : k == "remark"    ? &in_.remark
                                            : nullptr;
    if (field) *field = value;
}

CUIEdit& CRemitdesksfkrgldlg::Edit(int id) {
    switch (id) {
        case kName: return name_;
        case kAccount: return account_;
        case kKeyword: return keyword_;
        case kPhone: return phone_;
        default: return remark_;
    }
}

bool CRemitdesksfkrgldlg::OnInitDialog() {
    SetBackgroundColor(ui::Rgb(255, 255, 255));
    const std::string role = remit::TextsOf(kind_).role;
    const std::uint32_t child = ui::WS_CHILD | ui::WS_VISIBLE;
    const std::uint32_t drop = child | ui::CBS_DROPDOWNLIST;
    // Captions on the left; the two search modes are tabs over the search
    // panel that holds province, city and keyword.
    nameLabel_.Create("*" + role + "人姓名", child, {10, 16, 140, 32}, this, 8094);
    name_.Create("", child | ui::WS_BORDER, {145, 12, 400, 32}, this, kName);
    accountLabel_.Create("*" + role + "人卡（账）号", child, {10, 46, 140, 62}, this, 8095);
    account_.Create("", child | ui::WS_BORDER, {145, 42, 400, 62}, this, kAccount);
    account_.m_nMode = 4;  // a card or account number: digits, no sign
    bankLabel_.Create("*选择" + role + "行别", child, {10, 76, 140, 92}, this, 8070);
    bank_.CreateFromTemplate(drop, {145, 72, 400, 92}, this, kBank);
    regionMode_.Create("地区查询", child, {kPanelLeft, 118, kPanelLeft + 80, 140}, this, kRegionMode);
    numberModeBtn_.Create("行号查询", child, {kPanelLeft + 80, 118, kPanelLeft + 160, 140}, this, kNumberMode);
    for (CUIButton* b : {&regionMode_, &numberModeBtn_}) {
        const ui::ColorRef white = ui::Rgb(255, 255, 255), edge = ui::Rgb(198, 208, 218);
        b->SetColorStyle(white, white, edge, edge, false);
    }
    provinceLabel_.Create("*请选择省份地区", child, {20, 154, 140, 170}, this, 8079);
    province_.CreateFromTemplate(drop, {145, 150, 270, 170}, this, kProvince);
    city_.CreateFromTemplate(drop, {275, 150, 400, 170}, this, kCity);
    searchCaption_.Create("*分行关键字", child, {20, 196, 140, 212}, this, kSearchCaption);
    keyword_.Create("", child | ui::WS_BORDER, {145, 192, 340, 212}, this, kKeyword);
    search_.Create("搜索", child, {345, 190, 400, 214}, this, kSearch);
    branchLabel_.Create("*选择" + role + "人开户网点", child, {10, 234, 140, 250}, this, 8096);
    branch_.CreateFromTemplate(drop, {145, 230, 520, 250}, this, kBranch);
    phoneLabel_.Create(role + "人手机号", child, {10, 288, 140, 304}, this, 8072);
    phone_.Create("", child | ui::WS_BORDER, {145, 284, 400, 304}, this, kPhone);
    phone_.m_nMode = 1;
    remarkLabel_.Create("备注", child, {10, 318, 140, 334}, this, 8059);
    remark_.Create("", child | ui::WS_BORDER, {145, 314, 520, 380}, this, kRemark);
    const struct {
        CUILabel* hint;
        CUIButton* link;
        std::string text;
        int hintId, id, y;
    } links[] = {{&bankHint_, &bankLink_, "如果没有找到收款行别信息，请点", 8145, kBankLink, 98},
                 {&cityHint_, &cityLink_, "如果没有找到省份所对应的城市信息，请点", 8143, kCityLink, 173},
                 {&branchHint_, &branchLink_, "如果没有找到开户网点信息，请点", 8142, kBranchLink, 256}};
    for (const auto& l : links) {
        l.hint->Create(l.text, child, {145, l.y, 400, l.y + 16}, this, l.hintId);
        l.link->Create("这里", child, {400, l.y, 432, l.y + 16}, this, l.id);
        l.link->SetTextStyle(false, true, 8083, ui::Rgb(66, 66, 255), ui::Rgb(0, 0, 255), ui::Rgb(255, 0, 0),
                             ui::Rgb(0, 0, 0));
    }
    save_.Create("确定", child, {180, 425, 250, 451}, this, kSave);
    close_.Create("取消", child, {290, 425, 360, 451}, this, kClose);
    for (CUIButton* b : {&search_, &save_, &close_}) b->SetBitmaps(8044, 8043, 8041, 8044, false);
    search_.SetCaption("搜索", 0);
    save_.SetCaption("确定", 0);
    close_.SetCaption("取消", 0);
    SetWindowText((mode_ == 1 ? "修改" : "新增") + role + "人");
    SetNumberMode(false);
    LoadLists();
    return true;
}

void CRemitdesksfkrgldlg::LoadLists() {
    province_.ResetContent();
    for (const auto& p : remit::Provinces()) province_.AddItem(p.ProvID, p.ProvName);
    province_.SelectByKey(in_.provId);
    pickers_.FillCities(in_.provId);
    city_.SelectByKey(in_.cityId);
    bank_.ResetContent();
    for (const auto& b : remit::HeadBanks()) bank_.AddItem(b.FBankId, b.FBankName);
    bank_.SelectByKey(in_.bankKind);
    LoadBranches();
    if (mode_ == 1) {
        name_.SetWindowText(in_.name);
        account_.SetWindowText(in_.account);
        phone_.SetWindowText(in_.phone);
        remark_.SetWindowText(in_.remark);
    }
}


void CRemitdesksfkrgldlg::SetNumberMode(bool number) {
    pickers_.SetNumberMode(number);
    regionMode_.SetSelected(!number);
    numberModeBtn_.SetSelected(number);
}

void CRemitdesksfkrgldlg::LoadBranches() {
    // Edit mode keeps the record's branch; a new record takes the first.
    pickers_.LoadBranches(mode_ == 1 ? in_.branchId : std::string());
}




void CRemitdesksfkrgldlg::Save() {
    saved_ = false;
    remit::PayeeInput in = in_;
    in.provId = province_.GetSelectedKey();
    in.cityId = city_.GetSelectedKey();
    in.bankKind = bank_.GetSelectedKey();
    in.branchId = branch_.GetSelectedKey();
    in.bankKindName = ShownText(bank_);
    in.branchName = ShownText(branch_);
    in.name = name_.GetWindowText();
    in.account = account_.GetWindowText();
    in.phone = phone_.GetWindowText();
    in.remark = remark_.GetWindowText();
    const std::string merch = Remit().ctx ? Remit().ctx->m_strMerchNo : std::string();
    remit::SaveResult r;
    try {
        r = remit::SavePayee(in, merch, DbPath());
    } catch (...) {
        // Nothing was saved: the dialog stays with what was typed.
        WriteLog("收付款人新增", "新增/修改收付款人失败");
        return;
    }
    if (!r.saved) {
        if (r.checkFailed) {
            ui::MessageBox(GetSafeHwnd(), r.error, "提示", ui::MB_ICONWARNING);
            const remit::CheckFailure f = remit::CheckPayeeInput(in);
            if (f.focus == 1) name_.SetFocus();
            if (f.focus == 2) account_.SetFocus();
        } else {
            ui::MessageBox(GetSafeHwnd(), r.error, "错误", ui::MB_ICONERROR);
        }
        return;
    }
    in.id = r.id;
    in_ = in;
    saved_ = true;
    EndDialog(ui::IDOK);
}

void CRemitdesksfkrgldlg::OnOK() {
    static constexpr int chain[] = {kName, kAccount, kBank, kProvince, kCity, kBranch, kPhone, kRemark};
    const ui::Hwnd focus = ui::GetFocus();
    for (std::size_t i = 0; i < std::size(chain); ++i) {
        ui::Window* w = GetDlgItem(chain[i]);
        if (!w || w->GetSafeHwnd() != focus) continue;
        if (chain[i] == kRemark) return Save();
        if (ui::Window* next = GetDlgItem(chain[i + 1])) next->SetFocus();
        return;
    }
}

bool CRemitdesksfkrgldlg::OnCommand(unsigned id, unsigned code, ui::Hwnd control) {
    if (code == ui::CBN_SELCHANGE) {
        if (id == kProvince) {
            pickers_.FillCities(province_.GetSelectedKey());
            LoadBranches();
        } else if (id == kCity || id == kBank) {
            LoadBranches();
        } else if (id == kBranch) {
            pickers_.BranchChosen();
        }
        return true;
    }
    switch (id) {
        case kRegionMode: SetNumberMode(false); return true;
        case kNumberMode: SetNumberMode(true); return true;
        case kSearch: pickers_.SearchBranches(); return true;
        case kSave: Save(); return true;
        case kClose: Close(); return true;
        case kBankLink: pickers_.StartSync(0); return true;
        case kCityLink: pickers_.StartSync(1); return true;
        case kBranchLink: pickers_.StartSync(2); return true;
        default: return Dialog::OnCommand(id, code, control);
    }
}

void CRemitdesksfkrgldlg::OnPaint() {
    ui::PaintDc dc(this);
    const ui::Rect rc = GetClientRect();
    dc.FillSolidRect(rc, ui::Rgb(255, 255, 255));
    dc.FillSolidRect(ui::Rect{rc.left, rc.bottom - 45, rc.right, rc.bottom}, ui::Rgb(171, 239, 241));
    // The search panel hangs from the lower left corner of 地区查询.
    const ui::Rect panel = SearchPanel();
    const auto rows = remit::GradientRows(198, 208, 218, 39);
    for (std::size_t i = 0; i < rows.size(); ++i)
        dc.FillSolidRect({panel.left, panel.top + int(i), panel.right, panel.top + int(i) + 1}, rows[i]);
    dc.SelectObject(ui::Pen(ui::PS_SOLID, 1, ui::Rgb(198, 208, 218)));
    dc.SelectObject(ui::Brush::Hollow());
    dc.Rectangle(panel);
}

ui::Rect CRemitdesksfkrgldlg::SearchPanel() const {
    const int left = kPanelLeft, top = 140;
    return {left, top, left + 420, top + 80};
}

// ---- downloads of bank data ----

bool CRemitdesksfkrgldlg::AskSync(const std::string& word) {
    CMessagedlg hint(word, this);
    return hint.DoModal() == ui::IDOK;
}



void CRemitdesksfkrgldlg::Close() {
    pickers_.Join();  // a download still running finishes before the dialog goes
    EndDialog(ui::IDCANCEL);
}

ui::LResult CRemitdesksfkrgldlg::WindowProc(const ui::Message& msg) {
    if (msg.id == CBankPickers::kSyncDone) {
        pickers_.SyncDone();
        return 0;
    }
    if (msg.id == CBankPickers::kFetchDone) {
        pickers_.FetchDone();
        return 0;
    }
    return Dialog::WindowProc(msg);
}

// ---- choose ----

CRemitdeskselectsfkrdlg::CRemitdeskselectsfkrdlg(ui::Window* parent) : Dialog(parent) {
    SetTemplate("选择付款人", ui::WS_POPUP | ui::WS_CAPTION | ui::WS_SYSMENU, ui::Size{522, 509});
}

CRemitdeskselectsfkrdlg::~CRemitdeskselectsfkrdlg() {
    DestroyWindow();
}

bool CRemitdeskselectsfkrdlg::OnInitDialog() {
    SetBackgroundColor(ui::Rgb(255, 255, 255));
    const std::uint32_t child = ui::WS_CHILD | ui::WS_VISIBLE;
    filter_.Create("", child | ui::WS_BORDER, {10, 10, 376, 32}, this, kFilter);
    search_.Create("搜索", child, {381, 10, 430, 34}, this, kSearch);
    add_.Create(m_nKind == 0 ? "新增收款人" : "新增付款人", child, {432, 10, 507, 34}, this, kAdd);
    list_.Create(this, {10, 41, 511, 498}, kList);
    list_.SetListRect(10, 41, 501, 457);
    list_.SetRowHeight(25);
    list_.AddColumn("Name", "开户名称", 90, kListText, true, true);
    list_.AddColumn("Account", "开户卡（账）号", 130, kListText, true, true);
    list_.AddColumn("Bankname", "开户银行", 220, kListText, true, true);
    list_.AddColumn("NomBankId", "银行行别", 1, kListText, false, true);
    list_.AddColumn("BankId", "银行行号", 1, kListText, false, true);
    list_.AddColumn("ProvId", "省份ID", 1, kListText, false, true);
    list_.AddColumn("CityId", "城市ID", 1, kListText, false, true);
    list_.ApplyColumns();
    return true;
}

void CRemitdeskselectsfkrdlg::FillList(const std::string& kind, const std::string& filter) {
    list_.DeleteAllRows();
    std::this_thread::sleep_for(remit::ChooseListPause(RemitProgramDir()));
    CClientDb db;
    std::vector<clientdb::PayeeRecord> records;
    if (db.Open(DbPath())) db.GetPayees(kind, records);
    list_.SetRedrawOnInsert(false);
    for (const auto& [n, r] : remit::ChooseRows(records, filter)) {
        list_.SetPendingValue("ORDERXH", std::to_string(n));
        list_.SetPendingValue("Name", r.Name);
        list_.SetPendingValue("Account", r.Account);
        list_.SetPendingValue("Bankname", r.Bank.BankName);
        list_.SetPendingValue("BankId", r.Bank.BankId);
        list_.SetPendingValue("ProvId", r.Bank.ProvId);
        list_.SetPendingValue("CityId", r.Bank.CityID);
        list_.SetPendingValue("NomBankId", r.Bank.FBankId);
        list_.AddRow(0, false);
    }
    list_.SetRedrawOnInsert(true);
    list_.Invalidate(true);
}

void CRemitdeskselectsfkrdlg::ChooseRow(int row) {
    if (row < 0 || row >= list_.GetRowCount()) return;
    result_.Type = std::to_string(m_nKind);
    result_.Name = list_.GetItemValue(row, "Name");
    result_.Account = list_.GetItemValue(row, "Account");
    result_.Bank.BankName = list_.GetItemValue(row, "Bankname");
    result_.Bank.BankId = list_.GetItemValue(row, "BankId");
    result_.Bank.ProvId = list_.GetItemValue(row, "ProvId");
    result_.Bank.CityID = list_.GetItemValue(row, "CityId");
    result_.Bank.FBankId = list_.GetItemValue(row, "NomBankId");
    chosen_ = true;
    EndDialog(ui::IDOK);
}

void CRemitdeskselectsfkrdlg::OnShowWindow(bool show, unsigned status) {
    Default();
    (void)show;
    (void)status;
    list_.DeleteAllRows();
    SetWindowText(m_nKind == 0 ? "选择收款人" : "选择付款人");
    FillList(m_nKind == 0 ? "0" : "1", "");
}

void CRemitdeskselectsfkrdlg::OnOK() {
    if (ui::GetFocus() == filter_.GetSafeHwnd()) FillList(m_nKind == 0 ? "0" : "1", filter_.GetWindowText());
}

bool CRemitdeskselectsfkrdlg::OnCommand(unsigned id, unsigned code, ui::Hwnd control) {
    if (id == kSearch) {
        FillList(m_nKind == 0 ? "0" : "1", filter_.GetWindowText());
        return true;
    }
    if (id == kAdd) {
        ShowWindow(ui::SW_HIDE);
        if (m_pMain) m_pMain->EditPayee(m_nKind);
        ShowWindow(ui::SW_SHOW);
        return true;
    }
    return Dialog::OnCommand(id, code, control);
}

ui::LResult CRemitdeskselectsfkrdlg::WindowProc(const ui::Message& msg) {
    if (msg.id == WM_NOTIFY && int(msg.wParam) == kList) {
        if (msg.lParam == NM_DBLCLK) ChooseRow(list_.HitTestCell(list_.GetLastClickPoint()).first);
        return 0;
    }
    return Dialog::WindowProc(msg);
}

void CRemitdeskselectsfkrdlg::OnPaint() {
    ui::PaintDc dc(this);
    dc.FillSolidRect(GetClientRect(), ui::Rgb(255, 255, 255));
}
