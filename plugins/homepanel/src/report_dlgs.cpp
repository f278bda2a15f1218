/*
 * Adapts the main program's report dialogs to the navigation panel by giving each a changed copy
 * of its base layout and, for some, other choices. CreateChoice builds the controls, and
 * ReportPath turns the current choice and the two dates into a request path, so CreateChoice has
 * to run first. The cashier and clearing dialogs handle their added report and leave the rest to
 * the base class, while the 摊易收 dialog replaces the list altogether.
 */
#include "report_dlgs.h"

#include <iterator>

namespace ui = platform::ui;

namespace homepanel {

namespace {

// Works on a copy, so fields not set here keep the base dialog's values.
FormsLayout PanelLayout(const FormsLayout& base, int dialogId, const char* title) {
    FormsLayout layout = base;
    layout.dialogId = dialogId;
    layout.title = title;
    layout.buttonBitmaps = {6014, 6015, 6013, 6012};
    return layout;
}

}  // namespace

// ---- cashier reports -----------------------------------------------------------

CCashierForms::CCashierForms(ui::Window* parent)
    : ::CCashierForms(PanelLayout(Layout(), 6007, "收银报表下载"), parent) {}

// The base call needs its leading ::, since inside this class a plain CCashierForms names the
// class itself and the call would recurse without end.
void CCashierForms::CreateChoice() {
    ::CCashierForms::CreateChoice();
    auto& wechat = Add(std::make_unique<ui::Button>());
    wechat.Create("微信支付收银报表", ui::WS_CHILD | ui::BS_AUTORADIOBUTTON, Du({69, 57, 160, 67}), this, 1261);
    wechat.ShowWindow(ui::SW_HIDE);  // made, but not offered
    // Ownership went to Add; this is a borrowed pointer, which CheckChoice and ReportPath use
    // without a null test.
    wechat_ = &wechat;
}

std::string CCashierForms::CheckChoice() {
    return wechat_->GetCheck() == ui::BST_CHECKED ? std::string() : ::CCashierForms::CheckChoice();
}

// The first chosen in the order bank card, WeChat, cash.
std::string CCashierForms::ReportPath(const std::string& s, const std::string& e) {
    if (BankRadio()->GetCheck() != ui::BST_CHECKED && wechat_->GetCheck() == ui::BST_CHECKED)
        return "bankCardSummary.do?operate=getWeiXinBandCardReport&merch_no=" + MerchNo() + "&begin=" + s +
               "&end=" + e + "&termNo=";
    return ::CCashierForms::ReportPath(s, e);
}

// ---- collection (clearing) reports ----------------------------------------------

constexpr int kTopUpReport = 4;

CClearFormsDlg::CClearFormsDlg(ui::Window* parent)
    : ::CClearFormsDlg(PanelLayout(Layout(), 6016, "收款报表下载"), parent) {}

void CClearFormsDlg::CreateChoice() {
    ::CClearFormsDlg::CreateChoice();
    // ReportPath knows this entry by its position, kTopUpReport, so the base list must hold
    // exactly four entries before it.
    KindCombo()->AddString("充值交易明细报表");
}

// The transaction type and terminal count for the two bank-card reports only.
void CClearFormsDlg::OnChoiceChanged(unsigned id) {
    if (id != 6006) return;
    const int kind = KindCombo()->GetCurSel();
    TypeCombo()->EnableWindow(kind < 2 || kind > 5);
}

std::string CClearFormsDlg::ReportPath(const std::string& s, const std::string& e) {
    if (KindCombo()->GetCurSel() == kTopUpReport)
        return "setdayReport.do?operate=uTransList&time1=" + s + "&time2=" + e;
    return ::CClearFormsDlg::ReportPath(s, e);
}

// ---- payment and 邻里坊 reports ---------------------------------------------------

CPayFormsDlg::CPayFormsDlg(ui::Window* parent)
    : ::CPayFormsDlg(PanelLayout(Layout(), 6017, "付款报表下载"), parent) {}

CNbhFormsDlg::CNbhFormsDlg(ui::Window* parent)
    : ::CNbhFormsDlg(PanelLayout(Layout(), 6018, "邻里坊交易报表下载"), parent) {}

// ---- 摊易收 reports -------------------------------------------------------------

namespace {
struct TanyiReport {
    const char* name;
    const char* operate;
};
// The order matters: an entry's index here is both its place in the combo box and the index
// ReportPath looks up.
constexpr TanyiReport kTanyiReports[] = {
    {"摊易收集中收银明细报表", "getOrdersExhibition"},
    {"摊易收集中收银现金汇总报表", "getCashExhibition"},
    {"摊易收集中收银银行卡汇总报表", "getCardExhibition"},
    {"摊易收集中收银汇总报表", "getCountExhibition"},
};
}  // namespace

CTanyiFormsDlg::CTanyiFormsDlg(ui::Window* parent)
    : ::CPayFormsDlg(PanelLayout(Layout(), 6020, "摊易收报表下载"), parent) {}

void CTanyiFormsDlg::CreateChoice() {
    ::CPayFormsDlg::CreateChoice();
    // Clears whatever the base class put in, so that combo positions match the table from 0.
    KindCombo()->ResetContent();
    for (const TanyiReport& r : kTanyiReports) KindCombo()->AddString(r.name);
    KindCombo()->SetCurSel(0);
}

std::string CTanyiFormsDlg::ReportPath(const std::string& s, const std::string& e) {
    const int kind = KindCombo()->GetCurSel();
    // GetCurSel gives -1 when nothing is selected, which must not index the table. Position 2
    // yields operate=getCardExhibition.
    if (kind < 0 || kind >= int(std::size(kTanyiReports))) return {};
    return std::string("exhibitionReport.do?operate=") + kTanyiReports[kind].operate + "&time1=" + s + "&time2=" + e;
}

std::unique_ptr<CReportFormsDlg> MakeReportDialog(int code, ui::Window* parent) {
    switch (code) {
        case 11: return std::make_unique<CCashierForms>(parent);
        case 20: return std::make_unique<CClearFormsDlg>(parent);
        case 21: return std::make_unique<CPayFormsDlg>(parent);
        case 49: return std::make_unique<CNbhFormsDlg>(parent);
        case 50: return std::make_unique<CTanyiFormsDlg>(parent);
        default: return nullptr;
    }
}

}  // namespace homepanel
