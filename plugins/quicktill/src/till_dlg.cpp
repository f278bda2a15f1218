#include "quicktill/till_dlg.h"

#include <cstdlib>
#include <filesystem>

#include "base/daily_log.h"
#include "base/debug_out.h"
#include "base/host_context.h"
#include "base/plugin_abi.h"
#include "base/request_head.h"
#include "clientdb/client_db.h"
#include "platform/open_url.h"
#include "platform/ui/dc.h"
#include "platform/ui/messages.h"
#include "checkoutslip/bank_web_sign_dlg.h"
#include "checkoutslip/contract_offer.h"
#include "platform/ui/input_hooks.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/top_level.h"
#include "platform/ui/size_limits.h"
#include "quicktill/shortcut_dlg.h"
#include "quicktill/shortcut_keys.h"
#include "quicktill_kit/cashier_checks.h"
#include "quicktill_kit/fee_query.h"
#include "quicktill_kit/order_builder.h"
#include "quicktill_kit/payment_form_road.h"
#include "quicktill_kit/wait_job.h"
#include "base/order_row_text.h"
#include "base/local_time.h"
#include "quicktill_kit/trans_pic_dlg.h"
#include "quicktill/till_state.h"
#include "widgets/plugin_helpers.h"
#include "xml/info_setting.h"

using namespace platform::ui;

namespace {

constexpr int kTimerT0 = 10001;
// The host's T+0 slots, as its sign-in fills them from the T+0 answer.
constexpr int kT0MaxQuota = 0, kT0Available = 1, kT0State = 2;
constexpr int kMinWidth = 800, kMinHeight = 600;
// Column widths (twips) of columns 1 to 4, restored and maximised.
constexpr std::array<int, 4> kRestoredWidths{2025, 1020, 1455, 2115};
constexpr std::array<int, 4> kMaximizedWidths{3847, 1836, 2619, 4230};
constexpr int kPanelTopBar = 5006, kPanelEntryHead = 5008, kPanelEntry = 5010, kPanelTotal = 5011,
              kPanelPay = 5020, kPanelBottom = 1148;
constexpr int kPayButtons[] = {1142, 1100, 1101, 1143, 1352, 1356, 5043, 5044};
constexpr ColorRef kWhite = Rgb(255, 255, 255);
constexpr ColorRef kRed = Rgb(230, 0, 0);
constexpr std::uint32_t kMsgCheckContract = WM_USER + 261;
constexpr std::uint32_t kMsgMaximize = WM_USER + 262;
constexpr const char* kDemoUrlKey = "DemoUrl";
constexpr const char* kDemoUrlDefault = "https://www.example.com/demo/quicktill.html";

int TwipsToPixels(int twips) { return twips * 96 / 1440; }

}  // namespace

bool ContractCheckApplies(const HostContext& ctx) { return BankContractApplies(ctx); }

void CAmountGrid::SetColumnWidths(const std::array<int, 5>& twips) {
    m_widths = twips;
    for (int c = 0; c < 5; ++c) SetColWidth(c, TwipsToPixels(m_widths[std::size_t(c)]));
}

void CAmountGrid::Refresh() {
    SetRedraw(false);
    SetCols(m_rows.ColumnCount());
    SetRows(m_rows.RowCount());
    for (int c = 0; c < m_rows.ColumnCount(); ++c) {
        SetColWidth(c, TwipsToPixels(m_widths[std::size_t(c)]));
        SetColAlignment(c, DT_CENTER);
    }
    for (int r = 0; r < m_rows.RowCount(); ++r)
        for (int c = 0; c < m_rows.ColumnCount(); ++c) SetTextMatrix(r, c, m_rows.Cell(r, c));
    SetSelectedRow(m_rows.Cell(m_rows.Selected(), "序号").empty() ? -1 : m_rows.Selected());
    SetRedraw(true);
}

CFastCounterTillUIDlg::CFastCounterTillUIDlg(Window* parent) : Dialog(parent) {
    SetTemplate("岚帆台 - 快速收银", WS_POPUP | WS_CAPTION | WS_SYSMENU, Size{800, 600});
}

CFastCounterTillUIDlg::~CFastCounterTillUIDlg() = default;

HostContext* CFastCounterTillUIDlg::Context() const { return Till().hostContext; }

void CFastCounterTillUIDlg::Hint(const std::string& text) { ShowHintMessage(GetSafeHwnd(), text, 1); }

std::string CFastCounterTillUIDlg::totalText() const { return m_lblTotal.GetWindowText(); }

