#include "quicktill/till_dlg.h"

#include <cstdlib>
#include <filesystem>

#include "base/host_context.h"
#include "base/plugin_abi.h"
#include "base/request_head.h"
#include "clientdb/client_db.h"
#include "platform/open_url.h"
#include "platform/ui/dc.h"
#include "platform/ui/messages.h"
#include "platform/ui/msgbox.h"
#include "quicktill/till_state.h"
#include "widgets/plugin_helpers.h"
#include "xml/xml_config.h"

using namespace platform::ui;

namespace {

constexpr int kTimerT0 = 10001;
constexpr ColorRef kWhite = Rgb(255, 255, 255);
constexpr ColorRef kRed = Rgb(230, 0, 0);
constexpr const char* kDemoUrlKey = "DemoUrl";
constexpr const char* kDemoUrlDefault = "https://www.example.com/demo/quicktill.html";

std::string InfoSetting(const HostContext* ctx, const char* key, const std::string& fallback) {
    if (!ctx) return fallback;
    char buffer[512] = {};
    CXmlConfig config;
    const std::string path = ctx->m_strAppDir + xml::kConfigXml;
    if (!config.GetValue(path.c_str(), xml::kInfoSection, key, buffer) || !buffer[0]) return fallback;
    return buffer;
}

int TwipsToPixels(int twips) { return twips * 96 / 1440; }

}  // namespace

bool ContractCheckApplies(const HostContext& ctx) {
    if (ctx.m_strMerPreGenerate == "1" && ctx.m_strMerPreUsed == "0") return false;
    return ctx.m_bPayWay[0] != 0;
}

void CAmountGrid::OnPaint() {
    PaintDc dc(this);
    const Rect client = GetClientRect();
    dc.FillSolidRect(client, kWhite);
    const int rowHeight = 28;
    dc.SetBkMode(TRANSPARENT);
    for (int r = 0; r < m_rows.RowCount(); ++r) {
        const int top = r * rowHeight;
        if (top >= client.bottom) break;
        if (r == 0) dc.FillSolidRect(Rect{0, top, client.right, top + rowHeight}, Rgb(236, 240, 246));
        else if (r == m_rows.Selected() && !m_rows.Cell(r, "序号").empty())
            dc.FillSolidRect(Rect{0, top, client.right, top + rowHeight}, Rgb(204, 226, 252));
        int left = 0;
        for (int c = 0; c < m_rows.ColumnCount(); ++c) {
            const int width = TwipsToPixels(m_widths[std::size_t(c)]);
            dc.DrawText(m_rows.Cell(r, c), Rect{left, top, left + width, top + rowHeight},
                        DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
            left += width;
        }
        dc.FillSolidRect(Rect{0, top + rowHeight - 1, client.right, top + rowHeight}, Rgb(220, 220, 220));
    }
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
    label(m_lblCashier, "收银员:", {16, 18, 360, 40}, 5007);
    button(m_btnMember, "会员认证(ctrl+h)", {380, 14, 500, 44}, 5001);
    m_btnMember.ShowWindow(SW_HIDE);
    button(m_btnShortcut, "快捷键设置(ctrl+k)", {380, 14, 510, 44}, 5002);
    button(m_btnCounter, "柜台收银", {520, 14, 610, 44}, 5003);
    button(m_btnBack, "返回(F5)", {620, 14, 700, 44}, 5004);
    button(m_btnDemo, "功能演示", {710, 14, 790, 44}, 5005);

    label(m_lblEntry, "收银金额(F2)", {16, 76, 250, 100}, 5009);
    m_editAmount.Create("", child | WS_TABSTOP, {16, 180, 200, 230}, this, 1140);
    LogFont font;
    font.lfHeight = 40;
    font.lfWeight = 700;
    font.SetFaceName("宋体");
    m_editAmount.SetFont(font);
    label(m_lblUnit, "元", {206, 195, 250, 225}, 1167);
    button(m_btnContinue, "继续收银(Enter)", {16, 260, 250, 300}, 34817);
    const char* const t0[] = {"", "", "", "", ""};
    for (int i = 0; i < 5; ++i) label(m_lblT0[std::size_t(i)], t0[i], {16, 330 + 24 * i, 250, 352 + 24 * i}, 5028 + i);

    m_grid.Create("", child, {270, 70, 790, 470}, this, 1149);
    button(m_btnT0, "", {270, 46, 300, 68}, 5041);

    label(m_lblTotalCaption, "合计:", {520, 480, 580, 516}, 1157);
    label(m_lblYuanSign, "￥", {580, 480, 600, 516}, 1163);
    label(m_lblTotal, "0.00", {600, 480, 790, 516}, 1162);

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
          {10, 572, 740, 596}, 1164);
    label(m_picNetwork, "", {756, 570, 782, 596}, 1476, SS_NOTIFY);
    label(m_picTerminal, "", {726, 570, 752, 596}, 1475, SS_NOTIFY);
    m_picTerminal.ShowWindow(SW_HIDE);
}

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
    EnablePayButtons();
    ShowT0Labels();
    m_btnAlipay.SetToolTip("暂不支付该支付类型");
    if (ctx) m_btnT0.SetToolTip(ctx->m_strT0FeeTip);
    SetTimer(kTimerT0, 100);
    return false;  // the focus is set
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
        if (has[5]) m_btnQuickCard.EnableWindow(true);
        if (has[3] || has[4]) m_btnStored.EnableWindow(true);
        if (has[6]) m_btnWeixin.EnableWindow(true);
        if (has[7]) m_btnAlipay.EnableWindow(true);
    }
    m_btnStoredCard.ShowWindow(SW_HIDE);
    m_btnStoredNoCard.ShowWindow(SW_HIDE);
}

