/*
 * Runs the booth cashier window: the user picks booths from the local store's list, enters an
 * amount for each and pays the total. The data lives in m_lists, and the grids are redrawn from it
 * after a change. Hot keys, buttons and a double click on the list lead to the same methods. Pay
 * builds the order in the store, gives up the hot keys while the payment form runs and takes them
 * back afterwards. The layout is measured once at start-up and re-applied at each size change.
 */
#include "expodesk/tanyishou_dlg.h"

#include <algorithm>

#include "base/background_requests.h"
#include "base/daily_log.h"
#include "base/host_context.h"
#include "base/local_time.h"
#include "base/menu_pages.h"
#include "base/request_head.h"
#include "clientdb/client_db.h"
#include "expodesk/expo_dialogs.h"
#include "expodesk/expo_keys.h"
#include "expodesk/expo_state.h"
#include "platform/ui/dc.h"
#include "platform/ui/input_hooks.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/size_limits.h"
#include "platform/ui/top_level.h"
#include "quicktill_kit/fee_query.h"
#include "widgets/plugin_helpers.h"
#include "xml/info_setting.h"

using namespace platform::ui;

namespace {

constexpr const char* kHintCaption = "岚帆台温馨提示";
constexpr ColorRef kWhite = Rgb(255, 255, 255);
constexpr ColorRef kOrange = Rgb(255, 120, 0);
constexpr ColorRef kRed = Rgb(255, 0, 0);
constexpr ColorRef kSilver = Rgb(192, 192, 192);
constexpr int kMinWidth = 800, kMinHeight = 600;
constexpr unsigned kVkDown = 0x28, kVkUp = 0x26;
// Positions in the context's m_strT0Info; Pay writes the one for the available amount back after a
// payment.
constexpr int kT0MaxQuota = 0, kT0Available = 1, kT0State = 2;
constexpr std::uint32_t kMsgMaximise = WM_USER + 311;
const std::vector<int> kListTwips{465, 1905, 2580}, kSelectedTwips{465, 1905, 2580, 1920};
const std::vector<int> kListTwipsMax{465, 3371, 4566}, kSelectedTwipsMax{465, 3371, 4566, 3456};

// 1440 twips make an inch, taken here as 96 pixels: 465 gives 31 and 1905 gives 127. Fractions are
// dropped, so 3371 gives 224.
int TwipsToPixels(int twips) { return twips * 96 / 1440; }

std::string InfoSetting(const HostContext* ctx, const char* key, const std::string& fallback) {
    return ctx ? xml::InfoSetting(ctx->m_strAppDir, key, fallback) : fallback;
}

std::string ServiceTel(const HostContext* ctx) { return InfoSetting(ctx, "ServiceTel", "400-000-0000"); }

// The anchoring rules of the window's controls.
enum Rule { kStretchTop, kStretchBottom, kOnTotal, kRightTop, kRightOnStrip, kStretchOnStrip, kRightOfHeader, kSelected };

}  // namespace

// The widths are remembered as well as applied, because Refresh sets the column count again and
// then needs them. A grid that still has fewer columns takes only the widths that fit.
void CBoothGrid::SetWidths(const std::vector<int>& twips) {
    m_twips = twips;
    for (std::size_t c = 0; c < twips.size() && int(c) < GetCols(); ++c) SetColWidth(int(c), TwipsToPixels(twips[c]));
}

// Rebuilds the whole grid from its model. The selected row is read before the counts change and
// set again at the end, and drawing stays off in between so that no half-filled grid appears.
void CBoothGrid::Refresh() {
    SetRedraw(false);
    const int selected = GetSelectedRow();
    SetCols(m_model.Cols());
    SetRows(m_model.Rows());
    for (int r = 0; r < m_model.Rows(); ++r)
        for (int c = 0; c < m_model.Cols(); ++c) SetTextMatrix(r, c, m_model.Cell(r, c));
    SetWidths(m_twips);
    SetSelectedRow(selected);
    SetRedraw(true);
}

void CSearchEdit::OnSetFocus(Hwnd old) {
    Edit::OnSetFocus(old);
    if (onFocus) onFocus();
}

void CSearchEdit::OnKillFocus(Hwnd next) {
    Edit::OnKillFocus(next);
    if (onBlur) onBlur(next);
}

CTanyishou::CTanyishou(Window* parent, HostContext* ctx) : Dialog(parent), m_ctx(ctx) {
    SetTemplate(kCaption, WS_POPUP | WS_OVERLAPPEDWINDOW, Size{795, 615});
}

// Covers a window destroyed without OnCancel; after OnCancel the keys are simply released a second
// time.
CTanyishou::~CTanyishou() {
    if (IsWindow()) UnregisterKeys();
}

