#include "reports/forms_dlg.h"

#include "base/host_context.h"
#include "base/request_head.h"
#include "platform/ui/dc.h"
#include "platform/ui/image.h"
#include "reports/report_forms.h"
#include "widgets/plugin_helpers.h"
#include "widgets/widget_messages.h"

namespace ui = platform::ui;

namespace {

constexpr std::uintptr_t kFocusTimer = 1;
constexpr std::uint32_t kChild = ui::WS_CHILD | ui::WS_VISIBLE;
constexpr const char* kChooseReport = "请选择需要下载的报表";

ui::Rect R(int x, int y, int w, int h) { return {x, y, x + w, y + h}; }

}  // namespace

// The small clickable calendar picture beside a date edit.
class CReportFormsDlg::Picture : public ui::Window {
public:
    bool Create(const ui::Rect& rc, ui::Window* parent, int id) {
        image_.LoadResource(6010);
        return Window::Create("", kChild, rc, parent, id);
    }

protected:
    bool OnEraseBkgnd(ui::Dc&) override { return true; }
    void OnPaint() override {
        ui::PaintDc dc(this);
        const ui::Rect rc = GetClientRect();
        if (!image_.IsNull()) {
            dc.DrawImage(image_, rc);
            return;
        }
        // Without the skin's picture: a small calendar leaf.
        dc.FillSolidRect(rc, ui::Rgb(255, 255, 255));
        dc.Draw3dRect(rc, ui::Rgb(15, 153, 200), ui::Rgb(15, 153, 200));
        dc.FillSolidRect({rc.left, rc.top, rc.right, rc.top + 4}, ui::Rgb(15, 153, 200));
    }
    void OnLButtonUp(unsigned, ui::Point) override {
        ui::SendMessage(GetParentHwnd(), ui::WM_COMMAND, ui::MakeWParam(unsigned(GetDlgCtrlID()), ui::STN_CLICKED),
                        ui::LParam(GetSafeHwnd()));
    }

private:
    ui::Image image_;
};

CReportFormsDlg::CReportFormsDlg(const FormsLayout& layout, ui::Window* parent)
    : Dialog(parent), layout_(layout), startPic_(std::make_unique<Picture>()), endPic_(std::make_unique<Picture>()) {
    if (layout.fontPoints > 0) SetTemplateFont("宋体", layout.fontPoints);
    const ui::Rect size = MapDialogRect({0, 0, layout.width, layout.height});
    SetTemplate(layout.title, ui::WS_POPUP | ui::WS_CAPTION | ui::WS_SYSMENU, {size.Width(), size.Height()});
}

CReportFormsDlg::~CReportFormsDlg() = default;

ui::Rect CReportFormsDlg::Du(const ui::Rect& r) const { return MapDialogRect(r); }

std::string CReportFormsDlg::MerchNo() { return g_pubdata ? g_pubdata->m_strMerchNo : std::string(); }

CalendarDate CReportFormsDlg::Today() const { return today_.IsNull() ? CalendarDate::Today() : today_; }

bool CReportFormsDlg::OnInitDialog() {
    SetWindowText(layout_.title);
    CreateChoice();
    startEdit_.Create("", kChild | ui::ES_READONLY | ui::WS_BORDER, Du(layout_.startEdit), this, layout_.startEditId);
    startPic_->Create(Du(layout_.startPic), this, layout_.startPicId);
    to_.Create("至", kChild, Du(layout_.to), this, -1);
    endEdit_.Create("", kChild | ui::ES_READONLY | ui::WS_BORDER, Du(layout_.endEdit), this, layout_.endEditId);
    endPic_->Create(Du(layout_.endPic), this, layout_.endPicId);
    ok_.Create("确定", kChild | ui::WS_TABSTOP, Du(layout_.ok), this, ui::IDOK);
    cancel_.Create("取消", kChild | ui::WS_TABSTOP, Du(layout_.cancel), this, ui::IDCANCEL);
    const auto& b = layout_.buttonBitmaps;
    ok_.SetBitmaps(b[0], b[1], b[2], b[3], false);
    cancel_.SetBitmaps(b[0], b[1], b[2], b[3], false);
    ok_.SetCaption("确定", 0);
    cancel_.SetCaption("取消", 0);
    calendar_.Create(ui::WS_CHILD, Du(layout_.calendar), this, layout_.calendarId);
    // No future day can be chosen.
    calendar_.SetRange(CalendarDate{1970, 1, 1}, Today());
    calendar_.ShowWindow(ui::SW_HIDE);
    SetTimer(kFocusTimer, 100);
    return true;
}