void CFastCounterTillUIDlg::CreateControls() {
    const std::uint32_t child = WS_CHILD | WS_VISIBLE;
    auto label = [&](Static& s, const std::string& text, Rect r, int id, std::uint32_t extra = 0) {
        s.Create(text, child | extra, r, this, id);
    };
    auto button = [&](CUIButton& b, const std::string& text, Rect r, int id) { b.Create(text, child, r, this, id); };
    // The background panels first, under the controls.
    const std::pair<int, Rect> panels[] = {{kPanelTopBar, {0, 0, 800, 60}},     {kPanelEntryHead, {0, 60, 260, 96}},
                                           {kPanelEntry, {0, 96, 260, 470}},    {kPanelTotal, {270, 470, 800, 516}},
                                           {kPanelPay, {0, 518, 800, 566}},     {kPanelBottom, {0, 568, 800, 600}}};
    for (std::size_t i = 0; i < m_panels.size(); ++i) label(m_panels[i], "", panels[i].second, panels[i].first);

    label(m_lblCashier, "收银员:", {16, 18, 360, 40}, 5007);
    button(m_btnMember, "会员认证(ctrl+h)", {380, 14, 500, 44}, 5001);
    m_btnMember.ShowWindow(SW_HIDE);
    button(m_btnShortcut, "快捷键设置(ctrl+k)", {380, 14, 510, 44}, 5002);
    button(m_btnCounter, "柜台收银", {520, 14, 610, 44}, 5003);
    button(m_btnBack, "返回(F5)", {620, 14, 700, 44}, 5004);
    button(m_btnDemo, "功能演示", {710, 14, 790, 44}, 5005);

    label(m_lblEntry, "收银金额(F2)", {16, 68, 250, 92}, 5009);
    m_editAmount.Create("", child | WS_TABSTOP, {16, 150, 220, 200}, this, 1140);
    LogFont font;
    font.lfHeight = 40;
    font.lfWeight = 700;
    font.SetFaceName("宋体");
    m_editAmount.SetFont(font);
    label(m_lblUnit, "元", {224, 165, 256, 195}, 1167);
    button(m_btnContinue, "继续收银(Enter)", {16, 230, 250, 270}, 34817);
    // Above the edit, which moves down as the entry panel grows.
    const int t0Top[5] = {119, 138, 157, 176, 100};  // 5032 heads the five
    for (int i = 0; i < 5; ++i)
        label(m_lblT0[std::size_t(i)], "", {16, t0Top[i], 256, t0Top[i] + 18}, 5028 + i);

    m_grid.Create(Rect{270, 96, 790, 466}, this, 1149);
    m_grid.SetColumnWidths(m_grid.ColumnWidths());
    m_grid.Refresh();
    button(m_btnT0, "", {270, 68, 298, 92}, 5041);

    label(m_lblTotalCaption, "合计:", {520, 478, 580, 508}, 1157);
    label(m_lblYuanSign, "￥", {580, 478, 600, 508}, 1163);
    label(m_lblTotal, "0.00", {600, 478, 790, 508}, 1162);

    button(m_btnBank, "银行卡收银", {10, 524, 100, 562}, 1142);
    button(m_btnCash, "现金收银(F10)", {108, 524, 208, 562}, 1100);
    button(m_btnQuickCard, "银翼速递(F11)", {216, 524, 316, 562}, 1101);
    button(m_btnStored, "会员卡收银(F6)", {324, 524, 434, 562}, 1143);
    button(m_btnStoredCard, "储值卡有卡支付(F6)", {442, 524, 552, 562}, 1352);
    button(m_btnStoredNoCard, "储值卡无卡支付(F7)", {442, 524, 552, 562}, 1356);
    button(m_btnWeixin, "微信收银", {560, 524, 670, 562}, 5043);
    button(m_btnAlipay, "支付宝收银", {678, 524, 790, 562}, 5044);

    label(m_lblTips,
          "温馨提示:收款金额(F2)增加数量(+) 减少数量(-) 删除商品(Del)  返回首页(F5) 重新收银(Esc) 向上选择(↑) "
          "向下选择(↓)",
          {10, 574, 740, 594}, 1164);
    label(m_picNetwork, "", {770, 572, 794, 596}, 1476, SS_NOTIFY);
    label(m_picTerminal, "", {740, 572, 764, 596}, 1475, SS_NOTIFY);
    m_picTerminal.ShowWindow(SW_HIDE);
}

Rect CFastCounterTillUIDlg::ChildRect(int id) const {
    Window* w = GetDlgItem(id);
    if (!w) return {};
    Rect r = w->GetWindowRect();
    ScreenToClient(r);
    return r;
}