// The two texts are joined as they stand, so m_strAppDir must end with a path separator. Without a
// context the name is relative to the current directory.
std::string CTanyishou::StorePath() const { return (m_ctx ? m_ctx->m_strAppDir : std::string()) + "client.db"; }

// Position in this window's client coordinates, the system Place expects; a control that does not
// exist gives an empty rectangle.
Rect CTanyishou::ChildRect(int id) const {
    Window* w = GetDlgItem(id);
    if (!w) return {};
    Rect r = w->GetWindowRect();
    ScreenToClient(r);
    return r;
}

// Moves without repainting, so the caller has to invalidate the window when it has finished, as
// OnSize does.
void CTanyishou::Place(int id, const Rect& r) {
    if (Window* w = GetDlgItem(id)) w->MoveWindow(r, false);
}

// The ids given here are repeated as plain numbers in RecordAnchors, ApplyAnchors, OnSize,
// SetCaptionOf and OnCommand; a changed id has to change there too.
void CTanyishou::CreateControls() {
    const std::uint32_t child = WS_CHILD | WS_VISIBLE;
    // Takes left, top, width and height in dialog units, not the right and bottom edges: du(1, 45,
    // 222, 19) ends at 223 and 64 before the mapping to pixels.
    auto du = [this](int x, int y, int w, int h) { return MapDialogRect(Rect{x, y, x + w, y + h}); };
    auto button = [&](CUIButton& b, const std::string& text, Rect r, int id) {
        b.Create(text, child, r, this, id);
        b.SetBitmaps(8030, 8031, 8032, 8030, false);
        b.SetFontHeight(13);
    };
    const std::pair<int, Rect> pictures[] = {{8000, du(0, 0, 530, 21)},   {1176, du(0, 20, 537, 25)},
                                             {1180, du(1, 45, 222, 19)},  {1182, du(222, 45, 307, 19)},
                                             {1185, du(0, 301, 533, 47)}, {1189, du(0, 347, 540, 29)}};
    for (std::size_t i = 0; i < m_pictures.size(); ++i)
        m_pictures[i].Create("", child, pictures[i].second, this, pictures[i].first);
    m_picPayFrame.Create("", child, du(405, 300, 112, 47), this, 1186);

    button(m_btnSettings, "快捷键设置(Ctrl+K)", du(6, 2, 85, 17), 1100);
    m_lblUser.Create("登陆者姓名", child, du(104, 2, 240, 15), this, 1173);
    button(m_btnBack, "返回(F5)", du(345, 2, 80, 17), 1174);
    button(m_btnDemo, "功能演示", du(447, 2, 67, 17), 1352);
    m_lblSearch.Create("展位编号/名称(F2)", child, du(1, 22, 74, 19), this, 1177);
    m_editSearch.Create("", child | WS_TABSTOP, du(83, 24, 174, 19), this, 1178);
    button(m_btnDownload, "展位下载(Ctrl+T)", du(345, 24, 80, 17), 34817);
    button(m_btnManage, "展位管理", du(447, 24, 67, 17), 34818);
    m_lblListTitle.Create("展位列表", child, du(4, 48, 40, 14), this, 0);
    m_lblListNote.Create("(注:Enter或者双击选择展位)", child, du(46, 48, 170, 14), this, 1181);
    m_lblSelectedTitle.Create("已选择展位", child, du(226, 48, 60, 14), this, 1183);

    m_gridList.Create(du(0, 65, 222, 181), this, 1166, child | WS_TABSTOP);
    m_gridSelected.Create(du(223, 65, 306, 181), this, 1184, child | WS_TABSTOP);
    m_gridList.SetWidths(kListTwips);
    m_gridSelected.SetWidths(kSelectedTwips);
    for (CBoothGrid* g : {&m_gridList, &m_gridSelected}) g->SetFocusOnClick(true);  // as the list controls did

    const int t0Ids[3] = {8007, 8009, 8008};
    const Rect t0Rects[3] = {du(1, 249, 500, 15), du(118, 267, 184, 15), du(1, 285, 528, 15)};
    for (int i = 0; i < 3; ++i) m_lblT0[std::size_t(i)].Create("", child, t0Rects[i], this, t0Ids[i]);
    m_lblTotalCaption.Create("合计:", child, du(1, 304, 73, 37), this, 1157);
    m_lblYuan.Create("￥", child, du(87, 306, 29, 31), this, 1163);
    m_lblTotal.Create("0.00", child, du(125, 304, 192, 41), this, 1162);
    m_lblTotalCaption.SetTextStyle(50, true, "宋体", 0);
    m_lblYuan.SetTextStyle(50, true, "宋体", kOrange);
    m_lblTotal.SetTextStyle(50, true, "宋体", kOrange);
    m_btnPay.Create("确定付款(Ctrl+Enter)", child, du(416, 304, 97, 41), this, 1012);
    m_btnPay.SetBitmaps(8008, 8009, 8010, 8008, false);
    m_btnPay.SetFontHeight(13);
    m_lblHelp.Create("输入编号/名称(F2),展位下载(Ctrl+T),快捷键设置(Ctrl+K),选择展位(Enter),删除展位(Del),返回首页(F5),"
                     "重新收银(Esc),确定付款(Ctrl+Enter),向上选择展位(↑),向下选择展位(↓)",
                     child, du(1, 350, 528, 28), this, 1164);
}