void CReportFormsDlg::PickStart() {
    pickStart_ = true;
    calendar_.SetFocus();
    ui::Rect rc = calendar_.GetWindowRect();
    ScreenToClient(rc);
    calendar_.MoveWindow(0, rc.top, rc.Width(), rc.Height(), true);
    calendar_.ShowWindow(ui::SW_SHOW);
    calendar_.SetFocus();
}

void CReportFormsDlg::PickEnd() {
    pickStart_ = false;
    ui::Rect rc = calendar_.GetWindowRect();
    ScreenToClient(rc);
    calendar_.MoveWindow(GetClientRect().right - rc.Width(), rc.top, rc.Width(), rc.Height(), true);
    calendar_.ShowWindow(ui::SW_SHOW);
    calendar_.SetFocus();
}

void CReportFormsDlg::ChooseDate(const CalendarDate& date) {
    calendar_.SetCurSel(date);
    if (pickStart_) {
        startEdit_.SetFocus();
        startEdit_.SetWindowText(date.Text());
        start_ = date;
        startText_ = date.Text();
        PickEnd();  // straight on to the end date
    } else {
        endEdit_.SetFocus();
        endEdit_.SetWindowText(date.Text());
        end_ = date;
        endText_ = date.Text();
    }
    Invalidate(true);
}

void CReportFormsDlg::OnTimer(std::uintptr_t id) {
    // The calendar goes as soon as it loses the focus.
    if (id == kFocusTimer && ui::GetFocus() != calendar_.GetSafeHwnd() && calendar_.IsWindowVisible())
        calendar_.ShowWindow(ui::SW_HIDE);
    Default();
}

bool CReportFormsDlg::OnCommand(unsigned id, unsigned code, ui::Hwnd control) {
    if (int(id) == layout_.startPicId && code == ui::STN_CLICKED) {
        PickStart();
        return true;
    }
    if (int(id) == layout_.endPicId && code == ui::STN_CLICKED) {
        PickEnd();
        return true;
    }
    if (code == ui::CBN_SELCHANGE || code == ui::BN_CLICKED) OnChoiceChanged(id);
    return Dialog::OnCommand(id, code, control);
}

ui::LResult CReportFormsDlg::WindowProc(const ui::Message& msg) {
    if (msg.id == WM_NOTIFY && msg.lParam == MCN_SELECT && int(msg.wParam) == layout_.calendarId) {
        ChooseDate(calendar_.GetCurSel());
        return 0;
    }
    return Dialog::WindowProc(msg);
}

void CReportFormsDlg::OnOK() {
    const std::string choice = CheckChoice();
    if (!choice.empty()) return ShowHintMessage(GetSafeHwnd(), choice, 1);
    const ReportDateCheck check = CheckReportDates(start_, end_, Today());
    if (check != ReportDateCheck::Ok) return ShowHintMessage(GetSafeHwnd(), ReportDateCheckText(check), 1);
    // The dialog stays open: each OK opens one report page.
    OpenUrlInDefaultBrowser(ReportSignOnPrefix(), ReportPath(startText_, endText_), 1);
}

bool CReportFormsDlg::OnEraseBkgnd(ui::Dc& dc) {
    dc.FillSolidRect(GetClientRect(), ui::Rgb(255, 255, 255));
    return true;
}

void CReportFormsDlg::OnPaint() {
    ui::PaintDc dc(this);
    dc.FillSolidRect(GetClientRect(), ui::Rgb(255, 255, 255));
    if (layout_.paintBitmap) DrawBitmapAt(dc, layout_.paintBitmap, layout_.paintAt.x, layout_.paintAt.y);
    if (layout_.panelBitmap) {
        ui::Image panel;
        if (panel.LoadResource(layout_.panelBitmap)) dc.DrawImage(panel, Du(layout_.panel));
    }
    for (const auto& [id, at] : painted_) {
        ui::Image bitmap;
        if (bitmap.LoadResource(id)) dc.DrawImage(bitmap, Du(at));
    }
    ui::LogFont lf;
    lf.lfHeight = 16;
    lf.lfWeight = ui::FW_NORMAL;
    lf.SetFaceName("宋体");
    dc.SelectObject(ui::Font(lf));
    dc.SetBkMode(ui::TRANSPARENT);
    dc.SetTextColor(ui::Rgb(255, 0, 0));
    dc.TextOut(layout_.noteAt.x, layout_.noteAt.y, "(最多只能下载一个月的数据)");
}

// ---- clearing reports ----------------------------------------------------------