void CFastCounterTillUIDlg::Place(int id, const Rect& r) {
    if (Window* w = GetDlgItem(id)) w->MoveWindow(r, false);
}

// Each control keeps the distances of its row of the layout: to the client
// edges or to the panel it belongs to. Record measures them; place keeps them.
void CFastCounterTillUIDlg::LayoutControls(bool record) {
    const Rect client = GetClientRect();
    const int W = client.right, H = client.bottom;
    enum Rule {
        kStretchTop,       // left and right margins, top
        kRightBelowBar,    // right margin, distance below the top bar
        kStretchBottom,    // left and right margins, bottom margin
        kInTotalPanel,     // from the total panel's left edge and bottom
        kRightBottom,      // right and bottom margins
        kInPayPanel,       // from the pay panel's right edge and bottom
        kLeftOnBottomBar,  // left kept, from the bottom bar's bottom
        kRightOnBottomBar, // right margin, from the bottom bar's bottom
        kGrid,             // between the entry panel and the right margin, down to the total panel
        kByGrid,           // from the grid's left edge, top kept
    };
    std::vector<std::pair<int, Rule>> rules = {
        {kPanelTopBar, kStretchTop},  {5003, kRightBelowBar},       {5004, kRightBelowBar},
        {5005, kRightBelowBar},       {kPanelTotal, kStretchBottom}, {1157, kInTotalPanel},
        {1162, kInTotalPanel},        {1163, kInTotalPanel},        {kPanelPay, kRightBottom},
        {kPanelBottom, kStretchBottom}, {1164, kLeftOnBottomBar},   {1476, kRightOnBottomBar},
        {1149, kGrid},                {5041, kByGrid}};
    for (int id : kPayButtons) rules.insert(rules.begin() + 9, {id, kInPayPanel});
    if (record) m_anchors.clear();
    for (std::size_t i = 0; i < rules.size(); ++i) {
        const auto [id, rule] = rules[i];
        Rect r = ChildRect(id);
        const Rect bar = ChildRect(kPanelTopBar), total = ChildRect(kPanelTotal), pay = ChildRect(kPanelPay),
                   bottom = ChildRect(kPanelBottom), entry = ChildRect(kPanelEntry), grid = ChildRect(1149);
        if (record) {
            Anchor a{id, 0, 0, 0, 0};
            switch (rule) {
                case kStretchTop: a = {id, r.left, W - r.right, r.top, 0}; break;
                case kRightBelowBar: a = {id, W - r.right, r.top - bar.bottom, 0, 0}; break;
                case kStretchBottom: a = {id, r.left, W - r.right, H - r.bottom, 0}; break;
                case kInTotalPanel: a = {id, r.left - total.left, total.bottom - r.top, 0, 0}; break;
                case kRightBottom: a = {id, W - r.right, H - r.bottom, 0, 0}; break;
                case kInPayPanel: a = {id, pay.right - r.left, pay.bottom - r.top, 0, 0}; break;
                case kLeftOnBottomBar: a = {id, r.left, bottom.bottom - r.top, 0, 0}; break;
                case kRightOnBottomBar: a = {id, W - r.right, bottom.bottom - r.top, 0, 0}; break;
                case kGrid: a = {id, r.left - entry.right, W - r.right, r.top, total.top - r.bottom}; break;
                case kByGrid: a = {id, r.left - grid.left, r.top, 0, 0}; break;
            }
            m_anchors.push_back(a);
            continue;
        }
        if (i >= m_anchors.size()) return;
        const Anchor& a = m_anchors[i];
        const int w = r.Width(), h = r.Height();
        switch (rule) {
            case kStretchTop: r = {a.a, a.c, W - a.b, a.c + h}; break;
            case kRightBelowBar: r = {W - a.a - w, bar.bottom + a.b, W - a.a, bar.bottom + a.b + h}; break;
            case kStretchBottom: r = {a.a, H - a.c - h, W - a.b, H - a.c}; break;
            case kInTotalPanel: r = {total.left + a.a, total.bottom - a.b, total.left + a.a + w, total.bottom - a.b + h}; break;
            case kRightBottom: r = {W - a.a - w, H - a.b - h, W - a.a, H - a.b}; break;
            case kInPayPanel: r = {pay.right - a.a, pay.bottom - a.b, pay.right - a.a + w, pay.bottom - a.b + h}; break;
            case kLeftOnBottomBar: r = {a.a, bottom.bottom - a.b, a.a + w, bottom.bottom - a.b + h}; break;
            case kRightOnBottomBar: r = {W - a.a - w, bottom.bottom - a.b, W - a.a, bottom.bottom - a.b + h}; break;
            case kGrid: r = {entry.right + a.a, a.c, W - a.b, total.top - a.d}; break;
            case kByGrid: r = {grid.left + a.a, a.b, grid.left + a.a + w, a.b + h}; break;
        }
        Place(id, r);
    }
}

