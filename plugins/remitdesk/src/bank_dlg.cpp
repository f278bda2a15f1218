/*
 * Shows a dialog that looks up bank branches in the local client database. Creation builds the
 * controls, and the first showing fills the provinces, the first province's cities and the head
 * banks. Choosing another province refills the cities; the search button reads the three selected
 * keys and the keyword, queries the database and rebuilds the list. The database is opened afresh
 * for each query, and one that does not open simply yields no rows.
 */
#include "bank_dlg.h"

#include "clientdb/client_db.h"
#include "platform/ui/dc.h"
#include "remitdesk/local_data.h"
#include "remitdesk/paging.h"
#include "remitdesk_state.h"

namespace ui = platform::ui;

CRemitdeskbankdlg::CRemitdeskbankdlg(ui::Window* parent) : Dialog(parent) {
    SetTemplate("银行行别", ui::WS_POPUP | ui::WS_CAPTION | ui::WS_SYSMENU, ui::Size{700, 420});
}

// Destroys the window while the member controls still exist; they are destructed after this body
// has run.
CRemitdeskbankdlg::~CRemitdeskbankdlg() {
    DestroyWindow();
}

// Only builds the controls and the list columns. The combo boxes stay empty until OnShowWindow.
bool CRemitdeskbankdlg::OnInitDialog() {
    SetBackgroundColor(ui::Rgb(255, 255, 255));
    const std::uint32_t child = ui::WS_CHILD | ui::WS_VISIBLE;
    provinceLabel_.Create("省份", child, {10, 14, 40, 30}, this, 8089);
    province_.CreateFromTemplate(child | ui::CBS_DROPDOWNLIST, {42, 10, 162, 30}, this, kProvince);
    cityLabel_.Create("城市", child, {170, 14, 200, 30}, this, 8122);
    city_.CreateFromTemplate(child | ui::CBS_DROPDOWNLIST, {202, 10, 322, 30}, this, kCity);
    bankLabel_.Create("银行行别", child, {330, 14, 385, 30}, this, 8123);
    bank_.CreateFromTemplate(child | ui::CBS_DROPDOWNLIST, {387, 10, 517, 30}, this, kBank);
    keywordLabel_.Create("关键字", child, {10, 44, 55, 60}, this, 8131);
    keyword_.Create("", child | ui::WS_BORDER, {57, 40, 400, 60}, this, kKeyword);
    search_.Create("搜索", child, {410, 38, 470, 62}, this, kSearch);
    search_.SetCaption("搜索", 0);
    list_.Create(this, {10, 72, 690, 410}, kList);
    list_.SetListRect(10, 72, 680, 338);
    list_.SetRowHeight(22);
    // The first argument is the key under which Search sets a row's values, so the two must match.
    list_.AddColumn("Bankid", "行别编号", 100, kListText, true, true);
    list_.AddColumn("Cityname", "城市", 100, kListText, true, false);
    list_.AddColumn("Bankname", "开户银行", 450, kListText, true, false);
    list_.ApplyColumns();
    return true;
}

void CRemitdeskbankdlg::OnShowWindow(bool show, unsigned status) {
    Default();
    // filled_ lets the filling run once, so hiding and showing the dialog again neither duplicates
    // items nor loses the selection.
    if (!show || filled_) return;
    filled_ = true;
    for (const auto& p : remit::Provinces()) province_.AddItem(p.ProvID, p.ProvName);
    if (province_.GetCount() > 0) {
        province_.SetCurSel(0);
        FillCities();
    }
    for (const auto& b : remit::HeadBanks()) bank_.AddItem(b.FBankId, b.FBankName);
}

// Empties the cities first, so that no city of the former province remains when nothing is
// selected or the database does not open.
void CRemitdeskbankdlg::FillCities() {
    city_.ResetContent();
    const std::string prov = province_.GetSelectedKey();
    if (prov.empty()) return;
    CClientDb db;
    std::vector<CityRecord> cities;
    if (db.Open(remit::ClientDbPath(RemitProgramDir()))) db.GetCities(cities, prov);
    for (const auto& c : cities) city_.AddItem(c.CityID, c.CityName);
}

void CRemitdeskbankdlg::Search() {
    BankBranchRecord filter;
    filter.ProvId = province_.GetSelectedKey();
    filter.CityID = city_.GetSelectedKey();
    filter.FBankId = bank_.GetSelectedKey();
    const std::string keyword = keyword_.GetWindowText();
    list_.DeleteAllRows();
    // All three keys are required; the old rows are already gone, so an incomplete choice leaves
    // an empty list.
    if (filter.ProvId.empty() || filter.CityID.empty() || filter.FBankId.empty()) return;
    CClientDb db;
    std::vector<BankBranchRecord> rows;
    if (db.Open(remit::ClientDbPath(RemitProgramDir()))) db.GetBankBranchesWithCity(rows, filter);
    list_.SetRedrawOnInsert(false);
    // FilterBranches applies the keyword and supplies a number with each branch, which goes into
    // the row as ORDERXH.
    for (const auto& [n, b] : remit::FilterBranches(rows, keyword)) {
        list_.SetPendingValue("ORDERXH", std::to_string(n));
        list_.SetPendingValue("Bankid", b.BankId);
        list_.SetPendingValue("Cityname", b.CityID);  // the city's name, from the join
        list_.SetPendingValue("Bankname", b.BankName);
        // Adds a row from the pending values, so they have to be set before this call.
        list_.AddRow(0, false);
    }
    // Redrawing was off during the inserts; it must be turned on again before the list is
    // repainted once.
    list_.SetRedrawOnInsert(true);
    list_.Invalidate(true);
}

bool CRemitdeskbankdlg::OnCommand(unsigned id, unsigned code, ui::Hwnd control) {
    // City and bank changes need no handling here, because Search reads their selection when it
    // runs.
    if (id == kProvince && code == ui::CBN_SELCHANGE) {
        FillCities();
        return true;
    }
    if (id == kSearch) {
        Search();
        return true;
    }
    return Dialog::OnCommand(id, code, control);
}

void CRemitdeskbankdlg::OnPaint() {
    ui::PaintDc dc(this);
    dc.FillSolidRect(GetClientRect(), ui::Rgb(255, 255, 255));
}