// Each control keeps the distances its rule names, measured once at start-up.
void CTanyishou::RecordAnchors() {
    const Rect c = GetClientRect();
    const int W = c.right, H = c.bottom;
    const Rect total = ChildRect(1185), strip = ChildRect(1189), header = ChildRect(1180), list = ChildRect(1166),
               selHead = ChildRect(1182);
    auto rec = [&](int id, Rule rule) {
        const Rect r = ChildRect(id);
        // The meaning of a to d depends on the rule, and ApplyAnchors must read them exactly as
        // they are stored here. For kRightTop, a right edge at 780 in a client width of 800 stores
        // 20; at width 1000 the control's right edge then lands at 980.
        Anchor a{id, rule, 0, 0, 0, 0};
        switch (rule) {
            case kStretchTop: a.a = r.left; a.b = W - r.right; break;
            case kStretchBottom: a.a = r.left; a.b = W - r.right; a.c = H - r.bottom; break;
            case kOnTotal: a.a = r.left - total.left; a.b = r.top - total.top; break;
            case kRightTop: a.a = W - r.right; break;
            case kRightOnStrip: a.a = W - r.right; a.b = r.top - strip.top; break;
            case kStretchOnStrip: a.a = r.left; a.b = W - r.right; a.c = r.top - strip.top; break;
            case kRightOfHeader: a.a = r.left - header.right; a.b = W - r.right; break;
            case kSelected:
                a.a = r.left - list.right; a.b = W - r.right; a.c = r.top - selHead.bottom; a.d = total.top - r.bottom;
                break;
        }
        m_anchors.push_back(a);
    };
    m_anchors.clear();
    // ApplyAnchors works in this recorded order. The total panel 1185 and the strip 1189 come
    // first because later rules measure from them.
    for (int id : {1185, 1189}) rec(id, kStretchBottom);
    for (int id : {8000, 1176, 1178}) rec(id, kStretchTop);
    for (int id : {1157, 1163, 1162, 8007, 8009, 8008}) rec(id, kOnTotal);
    for (int id : {1174, 1352, 34818, 34817}) rec(id, kRightTop);
    for (int id : {1012, 1186}) rec(id, kRightOnStrip);
    rec(1164, kStretchOnStrip);
    for (int id : {1182, 1183}) rec(id, kRightOfHeader);
    // Last, since this grid's top hangs on 1182 and its bottom on 1185, which must both be in
    // place.
    rec(1184, kSelected);
}

void CTanyishou::ApplyAnchors() {
    const Rect c = GetClientRect();
    const int W = c.right, H = c.bottom;
    for (const Anchor& a : m_anchors) {
        const Rect r = ChildRect(a.id);
        const int w = r.Width(), h = r.Height();
        // Read again for each control, because earlier turns of the loop may have moved 1185, 1189
        // or 1182. The header 1180 and the list 1166 have no anchor of their own; OnSize places
        // them.
        const Rect total = ChildRect(1185), strip = ChildRect(1189), header = ChildRect(1180), list = ChildRect(1166),
                   selHead = ChildRect(1182);
        Rect n = r;
        switch (Rule(a.rule)) {
            case kStretchTop: n = {a.a, r.top, W - a.b, r.bottom}; break;
            case kStretchBottom: n = {a.a, H - a.c - h, W - a.b, H - a.c}; break;
            case kOnTotal: n = {total.left + a.a, total.top + a.b, total.left + a.a + w, total.top + a.b + h}; break;
            case kRightTop: n = {W - a.a - w, r.top, W - a.a, r.bottom}; break;
            case kRightOnStrip: n = {W - a.a - w, strip.top + a.b, W - a.a, strip.top + a.b + h}; break;
            case kStretchOnStrip: n = {a.a, strip.top + a.c, W - a.b, strip.top + a.c + h}; break;
            case kRightOfHeader: n = {header.right + a.a, r.top, W - a.b, r.bottom}; break;
            // The only rule that gives up the old height: the grid fills the space between its
            // header and the total panel.
            case kSelected: n = {list.right + a.a, selHead.bottom + a.c, W - a.b, total.top - a.d}; break;
        }
        Place(a.id, n);
    }
}