// The entry panel scales across with the window; heights stay.
void CFastCounterTillUIDlg::PlaceEntryPanel(int cx) {
    const int refWidth = m_reference.Width();
    if (refWidth <= 0) return;
    auto scaled = [&](const Rect& r) { return Rect{cx * r.left / refWidth, r.top, cx * r.right / refWidth, r.bottom}; };
    if (m_nEditGap < 0) m_nEditGap = ChildRect(34817).top - ChildRect(1140).bottom;
    const Rect total = ChildRect(kPanelTotal);
    Place(kPanelEntryHead, scaled(ChildRect(kPanelEntryHead)));
    Rect entry = scaled(ChildRect(kPanelEntry));
    entry.bottom = total.top;
    Place(kPanelEntry, entry);
    const int half = ChildRect(kPanelEntry).Height() / 2;
    Rect edit = scaled(ChildRect(1140));
    const int editHeight = edit.Height();
    edit = {edit.left, half + 70, edit.right, half + 70 + editHeight};
    Place(1140, edit);
    const Rect button = ChildRect(34817);
    const int left = cx * button.left / refWidth, top = half + m_nEditGap + editHeight + 50;
    Place(34817, Rect{left, top, left + button.Width(), top + button.Height()});
    Rect unit = scaled(ChildRect(1167));
    Place(1167, Rect{unit.left, half + 75, unit.right, half + 75 + unit.Height()});
}

void CFastCounterTillUIDlg::OnSize(unsigned type, int cx, int cy) {
    Dialog::OnSize(type, cx, cy);
    if (!m_grid.IsWindow()) return;
    LayoutControls(false);
    if (cx != 0 && cy != 0) {
        PlaceEntryPanel(cx);
        m_reference = GetClientRect();
    }
    if (type == SIZE_MAXIMIZED || type == SIZE_RESTORED) {
        m_bMaximized = type == SIZE_MAXIMIZED;
        m_rows.SetMaximized(m_bMaximized);
        std::array<int, 5> widths = m_grid.ColumnWidths();
        const auto& set = m_bMaximized ? kMaximizedWidths : kRestoredWidths;
        for (std::size_t c = 0; c < set.size(); ++c) widths[c + 1] = set[c];
        m_grid.SetColumnWidths(widths);
        m_grid.Refresh();
    }
    LayoutControls(false);
    Invalidate();
}

std::optional<Brush> CFastCounterTillUIDlg::OnCtlColor(Dc& dc, Window* child, unsigned ctlColor) {
    // The two quota figures in red.
    if (ctlColor == CTLCOLOR_STATIC && child && (child->GetDlgCtrlID() == 5028 || child->GetDlgCtrlID() == 5029))
        dc.SetTextColor(kRed);
    return std::nullopt;
}

void CFastCounterTillUIDlg::OnSizing(unsigned edge, Rect& r) { KeepLeastTrackSize(edge, r, kMinWidth, kMinHeight); }

bool CFastCounterTillUIDlg::OnInitDialog() {
    CreateControls();
    m_btnT0.ShowWindow(m_bT0Enabled ? SW_SHOW : SW_HIDE);
    HostContext* ctx = Context();
    const std::string appDir = ctx ? ctx->m_strAppDir : std::string();
    m_inputBg.Load(std::filesystem::path(appDir) / "image" / "InputNum_bg.png");
    SetWindowText("岚帆台 - 快速收银");
    LogBugInfo("efs", "ent", "");
    m_editAmount.SetFocus();
    if (ctx) m_lblCashier.SetWindowText(ctx->m_strRole + ": " + ctx->m_strUserId);
    m_reference = GetClientRect();
    LayoutControls(true);
    LayoutControls(false);
    ReadWindowState();
    EnablePayButtons();
    ShowT0Labels();
    AddToolTips();
    ApplyShortcuts();
    SetInputPreTranslateHook(this, [this](const Message& m) { return PreTranslate(m); });
    SetTimer(kTimerT0, 100);
    // After the window shows: the e-contract's page is a modal window of its own.
    PostMessage(kMsgCheckContract);
    return false;  // the focus is set
}