void CFastCounterTillUIDlg::ShowT0Labels() {
    const HostContext* ctx = Context();
    const bool show = ctx && ctx->m_bT0Enabled && ctx->m_strT0Info[0] != "02";
    if (show) {
        m_lblT0[4].SetWindowText("您今天(23:00前)能实时到账的");
        m_lblT0[0].SetWindowText("最大额度为￥" + ctx->m_strT0Info[1] + "元");
        m_lblT0[1].SetWindowText("当前可用额度为￥" + ctx->m_strT0Info[2] + "元");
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
    m_grid.Invalidate();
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
    m_grid.Invalidate();
    RecalcTotal();
}

void CFastCounterTillUIDlg::DecreaseQuantity() {
    const std::string q = m_rows.Cell(m_rows.Selected(), "-数量+");
    if (q.empty()) return;
    if (!m_rows.Decrease())
        MessageBox(GetSafeHwnd(), "数量已经为1,不能减少数量!", "岚帆台温馨提示", MB_OK | MB_ICONWARNING);
    m_grid.Invalidate();
    RecalcTotal();
}

void CFastCounterTillUIDlg::DeleteSelectedRow() {
    if (!m_rows.DeleteSelected()) {
        Hint("没有选择要删除的行或者所删除行为空!");
        m_editAmount.SetFocus();
        return;
    }
    m_grid.Invalidate();
    RecalcTotal();
}

void CFastCounterTillUIDlg::ResetRows() {
    m_rows.Reset();
    m_grid.Invalidate();
    RecalcTotal();
    m_editAmount.SetFocus();
}

void CFastCounterTillUIDlg::OnSetCaption(unsigned id, const std::string& text) {
    switch (id) {
        case 1100: case 1101: case 5001: case 5002: case 5004: case 5043: case 5044: case 34817:
        case 1164: case 5009:
            if (Window* w = GetDlgItem(int(id))) w->SetWindowText(text);
            break;
        case 1352:  // the visible stored-value button carries the stored-value key
            m_btnStored.SetWindowText(text);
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
        default: return Dialog::OnCommand(id, code, control);
    }
}

void CFastCounterTillUIDlg::OnCancel() {
    if (m_bClosing) return;
    m_bClosing = true;
    LogBugInfo("efs", "lev", "");
    EndDialog(IDCANCEL);
}

void CFastCounterTillUIDlg::OnTimer(std::uintptr_t id) {
    if (id != kTimerT0) return Dialog::OnTimer(id);
    KillTimer(kTimerT0);
}

void CFastCounterTillUIDlg::OnPaint() {
    PaintDc dc(this);
    dc.FillSolidRect(GetClientRect(), kWhite);
    if (m_inputBg.IsNull()) return;
    Rect grid = m_grid.GetWindowRect();
    ScreenToClient(grid);
    Rect total = m_lblTotal.GetWindowRect();
    ScreenToClient(total);
    dc.DrawImage(m_inputBg, Rect{0, 0, grid.left, grid.bottom});
}

LResult CFastCounterTillUIDlg::WindowProc(const Message& msg) {
    if (msg.id == WM_CASHIER_SETCAPTION) {
        OnSetCaption(unsigned(msg.wParam), msg.text);
        return 0;
    }
    return Dialog::WindowProc(msg);
}