bool CTanyishou::OnInitDialog() {
    SetWindowText(kCaption);
    CreateControls();
    m_lblUser.SetWindowText(m_ctx ? m_ctx->m_strUserId : std::string());
    LogFont bold;
    bold.lfHeight = 20;
    bold.lfWeight = 700;
    bold.SetFaceName("宋体");
    m_editSearch.SetFont(bold);
    // The base from which OnSize scales the header and the booth list.
    m_client = GetClientRect();
    // Marks the hint as the program's own text, so that a change notice does not start a search
    // for it.
    m_bSettingSearch = true;
    m_editSearch.SetWindowText(kSearchHint);
    m_bSettingSearch = false;
    m_bHintMode = true;
    m_editSearch.onFocus = [this] { OnSearchFocus(); };
    m_editSearch.onBlur = [this](Hwnd next) { OnSearchBlur(next); };
    // Needs the controls in their start-up positions, so it follows CreateControls and precedes
    // any move.
    RecordAnchors();
    ApplyAnchors();

    const std::string programDir = m_ctx ? m_ctx->m_strAppDir : std::string();
    // Kept for the maximise decision at the end. CompleteKeyProfile changes only the first
    // character or pads with '0', so this earlier reading stays right for the third.
    const auto remark = ReadRemarkBytes(programDir);
    if (!remark) ShowHintMessage(GetSafeHwnd(), "打开文件ShortcutRemark.dat失败,请检查是否有该文件", 0);
    // Runs before RegisterKeys, so that the missing entries are already filled when the keys are
    // read.
    CompleteKeyProfile(programDir);
    RegisterKeys();
    ShowT0Texts();
    FillBoothList();
    if (m_ctx) m_lblUser.SetWindowText(m_ctx->m_strRole + ": " + m_ctx->m_strUserId);
    m_gridSelected.Refresh();
    // From here on, an edit of the search field reloads the booth list.
    m_bStarted = true;
    // Maximised once shown; until then the window counts as starting.
    if (RemarkMaximises(remark)) PostMessage(kMsgMaximise);
    else m_bReady = true;
    return true;
}

// The profile is read anew on each call, so a changed setting takes effect at the next
// registration, for instance when the window is activated again.
void CTanyishou::RegisterKeys() {
    const Hwnd self = GetSafeHwnd();
    for (int id = 1; id <= kCashierKeyCount; ++id) {
        const KeyValue v = ReadProfileKey(KeyOfHotKeyId(id), true, false);
        (void)RegisterHotKey(self, id, HotKeyFlagsToModifiers(v.flags), v.vk);  // a key held elsewhere stays a button
    }
    // The remaining keys are not registered here; they are read only so that a missing key code
    // gets stored.
    for (int i = kCashierKeyCount; i < kExpoKeyCount; ++i) (void)ReadProfileKey(kExpoKeys[std::size_t(i)], true, false);
}

// Results are dropped because the keys may be released already: deactivation, Pay, OnCancel and
// the destructor all come through here.
void CTanyishou::UnregisterKeys() {
    for (int id : kUnregisterOrder) (void)UnregisterHotKey(GetSafeHwnd(), id);
}