void CFastCounterTillUIDlg::ReadWindowState() {
    const HostContext* ctx = Context();
    const auto remark = ReadRemark(ctx ? ctx->m_strAppDir : std::string());
    if (!remark) {
        Hint(std::string("打开文件") + kRemarkFile + "失败,请检查是否有该文件");
        return;
    }
    // Once shown: a window maximised before it first shows keeps its template size.
    if ((*remark)[2] == '1') PostMessage(kMsgMaximize);
}

// The saved shortcuts registered on this window and written into its captions,
// by an explicit step of the settings rather than by their destruction.
void CFastCounterTillUIDlg::ApplyShortcuts() {
    const HostContext* ctx = Context();
    CQuickTillShortCutDlg settings(this, ctx, ctx ? ctx->m_strAppDir : std::string(), Till().limitCode);
    (void)settings.ApplySaved();
}

void CFastCounterTillUIDlg::OpenShortcutSettings() {
    const HostContext* ctx = Context();
    {
        CQuickTillShortCutDlg settings(this, ctx, ctx ? ctx->m_strAppDir : std::string(), Till().limitCode);
        settings.DoModal();
    }
    KeysBackAfterModal();
}

void CFastCounterTillUIDlg::AddToolTips() {
    m_toolTip.SetParent(this);
    if (const HostContext* ctx = Context(); ctx && !ctx->m_strT0FeeTip.empty())
        (void)m_toolTip.AddControlInfo(5041, {ctx->m_strT0FeeTip});
    (void)m_toolTip.AddControlInfo(5044, {"暂不支付该支付类型"});
}

bool CFastCounterTillUIDlg::PreTranslate(const Message& msg) {
    Window* from = FromHandle(msg.hwnd);
    if (!from) return false;
    Point pt{short(LoWord(std::uint64_t(msg.lParam))), short(HiWord(std::uint64_t(msg.lParam)))};
    if (msg.id == WM_MOUSEMOVE || msg.id == WM_LBUTTONDOWN || msg.id == WM_LBUTTONUP) {
        from->ClientToScreen(pt);
        ScreenToClient(pt);
    }
    switch (msg.id) {
        case WM_MOUSEMOVE: m_toolTip.TrackMouse(pt); break;
        case WM_KEYDOWN: m_toolTip.EraseToolTip(m_toolTip.CurrentId()); break;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
            if (Window* under = ChildWindowFromPoint(pt)) m_toolTip.EraseToolTip(under->GetDlgCtrlID());
            break;
        default: break;
    }
    // A mouse press on a pay button goes to the payment form; the button never sees it.
    if (msg.id == WM_LBUTTONDOWN && from->GetParent() == this) {
        const int id = from->GetDlgCtrlID();
        if (const int code = PayFormCode(id); code && from->IsWindowEnabled() && from->IsWindowVisible()) {
            DebugOutLine(std::to_string(code));
            (void)PayThroughPaymentForm(code);
            KeysBackAfterModal();
            return true;
        }
    }
    return false;
}

// The agreement offered on the first three openings after the host started,
// its state asked once (8014) behind the wait window.
void CFastCounterTillUIDlg::CheckContract() {
    if (HostContext* ctx = Context()) OfferBankContract(this, *ctx);
}

void CFastCounterTillUIDlg::EnablePayButtons() {
    for (CUIButton* b : {&m_btnBank, &m_btnCash, &m_btnQuickCard, &m_btnStoredCard, &m_btnStoredNoCard, &m_btnStored,
                         &m_btnWeixin, &m_btnAlipay})
        b->EnableWindow(false);
    const HostContext* ctx = Context();
    if (ctx) {
        const auto* has = ctx->m_bPayWay;
        if (has[0] && Till().merchant) m_btnBank.EnableWindow(true);
        if (has[1]) m_btnCash.EnableWindow(true);
        if (has[2]) m_btnQuickCard.EnableWindow(true);  // VIPPay, the quick-pay card
        if (has[3] || has[4]) m_btnStored.EnableWindow(true);
        if (has[6]) m_btnWeixin.EnableWindow(true);
        if (has[7]) m_btnAlipay.EnableWindow(true);
    }
    m_btnStoredCard.ShowWindow(SW_HIDE);
    m_btnStoredNoCard.ShowWindow(SW_HIDE);
}