static const FormsLayout kClearLayout{180, "清算报表下载", 255, 205, 1281, 1282, 1259, 1260, 1280,
                                      R(56, 80, 47, 12), R(106, 80, 11, 11), R(122, 80, 8, 10), R(132, 79, 47, 12),
                                      R(182, 79, 11, 11), R(37, 92, 164, 84), R(60, 182, 42, 17), R(127, 182, 42, 17),
                                      6016, {15, 22}, {40, 190}, 0, {}};

// Dialog 180's template is in 宋体 11; a copy of the layout elsewhere keeps its own font.
static FormsLayout ClearDialogLayout() {
    FormsLayout l = kClearLayout;
    l.fontPoints = 11;
    return l;
}

CClearFormsDlg::CClearFormsDlg(ui::Window* parent) : CReportFormsDlg(ClearDialogLayout(), parent) {}
CClearFormsDlg::CClearFormsDlg(const FormsLayout& layout, ui::Window* parent) : CReportFormsDlg(layout, parent) {}
const FormsLayout& CClearFormsDlg::Layout() { return kClearLayout; }

// Combo heights in the layouts hold the dropped list; the closed box is 12 units.
void CClearFormsDlg::CreateChoice() {
    kind_ = &Add(std::make_unique<ui::ComboBox>());
    kind_->Create("", kChild | ui::CBS_DROPDOWNLIST | ui::WS_TABSTOP, Du(R(56, 17, 117, 12)), this, 6006);
    for (const char* k : {"银行卡交易清算报表(按清算日期)", "银行卡交易清算报表(按交易日期)", "集金匣交易明细报表",
                          "备货星收款交易明细报表"})
        kind_->AddString(k);
    kind_->SetCurSel(0);
    type_ = &Add(std::make_unique<ui::ComboBox>());
    type_->Create("", kChild | ui::CBS_DROPDOWNLIST | ui::WS_TABSTOP, Du(R(56, 37, 65, 12)), this, 1279);
    for (const char* t : {"全部", "消费", "对外付款", "资金归集", "信用卡还款", "电影票售卖", "机票预订",
                          "商户储值卡消费", "商户储值卡充值"})
        type_->AddString(t);
    type_->SetCurSel(0);
    term_ = &Add(std::make_unique<ui::Edit>());
    term_->Create("", kChild | ui::WS_BORDER | ui::WS_TABSTOP, Du(R(56, 57, 47, 12)), this, 1256);
    Add(std::make_unique<ui::Static>()).Create("(非必填)", kChild, Du(R(111, 57, 55, 12)), this, -1);
}

void CClearFormsDlg::OnChoiceChanged(unsigned id) {
    if (id != 6006) return;
    const int kind = kind_->GetCurSel();
    type_->EnableWindow(kind != 2 && kind != 3);
}

std::string CClearFormsDlg::ReportPath(const std::string& s, const std::string& e) {
    return ClearReportPath(kind_->GetCurSel(), s, e, ClearTransTypeCode(type_->GetCurSel()), term_->GetWindowText(),
                           MerchNo());
}

// ---- 邻里坊 reports -------------------------------------------------------------

static const FormsLayout kNbhLayout{182, "邻里坊交易报表下载", 260, 176, 1255, 1053, 1259, 1260, 1238,
                                    R(69, 55, 47, 12), R(118, 56, 11, 11), R(131, 56, 8, 10), R(141, 55, 47, 12),
                                    R(189, 55, 11, 11), R(40, 69, 168, 86), R(63, 155, 42, 17), R(134, 155, 42, 17),
                                    6033, {20, 20}, {40, 147}, 0, {}};

CNbhFormsDlg::CNbhFormsDlg(ui::Window* parent) : CReportFormsDlg(kNbhLayout, parent) {}
CNbhFormsDlg::CNbhFormsDlg(const FormsLayout& layout, ui::Window* parent) : CReportFormsDlg(layout, parent) {}
const FormsLayout& CNbhFormsDlg::Layout() { return kNbhLayout; }

void CNbhFormsDlg::CreateChoice() {
    radio_ = &Add(std::make_unique<ui::Button>());
    radio_->Create("", kChild | ui::BS_AUTORADIOBUTTON, Du(R(69, 15, 10, 10)), this, 1257);
    radio_->SetCheck(ui::BST_CHECKED);
    AddPainted(6011, R(80, 15, 11, 11));
    Add(std::make_unique<ui::Static>()).Create("邻里坊交易明细报表", kChild, Du(R(93, 16, 90, 10)), this, -1);
    type_ = &Add(std::make_unique<ui::ComboBox>());
    type_->Create("", kChild | ui::CBS_DROPDOWNLIST | ui::WS_TABSTOP, Du(R(69, 34, 65, 12)), this, 6005);
    for (const char* t : {"全部", "机票购买", "汽车票购买", "手机充值", "信用卡还款"}) type_->AddString(t);
    type_->SetCurSel(0);
}