void CTanyishou::ShowT0Texts() {
    // The context is tested first, as the other two conditions read from it. State "02" hides the
    // three lines even when the feature is enabled.
    const bool show = m_ctx && m_ctx->m_bT0Enabled && m_ctx->m_strT0Info[kT0State] != "02";
    if (show) {
        const std::string& max = m_ctx->m_strT0Info[kT0MaxQuota];
        const std::string& available = m_ctx->m_strT0Info[kT0Available];
        m_lblT0[0].SetWindowText("您今天(23:00前)能实时到账的最大额度为￥" + max + "元");
        m_lblT0[0].SetLabelText("您今天(23:00前)能实时到账的最大额度为￥" + max + "元", "");
        m_lblT0[0].SetCaption(max, kRed);
        m_lblT0[1].SetWindowText("当前可用额度为￥" + available + "元");
        m_lblT0[1].SetLabelText("当前可用额度为￥" + available + "元", "");
        m_lblT0[1].SetCaption(available, kRed);
        m_lblT0[2].SetWindowText("超过最大额度的交易将在下一个工作日正常到账，请放心刷卡。");
        m_lblT0[2].SetLabelText("超过最大额度的交易将在下一个工作日正常到账，请放心刷卡。", "");
        for (auto& l : m_lblT0) l.SetFontHeight(15);
    }
    // Runs in both cases, so lines shown earlier disappear once the condition no longer holds.
    for (auto& l : m_lblT0) l.ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CTanyishou::RefreshGrids() {
    m_gridList.Refresh();
    m_gridSelected.Refresh();
}

// If the store cannot be opened, the rows stay empty and the list is cleared instead of keeping
// its former contents.
void CTanyishou::FillBoothList() {
    std::vector<clientdb::BoothRow> rows;
    CClientDb db;
    if (db.Open(StorePath())) {
        // In hint mode the field holds the hint and not a search, so its text must not filter the
        // booths.
        if (m_bHintMode || m_editSearch.GetWindowText().empty()) (void)db.GetBooths(rows);
        else (void)db.GetBooths(rows, BoothSearchText(m_editSearch.GetWindowText()));
    }
    m_lists.Fill(std::move(rows));
    m_gridList.Refresh();
}

void CTanyishou::OnSearchFocus() {
    // Dropped before the text is cleared, so that the change counts as an ordinary edit and not as
    // hint handling.
    m_bHintMode = false;
    if (m_editSearch.GetWindowText().find("输入展位") != std::string::npos) m_editSearch.SetWindowText("");
    Invalidate();
}

void CTanyishou::OnSearchBlur(Hwnd next) {
    // The hint returns only to an empty field that really loses the focus, and not while the
    // window is closing.
    if (m_bClosing || !m_editSearch.GetWindowText().empty() || next == m_editSearch.GetSafeHwnd()) return;
    m_bHintMode = true;
    m_bSettingSearch = true;
    m_editSearch.SetWindowText(kSearchHint);
    m_bSettingSearch = false;
    Invalidate();
}

// Ignores changes that are not the user's: the hint being shown, a text set by the program, and
// anything before start-up has finished.
void CTanyishou::OnSearchChange() {
    if (m_bHintMode || m_bSettingSearch || !m_bStarted) return;
    FillBoothList();
}

// Adds the booth of the selected list row with an amount asked from the user. The list grid must
// have the focus, so callers that come from elsewhere have to set it first.
void CTanyishou::SelectBooth() {
    if (m_lists.Full()) {
        MessageBox(GetSafeHwnd(), "展位最多为50条!", kHintCaption, MB_OK | MB_ICONWARNING);
        return;
    }
    const int row = m_gridList.GetSelectedRow();
    if (!m_gridList.HasFocus() || m_lists.list.RowEmpty(row)) {
        ShowHintMessage(GetSafeHwnd(), "您还没有选中有效行,请重新选择", 0);
        m_gridList.SetFocus();
        return;
    }
    const std::string number = m_lists.list.Cell(row, m_lists.list.FindColumn("展位编号"));
    const std::string name = m_lists.list.Cell(row, m_lists.list.FindColumn("展位名称"));
    // The record behind the row: its id goes with the selected booth.
    const std::size_t index = std::size_t(row - 1);
    // Grid rows count from 1 and the records from 0: row 1 belongs to booths[0]. A row beyond the
    // records gives an empty id, which BuildOrderDocuments then looks up by number.
    const std::string id = index < m_lists.booths.size() ? m_lists.booths[index].boothID : std::string();
    CZWPayDlg amount(this);
    amount.SetBoothNo(number);
    amount.SetBoothName(name);
    amount.DoModal();
    m_lists.EnsureSpareRow();
    // Without an amount nothing is added, but the grid is still redrawn because EnsureSpareRow may
    // have changed the model.
    if (amount.GetAmount().empty()) {
        m_gridSelected.Refresh();
        return;
    }
    const int written = m_lists.Add(number, name, id, amount.GetAmount());
    m_gridSelected.Refresh();
    UpdateTotal();
    m_gridSelected.SendMessage(WM_KEYDOWN, kVkDown, 0);
    // Set after the key message, so the row just written ends up selected wherever the key moved
    // the selection.
    m_gridSelected.SetSelectedRow(written);
}

void CTanyishou::UpdateTotal() {
    const double sum = m_lists.Total();
    m_lblTotal.SetWindowText(FormatYuan(sum));
    m_lblTotal.SetLabelText(FormatYuan(sum), "");
    m_lblTotal.Invalidate();
    // A sum exactly at the limit shows no message; only a higher one does.
    if (sum > BoothLists::kWarnTotal)
        MessageBox(GetSafeHwnd(),
                   "尊敬的商户，您好！此次交易金额合计已超过50万元，不能完成交易，若有疑问，请致客服电话：" +
                       ServiceTel(m_ctx),
                   "提示信息", MB_OK);
}

// Acts only while the grid of selected booths has the focus; otherwise the key does nothing and
// shows no message.
void CTanyishou::DeleteBooth() {
    if (!m_gridSelected.HasFocus()) return;
    const int row = m_gridSelected.GetSelectedRow();
    if (!m_lists.Deletable(row)) {
        MessageBox(GetSafeHwnd(), "没有选择要删除的行或者所删除行为空!", "提示", MB_OK | MB_ICONWARNING);
        return;
    }
    if (MessageBox(GetSafeHwnd(), "确定删除此项收银", "提示", MB_YESNO | MB_ICONWARNING) != IDYES) return;
    const int current = m_lists.Delete(row);
    m_gridSelected.Refresh();
    // Delete returns the row to select next; zero or less means there is none.
    if (current > 0) m_gridSelected.SetSelectedRow(current);
    UpdateTotal();
}

// Pay passes false after a successful payment, the restart key passes true to ask first. An empty
// first row means nothing is selected, so there is neither a question nor a change.
void CTanyishou::ClearSelected(bool ask) {
    if (m_lists.selected.RowEmpty(1)) return;
    if (ask && MessageBox(GetSafeHwnd(), "确定删除所有收银信息", "提示", MB_YESNO | MB_ICONWARNING) != IDYES) return;
    m_lists.Clear();
    m_gridSelected.Refresh();
    m_lblTotal.SetWindowText("0.00");
    m_lblTotal.SetLabelText("0.00", "");
    m_lblTotal.Invalidate();
}

// Checks first, then the fee, then the store, and only then the payment form. Each step before the
// form returns on failure with the selection untouched, so the user can try again.
void CTanyishou::Pay() {
    HostContext* ctx = m_ctx;
    if (!ctx) return;
    if (!AnyPayWayOpen(*ctx)) {
        MessageBox(GetSafeHwnd(), "您没有开通支付方式,请联系客服:" + ServiceTel(ctx), kHintCaption, MB_OK | MB_ICONWARNING);
        return;
    }
    if (m_lists.selected.RowEmpty(1)) {
        MessageBox(GetSafeHwnd(), "还没有选择展位,请选择后再确认付款", kHintCaption, MB_OK | MB_ICONWARNING);
        return;
    }
    const std::string total = totalText();
    PayHandOff h;
    h.total = total;
    h.fee = "0.00";
    h.money = FormatYuan(LeadingDecimal(total));
    // For "0" the fee is queried, and the answer is the total with the fee included: a total of
    // 100.00 and an answer of 100.60 give a fee of 0.60 and 100.60 to pay. Otherwise the fee stays
    // "0.00".
    if (ctx->m_strMerIsMerchFee == "0") {
        std::string withFee, reason;
        if (QueryFeeInfo(ctx->m_bT0Enabled ? "1" : "0", withFee, ctx->m_strUrl, ctx->m_strMerchNo, total, reason) != 0) {
            MessageBox(GetSafeHwnd(), "获取手续费失败：" + reason, kHintCaption, MB_OK | MB_ICONWARNING);
            WriteLog("获取手续费失败", reason.c_str());
            return;
        }
        WriteLog("摊易付--返回总金额:", withFee.c_str());
        h.fee = FormatYuan(LeadingDecimal(withFee) - LeadingDecimal(total));
        h.money = FormatYuan(LeadingDecimal(withFee));
    }

    // The store's part first: a failing step stops the payment.
    OrderInputs in;
    in.booths = m_lists.Selected();
    in.boothList = m_lists.booths;
    in.total = total;
    in.fee = h.fee;
    in.merchNo = ctx->m_strMerchNo;
    in.termNo = ctx->m_strTermNo;
    in.userName = ctx->m_strUserId;
    in.appendValue = Expo().appendValue;
    in.time = NowLocal();
    // The documents go into a member, so the goods records that the block points to remain alive
    // while the form runs.
    const std::string failed = BuildOrderWithStore(StorePath(), in, m_docs);
    if (!failed.empty()) {
        WriteLog("摊易收订单", failed.c_str());
        MessageBox(GetSafeHwnd(), failed + ",请重新付款", kHintCaption, MB_OK | MB_ICONWARNING);
        return;
    }

    h.walletOpen = ctx->m_bPayWay[5] != 0;
    h.checkPos = Expo().checkPos;
    h.limitIp = Expo().limitIp;
    h.paymentLibrary = Expo().paymentLibrary;
    h.terminalEvent = Expo().terminalEvent;
    UnregisterKeys();  // the form takes the keys while it runs
    m_lastPay = RunPayForm(ctx->m_strAppDir, m_docs, h, GetSafeHwnd(), ctx, &m_payWays);
    // No return here: the documents still have to be cleared and the hot keys registered again
    // below.
    if (!m_lastPay.failure.empty()) {
        WriteLog("加载付款模块失败", m_lastPay.failure.c_str());
        MessageBox(GetSafeHwnd(), "加载付款模块失败：" + m_lastPay.failure, kHintCaption, MB_OK | MB_ICONWARNING);
    }
    // An unpaid order keeps its booths for another attempt.
    if (m_lastPay.paid) ClearSelected(false);
    // The records and the address that points at them are dropped together, so the block never
    // keeps a stale pointer.
    m_docs.goods.clear();
    m_docs.block.goods = 0;
    // Only pay ways 0 and 5 reduce the available amount: 500.00 less a total of 120.00 leaves
    // 380.00. The total was copied before ClearSelected reset the label to "0.00", and the fee is
    // not counted.
    if (m_lastPay.paid && (m_lastPay.payWay == 0 || m_lastPay.payWay == 5) && ctx->m_bT0Enabled)
        ctx->m_strT0Info[kT0Available] = T0AvailableAfter(ctx->m_strT0Info[kT0Available], total);
    ShowT0Texts();
    // Balances the UnregisterKeys before the form, on success and failure alike.
    RegisterKeys();
}

void CTanyishou::OpenSettings() {
    CTYSShortcutDlg dlg(this, m_ctx ? m_ctx->m_strAppDir : std::string());
    dlg.DoModal();
}

void CTanyishou::OpenDownload() {
    if (!m_ctx) return;
    BoothSource source{m_ctx->m_strUrl, m_ctx->m_strInstNo, m_ctx->m_strMerchNo, m_ctx->m_strClientId};
    {
        // The block destroys the dialog before the store is opened again below.
        CZWDownLoad dlg(this, source, StorePath());
        dlg.DoModal();
    }
    // All booths again, whatever the search field holds.
    std::vector<clientdb::BoothRow> rows;
    CClientDb db;
    if (db.Open(StorePath())) (void)db.GetBooths(rows);
    m_lists.Fill(std::move(rows));
    m_gridList.Refresh();
}

void CTanyishou::OnHotKey(int id) {
    switch (id) {
        case kHkHome: OnCancel(); break;
        case kHkSettings: OpenSettings(); break;
        case kHkSearch: m_editSearch.SetFocus(); break;
        case kHkDownload: OpenDownload(); break;
        case kHkSelect:
            // The select key works in two steps: from the search field it moves to the first row
            // of the list, and pressed again it selects that booth.
            if (m_editSearch.HasFocus()) {
                m_gridList.SetFocus();
                m_gridList.SetSelectedRow(1);
            } else {
                SelectBooth();
            }
            break;
        case kHkPay: Pay(); break;
        case kHkRestart: ClearSelected(true); break;
        case kHkDelete: DeleteBooth(); break;
        case kHkUp:
        case kHkDown:
            // A registered hot key does not reach the focused control as a normal key press, so
            // the movement is passed on to whichever grid has the focus. With neither focused,
            // nothing happens.
            for (CBoothGrid* g : {&m_gridList, &m_gridSelected})
                if (g->HasFocus()) g->SendMessage(WM_KEYDOWN, id == kHkUp ? kVkUp : kVkDown, 0);
            break;
        default: break;
    }
}

// Accepts the ids that ExpoCaptions returns; any other id leaves without repainting.
void CTanyishou::SetCaptionOf(unsigned id, const std::string& text) {
    switch (id) {
        case 1012: case 1100: case 1174: case 34817:
            // The cast gives null for a missing control as well as for one of another type, and
            // both are skipped.
            if (auto* b = dynamic_cast<CUIButton*>(GetDlgItem(int(id)))) {
                b->SetWindowText(text);
                b->SetCaption(text, 0);
                b->SetTextColor(0);
            }
            break;
        case 1164: case 1177: case 1181:
            if (Window* w = GetDlgItem(int(id))) w->SetWindowText(text);
            break;
        default: return;
    }
    const Rect r = ChildRect(int(id));
    InvalidateRect(&r);
}

void CTanyishou::OnSizing(unsigned edge, Rect& r) { KeepLeastTrackSize(edge, r, kMinWidth, kMinHeight); }

void CTanyishou::OnSize(unsigned type, int cx, int cy) {
    Dialog::OnSize(type, cx, cy);
    // Size messages can arrive before RecordAnchors has run, when there is nothing to place yet.
    if (m_anchors.empty()) return;
    // A size of zero is skipped and m_client keeps its value, so the next real size is scaled from
    // the last usable one.
    if (cx != 0 && cy != 0 && m_client.right > 0) {
        ApplyAnchors();  // the total panel first: the booth list ends above it
        const Rect header = ChildRect(1180), list = ChildRect(1166), total = ChildRect(1185);
        const int before = m_client.right;
        // Header and list keep their share of the width: a right edge at 400 moves to 500 when the
        // client width grows from 800 to 1000.
        Place(1180, Rect{header.left * cx / before, header.top, header.right * cx / before, header.bottom});
        Place(1166, Rect{list.left * cx / before, list.top, list.right * cx / before, total.top - 55});
        // The new base for the next change, matching the edges just placed.
        m_client = GetClientRect();
    }
    // A second pass, because 1182, 1183 and 1184 hang on the header and the list that have just
    // moved.
    ApplyAnchors();
    if (type == SIZE_MAXIMIZED) {
        // Ends the start-up phase of a window that opens maximised.
        m_bReady = true;
        m_lists.Maximise();
        m_gridList.SetWidths(kListTwipsMax);
        m_gridSelected.SetWidths(kSelectedTwipsMax);
        RefreshGrids();
    } else if (type == SIZE_RESTORED && m_lists.maximised) {
        // Only on leaving the maximised state; an ordinary resize has no need to rebuild the
        // lists.
        m_lists.Restore();
        m_gridList.SetWidths(kListTwips);
        m_gridSelected.SetWidths(kSelectedTwips);
        RefreshGrids();
    }
    Invalidate();
}

void CTanyishou::OnPaint() {
    PaintDc dc(this);
    dc.FillSolidRect(GetClientRect(), kWhite);
    // The search text starts 3 pixels below the field's top.
    Rect text = m_editSearch.GetClientRect();
    // Both edges move by the same amount, so the text area keeps its height.
    text.top += 3;
    text.bottom += 3;
    m_editSearch.SetTextRect(text);
}

std::optional<Brush> CTanyishou::OnCtlColor(Dc& dc, Window* child, unsigned ctlColor) {
    if (ctlColor == CTLCOLOR_DLG) return Brush(kWhite);
    if (!child) return std::nullopt;
    if (ctlColor == CTLCOLOR_EDIT && child->GetDlgCtrlID() == 1178) {
        // Grey for the hint, black for typed text.
        dc.SetTextColor(m_bHintMode ? kSilver : 0);
        return std::nullopt;
    }
    if (ctlColor != CTLCOLOR_STATIC) return std::nullopt;
    dc.SetBkMode(TRANSPARENT);
    // The hollow brush and transparent text let the pictures behind the labels show through.
    return Brush::Hollow();
}

bool CTanyishou::OnCommand(unsigned id, unsigned code, Hwnd control) {
    switch (id) {
        case 1178:
            // Other notices from the search field are taken as handled without any action.
            if (code == EN_CHANGE) OnSearchChange();
            return true;
        case 1100: OpenSettings(); return true;
        case 34817: OpenDownload(); return true;
        case 1174: OnCancel(); return true;
        case 1012: Pay(); return true;
        case 1352: OpenUrlInDefaultBrowser("", InfoSetting(m_ctx, "ExpoDemoUrl", "https://www.example.com/demo/expodesk.html"), 2); return true;
        case 34818: (void)OpenMenuWebPage(1, "", "", 52, "merch/booth.do?operate=toBoothList", ""); return true;
        default: return Dialog::OnCommand(id, code, control);
    }
}

void CTanyishou::OnCancel() {
    if (m_bClosing) return;
    // Set before anything else: it stops a second call, keeps WM_ACTIVATE from registering the
    // keys again and keeps OnSearchBlur from writing the hint.
    m_bClosing = true;
    UnregisterKeys();
    m_lists.booths.clear();
    // Both counters restart at row 1, the first row below the headings.
    m_lists.nextBoothRow = 1;
    m_lists.nextSelectedRow = 1;
    EndDialog(IDCANCEL);
}

LResult CTanyishou::WindowProc(const Message& msg) {
    switch (msg.id) {
        case kMsgMaximise:
            // The size change may already be handled inside this call, in which case OnSize has
            // set m_lists.maximised by the next line.
            ShowWindow(SW_MAXIMIZE);
            m_bReady = m_lists.maximised;  // else once the maximised size arrives
            return 0;
        case WM_SHORTCUT_CAPTION:
            SetCaptionOf(unsigned(msg.wParam), msg.text);
            return 0;
        case WM_SIZING:
            // lParam carries the address of the proposed rectangle, which is corrected in place;
            // returning 1 reports the message as handled.
            OnSizing(unsigned(msg.wParam), *reinterpret_cast<Rect*>(std::intptr_t(msg.lParam)));
            return 1;
        case WM_HOTKEY:
            OnHotKey(int(msg.wParam));
            return 0;
        case WM_ACTIVATE:
            // Hot keys apply across the whole system, so they are held only while this window is
            // active. A closing window must not take them back.
            if (!m_bClosing) {
                if (msg.wParam == WA_INACTIVE) UnregisterKeys();
                else RegisterKeys();
            }
            return Dialog::WindowProc(msg);
        case WM_NOTIFY:
            if (msg.wParam == 1166 && msg.lParam == GRIDN_DBLCLICK) {
                // SelectBooth refuses to work unless the list has the focus, so it is set first.
                m_gridList.SetFocus();
                SelectBooth();
                return 0;
            }
            return Dialog::WindowProc(msg);
        default: return Dialog::WindowProc(msg);
    }
}