void CFastCounterTillUIDlg::ShowT0Labels() {
    const HostContext* ctx = Context();
    const bool show = ctx && ctx->m_bT0Enabled && ctx->m_strT0Info[kT0State] != "02";
    if (show) {
        m_lblT0[4].SetWindowText("您今天(23:00前)能实时到账的");
        m_lblT0[0].SetWindowText("最大额度为￥" + ctx->m_strT0Info[kT0MaxQuota] + "元");
        m_lblT0[1].SetWindowText("当前可用额度为￥" + ctx->m_strT0Info[kT0Available] + "元");
        m_lblT0[2].SetWindowText("超过最大额度的交易将在下一个");
        m_lblT0[3].SetWindowText("工作日正常到账，请放心刷卡。");
    }
    for (auto& l : m_lblT0) l.ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CFastCounterTillUIDlg::OnAmountChanged() {
    if (m_bFiltering) return;
    const std::string text = m_editAmount.GetWindowText();
    const AmountFilterResult r = FilterAmount(text);
    if (r.text != text) {
        m_bFiltering = true;
        m_editAmount.SetWindowText(r.text);
        m_editAmount.SetSel(int(r.text.size()), int(r.text.size()));
        m_bFiltering = false;
    }
    if (!r.hint.empty()) Hint(r.hint);
}

void CFastCounterTillUIDlg::OnContinue() {
    if (m_rows.NextRow() == 1) {
        std::string id, name;
        if (const HostContext* ctx = Context()) {
            CClientDb db;
            if (db.Open(ctx->m_strAppDir + "client.db")) db.GetFirstGoods(id, name);
        }
        m_strGoodsID = id;
        m_strGoodsName = name;
        if (id.empty() || name.empty()) {
            Hint("商品编号不存在!");
            return;
        }
    }
    if (m_rows.Full()) {
        Hint("商品最多为50条!");
        return;
    }
    const std::string text = m_editAmount.GetWindowText();
    const std::string refusal = CheckNewAmount(text);
    if (!refusal.empty()) {
        Hint(refusal);
        m_editAmount.SetFocus();
        return;
    }
    m_editAmount.SetWindowText("");
    m_editAmount.SetFocus();
    m_rows.Add(std::atof(text.c_str()));
    m_grid.Refresh();
    RecalcTotal();
}

void CFastCounterTillUIDlg::RecalcTotal() {
    const double sum = m_rows.Total();
    m_lblTotal.SetWindowText(FormatAmount(sum));
    m_lblTotal.Invalidate();
    if (sum > kMaxAmount)
        MessageBox(GetSafeHwnd(),
                   "尊敬的商户，您好！此次交易金额合计已超过50万元，不能完成交易，若有疑问，请致客服电话：" +
                       InfoSetting(Context(), "ServiceTel", "400-000-0000"),
                   "岚帆台温馨提示", MB_OK | MB_ICONWARNING);
}

void CFastCounterTillUIDlg::IncreaseQuantity() {
    if (m_rows.Cell(m_rows.Selected(), "-数量+").empty()) return;
    m_rows.Increase();
    m_grid.Refresh();
    RecalcTotal();
}

void CFastCounterTillUIDlg::DecreaseQuantity() {
    const std::string q = m_rows.Cell(m_rows.Selected(), "-数量+");
    if (q.empty()) return;
    if (!m_rows.Decrease())
        MessageBox(GetSafeHwnd(), "数量已经为1,不能减少数量!", "岚帆台温馨提示", MB_OK | MB_ICONWARNING);
    m_grid.Refresh();
    RecalcTotal();
}

void CFastCounterTillUIDlg::DeleteSelectedRow() {
    if (!m_rows.DeleteSelected()) {
        Hint("没有选择要删除的行或者所删除行为空!");
        m_editAmount.SetFocus();
        return;
    }
    m_grid.Refresh();
    RecalcTotal();
}

void CFastCounterTillUIDlg::ResetRows() {
    m_rows.Reset();
    m_grid.Refresh();
    RecalcTotal();
    m_editAmount.SetFocus();
}

void CFastCounterTillUIDlg::OnSetCaption(unsigned id, const std::string& text) {
    switch (id) {
        case 1100: case 1101: case 5001: case 5002: case 5004: case 5043: case 5044: case 34817:
        case 1164: case 5009:
            if (Window* w = GetDlgItem(int(id))) {
                w->SetWindowText(text);
                if (auto* b = dynamic_cast<CUIButton*>(w)) b->SetCaption(text, 0);  // what it draws
            }
            break;
        case 1352:  // the visible stored-value button carries the stored-value key
            m_btnStored.SetWindowText(text);
            m_btnStored.SetCaption(text, 0);
            break;
        default:
            return;
    }
    Invalidate();
}

void CFastCounterTillUIDlg::SwitchToCounter() {
    if (!Till().merchant) {
        Hint("您没有权限,请联系您的管理员");
        return;
    }
    // Posted, not sent: the host opens the counter cashier once this window
    // has closed and ShowDlg returned, so the two never nest.
    const Hwnd main = Till().mainWindow;
    OnCancel();
    if (main) platform::ui::PostMessage(main, WM_HOST_OPENMODULE, 2, 0);
}

void CFastCounterTillUIDlg::OpenDemo() {
    (void)platform::OpenUrl(InfoSetting(Context(), kDemoUrlKey, kDemoUrlDefault));
}

bool CFastCounterTillUIDlg::OnCommand(unsigned id, unsigned code, Hwnd control) {
    switch (id) {
        case 1140:
            if (code == EN_CHANGE) OnAmountChanged();
            return true;
        case 34817: OnContinue(); return true;
        case 5003: SwitchToCounter(); return true;
        case 5004: OnCancel(); return true;
        case 5005: OpenDemo(); return true;
        case 5002: OpenShortcutSettings(); return true;
        case 1142: PayByBankCard(); break;
        case 1100: PayInCash(); break;
        case 1101: PayByQuickCard(); break;
        case 1143:
        case 1356: PayByStoredValue(202); break;
        case 1352: PayByStoredValue(201); break;
        case 5043: PayByWallet(true); break;
        case 5044: PayByWallet(false); break;
        case 1476:
            if (code == STN_CLICKED) CheckNetwork();
            return true;
        case 1475:
            if (code == STN_CLICKED) CheckTerminal();
            return true;
        default: return Dialog::OnCommand(id, code, control);
    }
    KeysBackAfterModal();
    return true;
}

// A modal step's end gives the input back to this window: its keys come back
// with it (the toolkit's activation may come after the next key).
void CFastCounterTillUIDlg::KeysBackAfterModal() {
    if (!m_bClosing && IsWindow() && IsWindowEnabled()) RegisterHotKeys();
}

void CFastCounterTillUIDlg::OnCancel() {
    if (m_bClosing) return;
    m_bClosing = true;
    SetInputPreTranslateHook(this, nullptr);
    for (const auto& e : kShortcuts) (void)UnregisterHotKey(GetSafeHwnd(), e.hotKeyId);
    UnregisterHotKeys();
    m_rows.Reset();
    LogBugInfo("efs", "lev", "");
    EndDialog(IDCANCEL);
}

void CFastCounterTillUIDlg::OnTimer(std::uintptr_t id) {
    if (id != kTimerT0) return Dialog::OnTimer(id);
    KillTimer(kTimerT0);
    m_bT0Checked = true;
    const HostContext* ctx = Context();
    std::error_code ec;
    if (ctx && ctx->m_bT0Enabled && std::filesystem::exists(ctx->m_strAppDir + "t0flags.ini", ec) &&
        m_nOpenCount == 1 && m_bT0Enabled) {
        CTransPicDlg picture(ctx->m_strAppDir, this);
        picture.DoModal();
    }
}

void CFastCounterTillUIDlg::OnPaint() {
    PaintDc dc(this);
    dc.FillSolidRect(GetClientRect(), kWhite);
    if (!m_networkImage.IsNull()) dc.DrawImage(m_networkImage, ChildRect(1476));
    if (!m_terminalImage.IsNull() && m_picTerminal.IsWindowVisible()) dc.DrawImage(m_terminalImage, ChildRect(1475));
    if (m_inputBg.IsNull()) return;
    dc.DrawImage(m_inputBg, Rect{0, 0, ChildRect(1149).left, ChildRect(kPanelTotal).top});
}

void CFastCounterTillUIDlg::CheckNetwork() { RunCheck(true); }
void CFastCounterTillUIDlg::CheckTerminal() { RunCheck(false); }

void CFastCounterTillUIDlg::RunCheck(bool network) {
    CashierCheckTarget t;
    t.paymentLibrary = Till().paymentLibrary;
    t.hostMainWindow = Till().mainWindow;
    t.networkFlag = &Till().network.value;
    t.terminalFlag = &Till().terminal.value;
    const std::string picture = RunCheckBehindWait(this, Context(), t, network);
    if (!picture.empty()) {
        (network ? m_strNetworkPicture : m_strTerminalPicture) = picture;
        (void)(network ? m_networkImage : m_terminalImage).Load(std::filesystem::path(picture));
    }
    if (network) {
        const Rect area = ChildRect(1476);
        InvalidateRect(&area);
    } else {
        Invalidate();
    }
}

bool CFastCounterTillUIDlg::BuildOrder() {
    const HostContext* ctx = Context();
    OrderInput in;
    for (int row = 1; row < m_rows.RowCount() && !m_rows.Cell(row, "序号").empty(); ++row)
        in.rows.push_back({m_rows.Cell(row, "价格"), m_rows.Cell(row, "-数量+"), m_rows.Cell(row, "小计")});
    in.total = totalText();
    in.fee = m_strFee;
    in.cardholderPaysFee = ctx && ctx->m_strMerIsMerchFee == "0" && m_bCardholderPaysFee;
    in.goodsId = m_strGoodsID;
    in.goodsName = m_strGoodsName;
    in.appendValue = m_strAppendValue;
    if (ctx) {
        in.merchantNo = ctx->m_strMerchNo;
        in.userId = ctx->m_strUserId;
        in.terminalNo = ctx->m_strTermNo;
    }
    in.now = NowLocal();
    auto order = std::make_unique<BuiltOrder>();
    BuildOrderTexts(in, *order);
    const std::string failure = StoreOrderScratch(ctx ? ctx->m_strAppDir : std::string(), *order);
    m_order = std::move(order);
    if (failure.empty()) return true;
    WriteLog("快速收银", failure.c_str());
    MessageBox(GetSafeHwnd(), failure + "，不能完成交易", "岚帆台温馨提示", MB_OK | MB_ICONWARNING);
    return false;
}

int CFastCounterTillUIDlg::PayThroughPaymentForm(int payWay) {
    HostContext* ctx = Context();
    if (!ctx) return -1;
    if (ctx->m_strSpare47 != "1") {  // the agreement state
        CBankWebSignDlg page(this);
        page.DoModal();
        if (!page.signedAgreement()) return -1;
    }
    const std::string amount = totalText();
    std::string total;
    if (!FeeTotal(amount, total)) return -1;
    if (RefusedTotal(total)) {
        m_bCardholderPaysFee = false;
        return -1;
    }
    if (!BuildOrder()) return -1;

    PaymentFormCall call;
    call.programDir = ctx->m_strAppDir;
    call.params = {{"FACT", m_strFee},
                   {"SUBMONEY", amount},
                   {"MONEY", amount},
                   {"JSON", m_order->orderJson},
                   {"SQL", WriteOrderRowText(m_order->head)},
                   {"ENTER", "1"},
                   {"QFTEXISTS", ctx->m_bPayWay[5] ? "TRUE" : "FALSE"},
                   {"CHECKPOS", std::to_string(Till().checkPos % 10)},
                   {"LIMITIP", std::to_string(Till().limitCode % 10)},
                   {"SETSELPAYWAY", std::to_string(payWay)},
                   {"ORDERINFO", ""},
                   {"POSPJSON", m_order->pospJson}};
    call.block = &m_order->block;
    call.paymentLibrary = Till().paymentLibrary;
    call.terminalEvent = Till().terminalEvent;
    call.parent = GetSafeHwnd();
    call.ctx = ctx;
    call.payWays = &Till().payWays;
    const PaymentFormOutcome outcome = RunPaymentForm(call);
    if (!outcome.warning.empty()) MessageBox(GetSafeHwnd(), outcome.warning, "岚帆台温馨提示", MB_OK | MB_ICONWARNING);
    if (outcome.paid) ResetRows();
    // The goods records go with the form's run.
    m_order->goods.clear();
    m_order->block.goods = 0;
    return 0;
}

LResult CFastCounterTillUIDlg::WindowProc(const Message& msg) {
    if (msg.id == WM_CASHIER_SETCAPTION) {
        OnSetCaption(unsigned(msg.wParam), msg.text);
        return 0;
    }
    if (msg.id == WM_SIZING) {
        OnSizing(unsigned(msg.wParam), *reinterpret_cast<Rect*>(std::intptr_t(msg.lParam)));
        return 1;
    }
    if (msg.id == WM_HOTKEY) {
        OnHotKey(int(msg.wParam));
        return 0;
    }
    if (msg.id == WM_ACTIVATE) {
        // The keys are the window's while it is the active one, as the profile has them then.
        if (msg.wParam != WA_INACTIVE)
            RegisterHotKeys();
        else
            UnregisterHotKeys();
        return Dialog::WindowProc(msg);
    }
    if (msg.id == kMsgMaximize) {
        ShowWindow(SW_MAXIMIZE);
        return 0;
    }
    if (msg.id == kMsgCheckContract) {
        CheckContract();
        m_bContractChecked = true;
        return 0;
    }
    return Dialog::WindowProc(msg);
}