std::string CNbhFormsDlg::CheckChoice() { return radio_->GetCheck() == ui::BST_CHECKED ? std::string() : kChooseReport; }

std::string CNbhFormsDlg::ReportPath(const std::string& s, const std::string& e) {
    return NbhReportPath(s, e, NbhTransTypeCode(type_->GetCurSel()), MerchNo());
}

// ---- cashier reports -----------------------------------------------------------

static const FormsLayout kCashierLayout{179, "收银报表下载", 260, 176, 1255, 1053, 1259, 1260, 1238,
                                        R(69, 55, 47, 12), R(118, 56, 11, 11), R(131, 56, 8, 10), R(141, 55, 47, 12),
                                        R(189, 55, 11, 11), R(35, 73, 168, 86), R(63, 155, 42, 17),
                                        R(134, 155, 42, 17), 0, {}, {40, 147}, 6009, R(13, 11, 239, 60)};

CCashierForms::CCashierForms(ui::Window* parent) : CReportFormsDlg(kCashierLayout, parent) {}
CCashierForms::CCashierForms(const FormsLayout& layout, ui::Window* parent) : CReportFormsDlg(layout, parent) {}
const FormsLayout& CCashierForms::Layout() { return kCashierLayout; }

void CCashierForms::CreateChoice() {
    bank_ = &Add(std::make_unique<ui::Button>());
    bank_->Create("", kChild | ui::BS_AUTORADIOBUTTON, Du(R(69, 15, 10, 10)), this, 1257);
    AddPainted(6011, R(80, 15, 11, 11));
    Add(std::make_unique<ui::Static>()).Create("银行卡收银报表", kChild, Du(R(93, 16, 80, 10)), this, -1);
    cash_ = &Add(std::make_unique<ui::Button>());
    cash_->Create("", kChild | ui::BS_AUTORADIOBUTTON, Du(R(69, 36, 10, 10)), this, 1258);
    AddPainted(6011, R(80, 36, 11, 11));
    Add(std::make_unique<ui::Static>()).Create("现金收银报表", kChild, Du(R(93, 37, 80, 10)), this, -1);
}

std::string CCashierForms::CheckChoice() {
    if (bank_->GetCheck() == ui::BST_CHECKED || cash_->GetCheck() == ui::BST_CHECKED) return {};
    return kChooseReport;
}

std::string CCashierForms::ReportPath(const std::string& s, const std::string& e) {
    return CashierReportPath(bank_->GetCheck() == ui::BST_CHECKED ? 0 : 1, s, e, MerchNo());
}

// ---- payment reports -----------------------------------------------------------

static const FormsLayout kPayLayout{181, "付款报表下载", 229, 167, 1286, 1287, 1266, 1264, 1288,
                                    R(56, 36, 47, 12), R(105, 37, 11, 11), R(118, 37, 8, 10), R(128, 36, 47, 12),
                                    R(177, 36, 11, 11), R(25, 51, 168, 86), R(41, 145, 42, 17), R(112, 145, 42, 17),
                                    0, {}, {40, 110}, 6017, R(0, 11, 239, 41)};

CPayFormsDlg::CPayFormsDlg(ui::Window* parent) : CReportFormsDlg(kPayLayout, parent) {}
CPayFormsDlg::CPayFormsDlg(const FormsLayout& layout, ui::Window* parent) : CReportFormsDlg(layout, parent) {}
const FormsLayout& CPayFormsDlg::Layout() { return kPayLayout; }

void CPayFormsDlg::CreateChoice() {
    kind_ = &Add(std::make_unique<ui::ComboBox>());
    kind_->Create("", kChild | ui::CBS_DROPDOWNLIST | ui::WS_TABSTOP, Du(R(57, 15, 93, 12)), this, 1285);
    for (const char* k : {"对外付款交易明细报表", "速清账交易明细报表", "资金归集(刷卡)交易明细报表",
                          "备货星付款交易明细报表"})
        kind_->AddString(k);
    kind_->SetCurSel(0);
}

std::string CPayFormsDlg::ReportPath(const std::string& s, const std::string& e) {
    return PayReportPath(kind_->GetCurSel(), s, e, MerchNo());
}
