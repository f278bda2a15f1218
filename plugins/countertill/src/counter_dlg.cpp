/*
 * Runs the modal counter window: it builds the controls from a table, puts searched goods into the
 * cart and opens the dialogs for discounts, payment and saving. Cart changes are made in m_cart
 * first and reach the screen through ShowCart, which redraws the grid and the totals. Hot keys are
 * on while the window has the input and go off around dialogs, the search drop-down and cell
 * edits, which need those keys themselves. Buttons and command hot keys meet in OnCommand, while
 * chosen columns and lines without goods data arrive as messages in WindowProc. The host context,
 * pay ways and state flags live in the shared Counter() state, which RunCounterForm sets up before
 * the dialog is constructed.
 */
#include "countertill/counter_dlg.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "base/daily_log.h"
#include "base/host_context.h"
#include "base/plugin_abi.h"
#include "checkoutslip/contract_offer.h"
#include "countertill/discount_dlg.h"
#include "countertill/download_dlg.h"
#include "countertill/goods_search.h"
#include "countertill/hot_keys.h"
#include "countertill/no_goods_dlg.h"
#include "countertill/save_indent_dlg.h"
#include "countertill/shortcut_dlg.h"
#include "platform/open_url.h"
#include "platform/ui/dc.h"
#include "platform/ui/input_hooks.h"
#include "platform/ui/messages.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/top_level.h"
#include "platform/ui/window_frame.h"
#include "platform/ui/size_limits.h"
#include "quicktill_kit/cashier_checks.h"
#include "quicktill_kit/trans_pic_dlg.h"
#include "xml/info_setting.h"

using namespace platform::ui;

namespace {

constexpr int kTimerT0 = 10001;
constexpr int kT0MaxQuota = 0, kT0Available = 1, kT0State = 2;  // the host's T+0 slots
constexpr int kMinWidth = 800, kMinHeight = 600;
constexpr int kSearchBox = 34503, kGrid = 25475, kSearchPanel = 25576;
constexpr int kTotalLabel = 34513, kSavingsLabel = 34511, kRateLabel = 34514;
constexpr ColorRef kWhite = Rgb(255, 255, 255), kOrange = Rgb(255, 120, 0), kBlack = Rgb(0, 0, 0),
                   kRed = Rgb(255, 0, 0), kLine = Rgb(72, 198, 238);
// The window posts these two to itself, so that their work runs from the message loop after
// OnInitDialog has returned and not in the middle of it.
constexpr std::uint32_t kMsgMaximize = WM_USER + 271;
constexpr std::uint32_t kMsgCheckContract = WM_USER + 272;
constexpr unsigned VK_RETURN_KEY = 13, VK_ESCAPE_KEY = 27, VK_TAB_KEY = 9, VK_UP_KEY = 38, VK_DOWN_KEY = 40;

// Without a host context there is no program directory to read from, so the fallback is the
// answer.
std::string InfoSetting(const HostContext* ctx, const char* key, const std::string& fallback) {
    return ctx ? xml::InfoSetting(ctx->m_strAppDir, key, fallback) : fallback;
}

// An inch has 1440 twips and is taken as 96 pixels, so 480 twips give 32 pixels and 2505 give 167.
// The division is integral and drops any fraction.
int TwipsToPixels(int twips) { return twips * 96 / 1440; }

// Widths of the 17 columns in twips.
constexpr int kColumnTwips[kCartColumns] = {480,  2505, 2055, 705,  705,  1005, 1005, 1005, 750,
                                            1800, 1305, 2205, 735,  1005, 1035, 1005, 1005};

// Chooses the class built in CreateControls. Labels and panels share the default branch there and
// both become a plain Static.
enum Kind { kButton, kLabel, kPicture, kT0Label, kPanel };
// One row per control. CreateControls goes through the rows in order, so moving a row also changes
// the creation order, and the row of the search panel decides when the search box and the grid are
// made.
struct ControlSpec {
    int id;
    Kind kind;
    const char* text;
    Rect du;      // x, y, width, height in dialog units
    bool hidden;
    char h, v;    // anchoring (see Anchor)
};
// The template, in its order (panels under their controls).
const ControlSpec kControls[] = {
    {25570, kPanel, "", {0, 0, 537, 21}, false, 'S', 'T'},
    {25509, kButton, "快捷键设置(ctrl+k)", {6, 3, 85, 17}, false, 'L', 'T'},
    {25471, kLabel, "", {97, 3, 192, 13}, false, 'L', 'T'},
    {25563, kButton, "会员认证(ctrl+h)", {200, 3, 81, 17}, true, 'L', 'T'},
    {25564, kButton, "快速收银", {280, 3, 71, 17}, false, 'R', 'T'},
    {25484, kButton, "返回(F5)", {367, 3, 71, 17}, false, 'R', 'T'},
    {1100, kButton, "功能演示", {455, 3, 67, 16}, false, 'R', 'T'},
    {kSearchPanel, kPanel, "", {0, 21, 537, 25}, false, 'S', 'T'},
    {25470, kLabel, "商品编号/商品名称(F2):", {4, 25, 104, 17}, false, 'L', 'T'},
    {25469, kButton, "商品下载(Ctrl+t)", {305, 24, 74, 17}, false, 'R', 'T'},
    {35158, kButton, "无商品收银(F1)", {393, 24, 81, 17}, false, 'R', 'T'},
    {kChooserButtonId, kButton, "列表项>>", {485, 24, 48, 13}, true, 'R', 'T'},
    {35248, kPicture, "", {247, 199, 50, 19}, true, 'L', 'B'},
    {12002, kT0Label, "", {1, 231, 458, 18}, false, 'L', 'B'},
    {12003, kT0Label, "", {118, 249, 174, 18}, false, 'L', 'B'},
    {12004, kT0Label, "", {1, 266, 443, 18}, false, 'L', 'B'},
    {12006, kButton, "", {499, 239, 29, 28}, false, 'R', 'B'},
    {1109, kPanel, "", {0, 281, 533, 47}, false, 'S', 'B'},
    {25609, kLabel, "合计:", {3, 283, 83, 30}, false, 'L', 'B'},
    {34516, kLabel, "￥ ", {79, 283, 31, 29}, false, 'L', 'B'},
    {kTotalLabel, kLabel, "0.00", {109, 282, 228, 30}, false, 'L', 'B'},
    {35249, kPanel, "", {338, 282, 199, 66}, false, 'R', 'B'},
    {25483, kButton, "整单打折(Ctrl+/)", {343, 291, 91, 26}, false, 'R', 'B'},
    {25481, kButton, "确认付款(Enter)", {439, 291, 91, 26}, false, 'R', 'B'},
    {25567, kButton, "单品打折(/)", {343, 316, 91, 26}, false, 'R', 'B'},
    {25482, kButton, "保存订单(F4)", {439, 316, 91, 26}, false, 'R', 'B'},
    {1108, kPanel, "", {0, 319, 540, 29}, false, 'S', 'B'},
    {35326, kLabel, "整单折扣率:", {0, 321, 78, 21}, false, 'L', 'B'},
    {kRateLabel, kLabel, "100%", {75, 321, 66, 21}, false, 'L', 'B'},
    {34632, kLabel, "节省:", {139, 321, 52, 21}, false, 'L', 'B'},
    {34727, kLabel, "￥", {183, 321, 24, 21}, false, 'L', 'B'},
    {kSavingsLabel, kLabel, "0.00", {211, 321, 127, 21}, false, 'L', 'B'},
    {25569, kPanel, "", {0, 349, 540, 29}, false, 'S', 'B'},
    {25477, kLabel,
     "输入商品编号/商品简拼F2，增加数量+，减少数量-，删除商品Del，单品打折/，整单打折Ctrl+/，应收金额抹零F3，保存订单F4，"
     "返回首页F5，\n\n重新收银Esc，确认付款/下一步Enter，快捷键设置Ctrl+k，无商品收银F1。 ",
     {2, 349, 535, 28}, false, 'S', 'B'},
    {1473, kPicture, "", {499, 358, 29, 12}, false, 'R', 'B'},
    {1474, kPicture, "", {467, 358, 29, 11}, true, 'R', 'B'},
};

// Table rectangles keep width and height in their right and bottom fields. This turns them into
// edges: {6, 3, 85, 17} becomes {6, 3, 91, 20}.
Rect Units(const Rect& du) { return {du.left, du.top, du.left + du.right, du.top + du.bottom}; }

LogFont MakeFont(int height, bool bold) {
    LogFont f;
    f.lfHeight = height;
    f.lfWeight = bold ? 700 : 400;
    f.SetFaceName("宋体");
    return f;
}

}  // namespace

// Blocks until the window closes. A null list stores an empty set of pay ways, so none are left
// over from an earlier run. The prepare callback runs after the open count and the T+0 flag are
// set but before the window exists, which lets it replace the dialog hooks in time for
// OnInitDialog.
void RunCounterForm(Window* parent, HostContext* ctx, const PayWayList* list, int count, bool t0Tip,
                    const std::function<void(CCounterTillUIDlg&)>& prepare) {
    CounterState& s = Counter();
    s.hostContext = ctx;
    if (ctx) g_pubdata = ctx;  // this module's own: diagnostic rows and request heads read it
    s.payWays = list ? *list : PayWayList{};
    CCounterTillUIDlg dlg(parent);
    dlg.m_nOpenCount = count;
    dlg.m_bShowT0Tip = t0Tip;
    if (prepare) prepare(dlg);
    dlg.DoModal();
}

// Copies the whole cart into the view, header row included, instead of tracking single changes.
// Widths and hidden columns are set again each time because the column choice can change between
// two calls. Redrawing is held back meanwhile, so the half-filled grid is not painted.
void CCartGridView::Refresh() {
    SetRedraw(false);
    SetCols(kCartColumns);
    SetRows(m_cart.RowCount());
    for (int c = 0; c < kCartColumns; ++c) {
        SetColWidth(c, TwipsToPixels(kColumnTwips[c]));
        SetColHidden(c, m_cart.ColumnHidden(c));
        SetColAlignment(c, DT_CENTER);
    }
    for (int r = 0; r < m_cart.RowCount(); ++r)
        for (int c = 0; c < kCartColumns; ++c) SetTextMatrix(r, c, m_cart.At(r, c));
    // The marked row follows the cart's current row; -1 is passed when that row is no goods line.
    SetSelectedRow(m_cart.IsLine(m_cart.Current()) ? m_cart.Current() : -1);
    SetRedraw(true);
}

// The template measures 537 by 379 dialog units, the same units in which kControls places its
// rows, so the two must be changed together. Questions from the cart go through Ask, which makes
// this window the owner of their message boxes.
CCounterTillUIDlg::CCounterTillUIDlg(Window* parent) : Dialog(parent) {
    const Rect size = MapDialogRect(Rect{0, 0, 537, 379});
    SetTemplate("岚帆台－柜台收银", WS_POPUP | WS_CAPTION | WS_SYSMENU, Size{size.Width(), size.Height()});
    m_cart.SetAsk([this](const std::string& t, const std::string& c, unsigned f) { return Ask(t, c, f); });
    m_savedOrderDialog = RunSaveIndentDialog;
}

CCounterTillUIDlg::~CCounterTillUIDlg() = default;

HostContext* CCounterTillUIDlg::Context() const { return Counter().hostContext; }

int CCounterTillUIDlg::Ask(const std::string& text, const std::string& caption, unsigned flags) {
    return MessageBox(GetSafeHwnd(), text, caption, flags);
}

// m_controls owns the controls made from the table; m_lblT0, m_picNetwork and m_picTerminal are
// plain pointers into it and are valid only as long as it keeps them. The search box and the grid
// are members of the dialog and are not in that list.
void CCounterTillUIDlg::CreateControls() {
    const HostContext* ctx = Context();
    const std::string images = (ctx ? ctx->m_strAppDir : std::string()) + "image/";
    for (const ControlSpec& s : kControls) {
        const std::uint32_t style = WS_CHILD | (s.hidden ? 0 : WS_VISIBLE);
        const Rect r = MapDialogRect(Units(s.du));
        std::unique_ptr<Window> w;
        switch (s.kind) {
            case kButton: {
                auto b = std::make_unique<CUIButton>();
                b->Create(s.text, style, r, this, s.id);
                w = std::move(b);
                break;
            }
            case kT0Label: {
                auto l = std::make_unique<CUILabel>();
                l->Create(s.text, style, r, this, s.id);
                // The ids 12002 to 12004 give the slots 0 to 2, so these three must stay
                // consecutive and in this order: RefreshT0Labels and ShowT0Labels address the
                // labels by slot.
                m_lblT0[std::size_t(s.id - 12002)] = l.get();
                w = std::move(l);
                break;
            }
            case kPicture: {
                auto p = std::make_unique<CUIPicture>();
                // SS_NOTIFY lets a static control report clicks; without it OnCommand would get no
                // STN_CLICKED for the two state pictures.
                p->Create(s.text, style | SS_NOTIFY, r, this, s.id);
                if (s.id == 1473) m_picNetwork = p.get();
                if (s.id == 1474) m_picTerminal = p.get();
                w = std::move(p);
                break;
            }
            default: {
                auto l = std::make_unique<Static>();
                l->Create(s.text, style, r, this, s.id);
                w = std::move(l);
                break;
            }
        }
        if (s.hidden) w->ShowWindow(SW_HIDE);  // skinned controls show themselves on creation
        m_controls.push_back(std::move(w));
        if (s.id == kSearchPanel) {
            // The search box and the grid sit on the search panel.
            m_cboSearch.Create("", WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWN, MapDialogRect(Units({111, 25, 189, 17})),
                               this, kSearchBox);
            // The grid starts at unit 41, above the panel's lower edge at 21 + 25 = 46. OnPaint
            // later moves its top down to the panel.
            m_grid.Create(MapDialogRect(Units({0, 41, 537, 190})), this, kGrid);
        }
    }
    // Only a flag of exactly 1 shows the good picture; any other value shows the "no" variant.
    // RunStateCheck replaces the picture later.
    if (m_picNetwork) {
        m_picNetwork->SetImage(images + (Counter().network == 1 ? "network.png" : "networkno.png"), false, false);
        m_picNetwork->SetCursorId(12044);
    }
    if (m_picTerminal) {
        m_picTerminal->SetImage(images + (Counter().terminal == 1 ? "pos.png" : "posno.png"), false, false);
        m_picTerminal->SetCursorId(12044);
    }
}

// Each skin lists the buttons that share one set of bitmaps for normal, hover, down and disabled.
// A height of 0 leaves the button's font height as it is. Ids that have no control, or whose
// control is no CUIButton, are passed over by the cast.
void CCounterTillUIDlg::SkinButtons() {
    struct Skin {
        std::vector<int> ids;
        int normal, hover, down, disabled, height;
        bool bold;
    };
    const Skin skins[] = {{{25563}, 12024, 12021, 12025, 12041, 13, false},
                          {{25509, 25469, 25564, 35158, 25484, 1100}, 12024, 12021, 12025, 12024, 13, false},
                          {{25567, 25483, 25482}, 12029, 12030, 12031, 12029, 14, true},
                          {{25481}, 12014, 12015, 12018, 12014, 14, true},
                          {{kChooserButtonId}, 12026, 12027, 12028, 12026, 0, false},
                          {{12006}, 12057, 12057, 12057, 12057, 9, false}};
    for (const Skin& s : skins)
        for (int id : s.ids)
            if (auto* b = dynamic_cast<CUIButton*>(GetDlgItem(id))) {
                b->SetBitmaps(s.normal, s.hover, s.down, s.disabled, false);
                if (s.height) b->SetFontHeight(s.height);
                b->SetBold(s.bold);
            }
    if (Window* t0 = GetDlgItem(12006)) {
        // This place is in pixels, unlike the dialog units of the table. It must be set before
        // LayoutControls(true) runs, because the anchors record the position found at that moment.
        t0->MoveWindow(748, 360, 48, 43);
        t0->ShowWindow(m_bShowT0Tip ? SW_SHOW : SW_HIDE);
    }
}

// The order matters. Controls come first because skins, fonts and tool tips look them up; the
// anchors are recorded before LayoutControls(false) applies them; the cart is shown once the grid
// exists. Hot keys follow the shortcut start-up step, so no key fires while that step is still
// running.
bool CCounterTillUIDlg::OnInitDialog() {
    SetWindowText("岚帆台 - 柜台收银");
    SetAppWindow(GetSafeHwnd());  // the template's application-window style
    (void)SetWindowIcons(GetSafeHwnd(), 5, 5);
    CreateControls();
    SkinButtons();
    // OnCtlColor uses these fonts by index: 0 for ordinary labels, 3 for the total, 4 for the
    // savings and 5 for the rate, while the search box takes 7. Reordering the list changes those
    // texts.
    const std::pair<int, bool> fonts[8] = {{12, false}, {14, true}, {14, false}, {50, true},
                                           {30, true},  {20, true}, {12, true},  {18, true}};
    for (std::size_t i = 0; i < m_fonts.size(); ++i) m_fonts[i] = MakeFont(fonts[i].first, fonts[i].second);
    HostContext* ctx = Context();
    m_cboSearch.SetProgramDir(ctx ? ctx->m_strAppDir : std::string());
    m_cboSearch.SetDroppedWidth(640);
    m_cboSearch.ResetList();
    m_cboSearch.SetFont(m_fonts[7]);
    m_cart.SetServiceTel(InfoSetting(ctx, "ServiceTel", "400-000-0000"));
    // Until this is set, OnPaint stops after the white background and OnSize does not treat
    // SIZE_RESTORED as a return to the normal column set.
    m_bLayoutReady = true;
    m_chooser.Create();
    if (ctx) GetDlgItem(25471)->SetWindowText(ctx->m_strRole + ": " + ctx->m_strUserId);
    SetupToolTips();
    LayoutControls(true);
    LayoutControls(false);
    SetUpCellEditing();
    ShowCart();
    ReadWindowState();
    ShowT0Labels();
    if (m_shortcutDefaults) m_shortcutDefaults();
    else RunShortcutStartup(this, ctx ? ctx->m_strAppDir : std::string());
    RegisterHotKeys();
    // The hook holds a pointer to this dialog, which is why OnCancel takes it out before the
    // dialog ends.
    SetInputPreTranslateHook(this, [this](const Message& m) { return PreTranslate(m); });
    // Meant to fire once: OnTimer stops the timer before it does anything else.
    SetTimer(kTimerT0, 100);
    // Once the window shows: the e-contract page is a modal window of its own.
    PostMessage(kMsgCheckContract);
    return true;
}

// A double click opens a line's quantity, price or rate in place. The
// window's keys are off while the editor is open, so that Enter, Esc, Del
// and the pad keys reach it.
void CCounterTillUIDlg::SetUpCellEditing() {
    GridEditEvents events;
    events.beforeEdit = [this](int row, int col, bool& cancel) {
        // CartCellEditable also saves the old text in m_edit, which CartAfterEdit needs when it
        // has to put a refused value back.
        cancel = !CartCellEditable(m_cart, row, col, m_edit);
        if (!cancel) UnregisterHotKeys();
    };
    events.keyPress = [this](int row, int col, unsigned& key) { CartEditKey(m_cart, row, col, key, m_edit); };
    events.afterEdit = [this](int row, int col) {
        // The typed text is still only in the view here. CartAfterEdit decides what the cart
        // takes, and ShowCart then overwrites the cell with it, for example with the old price
        // after a 0 or with the stock after too high a quantity.
        CartAfterEdit(m_cart, row, col, m_grid.GetTextMatrix(row, col), m_edit,
                      [this](const std::string& t, const std::string& c, unsigned f) { return Ask(t, c, f); });
        ShowCart();
        RegisterHotKeys();
    };
    events.cancelEdit = [this](int, int) { RegisterHotKeys(); };
    m_grid.SetEditEvents(std::move(events));
}

void CCounterTillUIDlg::SetupToolTips() {
    m_toolTip.SetParent(this);
    (void)m_toolTip.AddControlInfo(35158, {"如您尚未建立商品信息库，请使用此功能进行收银操作"});
    (void)m_toolTip.AddControlInfo(25469, {"云端下载商品信息"});
    (void)m_toolTip.AddControlInfo(25563, {"此功能尚未开通"});
    (void)m_toolTip.AddControlInfo(kSearchBox, {"请输入商品编号、商品名称或扫描条码搜索商品"});
    // The T+0 tip is registered only when its button is shown, and with the text the host context
    // holds at this moment.
    if (const HostContext* ctx = Context(); ctx && m_bShowT0Tip) {
        (void)m_toolTip.AddControlInfo(12006, {ctx->m_strT0FeeTip});
        WriteLog("t0feetip", ctx->m_strT0FeeTip.c_str());
    }
}

// Three bytes are read and the last one decides: "001" opens the window maximized, "110" does not.
// The request is posted, so it is handled after start-up and then passes through OnSize like a
// maximize by the user.
void CCounterTillUIDlg::ReadWindowState() {
    const HostContext* ctx = Context();
    std::ifstream in((ctx ? ctx->m_strAppDir : std::string()) + "ShortcutRemark.dat", std::ios::binary);
    // A missing or short file opens the window in its normal size.
    if (in.read(m_shortcutRemark.data(), 3) && m_shortcutRemark[2] == '1') PostMessage(kMsgMaximize);
}

// Sets up the three T+0 lines together. The two lines with amounts are filled by RefreshT0Labels;
// the third is a fixed sentence and is written only here. A state of "02" hides them even when T+0
// is enabled.
void CCounterTillUIDlg::ShowT0Labels() {
    const HostContext* ctx = Context();
    const bool show = ctx && ctx->m_bT0Enabled && ctx->m_strT0Info[kT0State] != "02";
    if (show) {
        RefreshT0Labels();
        m_lblT0[2]->SetLabelText("超过最大额度的交易将在下一个工作日正常到账，请放心刷卡。", "");
        for (CUILabel* l : m_lblT0) l->SetFontHeight(15);
    }
    for (CUILabel* l : m_lblT0) l->ShowWindow(show ? SW_SHOW : SW_HIDE);
    Invalidate();
}

// Tests the conditions again, so it can be called alone after the amounts in the context have
// changed. It hides the labels when T+0 no longer applies but does not show hidden ones; that is
// done in ShowT0Labels.
void CCounterTillUIDlg::RefreshT0Labels() {
    const HostContext* ctx = Context();
    if (!ctx || !ctx->m_bT0Enabled || ctx->m_strT0Info[kT0State] == "02") {
        for (CUILabel* l : m_lblT0) l->ShowWindow(SW_HIDE);
        return;
    }
    const std::string& max = ctx->m_strT0Info[kT0MaxQuota];
    const std::string& available = ctx->m_strT0Info[kT0Available];
    // The caption gets the bare amount in red and the label text gets the whole sentence around
    // it. With "5000" the caption is "5000" and the sentence contains "￥5000元", so both must come
    // from the same string.
    m_lblT0[0]->SetCaption(max, kRed);
    m_lblT0[0]->SetLabelText("您今天(23:00前)能实时到账的最大额度为￥" + max + "元", "");
    m_lblT0[1]->SetCaption(available, kRed);
    m_lblT0[1]->SetLabelText("当前可用额度为￥" + available + "元", "");
    Invalidate();
}

// The callback is told whether it is called before or after: true turns the hot keys off, false
// turns them on again. Without a host context no offer is made.
void CCounterTillUIDlg::CheckContract() {
    if (HostContext* ctx = Context())
        OfferBankContract(this, *ctx, [this](bool before) { before ? UnregisterHotKeys() : RegisterHotKeys(); });
}

// The window rectangle is in screen coordinates and is converted to this dialog's client area, in
// which the layout works. An id without a control gives an empty rectangle; LayoutControls may
// record it, since it skips missing controls when it moves them.
Rect CCounterTillUIDlg::ChildRect(int id) const {
    Window* w = GetDlgItem(id);
    if (!w) return {};
    Rect r = w->GetWindowRect();
    ScreenToClient(r);
    return r;
}

// Each control keeps its distances to the client edges by its anchoring:
// left or right edge (width kept) or both; top or bottom (height kept) or both.
void CCounterTillUIDlg::LayoutControls(bool record) {
    const Rect client = GetClientRect();
    // Recording takes the present places as the reference for all later sizes, so it has to run
    // while the window still has its template size.
    if (record) {
        m_anchors.clear();
        auto add = [&](int id, char h, char v) {
            const Rect r = ChildRect(id);
            m_anchors.push_back({id, h, v, r.left, r.top, client.right - r.right, client.bottom - r.bottom});
        };
        for (const ControlSpec& s : kControls) add(s.id, s.h, s.v);
        add(kSearchBox, 'S', 'T');
        add(kGrid, 'S', 'S');
        return;
    }
    for (const Anchor& a : m_anchors) {
        Window* w = GetDlgItem(a.id);
        if (!w) continue;
        const Rect r = ChildRect(a.id);
        const int width = r.Width(), height = r.Height();
        Rect n;
        // In a client area 800 wide, a button from 700 to 780 anchored 'R' is recorded with 20 to
        // the right edge. At a width of 1000 it goes to 1000 - 20 - 80 = 900 and ends at 980. With
        // 'S' it would keep its left edge at 700 and stretch to 980.
        n.left = a.h == 'R' ? client.right - a.right - width : a.left;
        n.right = a.h == 'L' ? a.left + width : client.right - a.right;
        n.top = a.v == 'B' ? client.bottom - a.bottom - height : a.top;
        n.bottom = a.v == 'T' ? a.top + height : client.bottom - a.bottom;
        // Controls are moved without repainting one by one; the Invalidate after the loop asks for
        // a single repaint.
        w->MoveWindow(n, false);
    }
    Invalidate();
}

// Maximizing and restoring also switch the set of visible columns. The cart adapts first, then the
// chooser applies its choice if its window exists, and only then does ShowCart copy the result
// into the grid.
void CCounterTillUIDlg::OnSize(unsigned type, int cx, int cy) {
    Dialog::OnSize(type, cx, cy);
    // Hot keys reach their window whichever window has the focus, so a minimized counter would go
    // on taking them.
    if (type == SIZE_MINIMIZED) UnregisterHotKeys();
    if (type == SIZE_MAXIMIZED) {
        m_bRestored = false;
        m_bMaximized = true;
        m_cart.OnMaximized();
        if (m_chooser.IsWindow()) m_chooser.SelectAllAndApply();
        ShowCart();
    } else if (type == SIZE_RESTORED && m_bLayoutReady) {
        m_bRestored = true;
        m_bMaximized = false;
        m_cart.OnRestored();
        if (m_chooser.IsWindow()) m_chooser.RestoreDefaultsAndApply();
        ShowCart();
    }
    // Size messages can arrive while the window is still being created; before the grid exists and
    // anchors are recorded there is nothing to lay out.
    if (m_grid.IsWindow() && !m_anchors.empty()) LayoutControls(false);
}

void CCounterTillUIDlg::OnSizing(unsigned edge, Rect& r) { KeepLeastTrackSize(edge, r, kMinWidth, kMinHeight); }

void CCounterTillUIDlg::OnPaint() {
    PaintDc dc(this);
    dc.FillSolidRect(GetClientRect(), kWhite);
    if (IsIconic() || !m_bLayoutReady) return;
    // The grid hangs under the search panel, as wide as it.
    const Rect p = ChildRect(kSearchPanel), g = ChildRect(kGrid);
    const Rect placed{p.left, p.bottom, p.right, g.bottom};
    // The move repaints, so it is made only when an edge is off; otherwise every paint could cause
    // the next one. The bottom needs no test because it is taken from the grid itself.
    if (placed.left != g.left || placed.top != g.top || placed.right != g.right) m_grid.MoveWindow(placed, true);
    dc.SelectObject(Pen(PS_SOLID, 2, kLine));
    dc.MoveTo(p.left, p.top);
    dc.LineTo(p.left, g.bottom - 6);
    dc.MoveTo(p.right, p.top);
    dc.LineTo(p.right, p.bottom);
}

// Returning no brush leaves the control to the default handling. Static texts get a transparent
// background and a hollow brush, so that the white laid down by OnPaint shows through behind them.
std::optional<Brush> CCounterTillUIDlg::OnCtlColor(Dc& dc, Window* child, unsigned ctlColor) {
    if (ctlColor == CTLCOLOR_DLG) return Brush(kWhite);
    if (ctlColor != CTLCOLOR_STATIC || !child) return std::nullopt;
    dc.SetBkMode(TRANSPARENT);
    LogFont font = m_fonts[0];
    switch (child->GetDlgCtrlID()) {
        case 34632: dc.SetTextColor(kBlack); font = m_fonts[4]; break;
        case kSavingsLabel: case 34727: dc.SetTextColor(kOrange); font = m_fonts[4]; break;
        case 25609: dc.SetTextColor(kBlack); font = m_fonts[3]; break;
        case kTotalLabel: case 34516: dc.SetTextColor(kOrange); font = m_fonts[3]; break;
        case 35326: dc.SetTextColor(kBlack); font = m_fonts[5]; break;
        case kRateLabel: dc.SetTextColor(kOrange); font = m_fonts[5]; break;
        default: break;
    }
    dc.SelectObject(platform::ui::Font(font));
    return Brush::Hollow();
}

// Sees input before the focused control does; true swallows the message. That happens only for Tab
// on the chooser button while the chooser is open, which moves the focus into it. Other key
// presses remove the current tool tip and go on.
bool CCounterTillUIDlg::PreTranslate(const Message& msg) {
    Window* from = FromHandle(msg.hwnd);
    if (msg.id == WM_KEYDOWN) {
        const unsigned vk = unsigned(msg.wParam);
        if (vk == VK_TAB_KEY && from && from->GetDlgCtrlID() == kChooserButtonId && m_chooser.IsWindowVisible()) {
            m_chooser.SetFocus();
            return true;
        }
        m_toolTip.EraseToolTip(m_toolTip.CurrentId());
        // Enter and Esc reach the focused control; they never end the window (OnCommand).
        return false;
    }
    if (!from) return false;
    if (msg.id == WM_MOUSEMOVE || msg.id == WM_LBUTTONDOWN || msg.id == WM_LBUTTONUP) {
        // The coordinates are signed 16-bit values: 0xFFFF means -1, a point just left of or above
        // the control. They are relative to the control under the mouse, hence the way over screen
        // coordinates to this dialog's client area.
        Point pt{short(LoWord(std::uint64_t(msg.lParam))), short(HiWord(std::uint64_t(msg.lParam)))};
        from->ClientToScreen(pt);
        ScreenToClient(pt);
        if (msg.id == WM_MOUSEMOVE) m_toolTip.TrackMouse(pt);
        else if (Window* under = ChildWindowFromPoint(pt)) m_toolTip.EraseToolTip(under->GetDlgCtrlID());
    }
    return false;
}

// Climbs from the given window through its parents until it meets this dialog. A handle without a
// Window object ends the loop at once and counts as foreign.
bool CCounterTillUIDlg::OwnsWindow(Hwnd hwnd) const {
    for (Window* w = FromHandle(hwnd); w; w = w->GetParent())
        if (w == this) return true;
    return false;
}

void CCounterTillUIDlg::FocusSearch() { m_cboSearch.SetFocus(); }

// Has to follow every change of m_cart that the user should see, since the view keeps its own copy
// of the cells. The three labels are written only when their text differs, which spares needless
// repaints.
void CCounterTillUIDlg::ShowCart() {
    m_grid.Refresh();
    for (const auto& [id, text] : {std::pair<int, const std::string*>{kTotalLabel, &m_cart.totalText},
                                   {kSavingsLabel, &m_cart.savingsText},
                                   {kRateLabel, &m_cart.rateText}})
        if (Window* w = GetDlgItem(id); w && w->GetWindowText() != *text) {
            w->SetWindowText(*text);
            w->Invalidate();
        }
}

// Runs when the search list reports a choice. Without a selected entry, an empty goods id in the
// first result means the search found nothing; if that id is filled, nothing is done and the text
// stays for the user to go on.
void CCounterTillUIDlg::AddGoods() {
    const int sel = m_cboSearch.GetCurSel();
    if (sel < 0) {
        if (TrimBlanks(g_searchGoods[0].text[kSgGoodsId]).empty()) {
            m_cboSearch.ResetList();
            m_cboSearch.SetWindowText("");
            // The question comes at the second miss in a row: the first only sets the flag, the
            // next one asks and clears it. Opening the drop-down in between also clears the flag
            // and starts the count again.
            if (m_bAskNoGoods &&
                Ask("没有查找到您需要的商品, 是否选择无商品收银?", "提示框", MB_YESNO | MB_ICONQUESTION) == IDYES)
                OpenNoGoodsCashier();
            if (!m_bAskNoGoods) m_bAskNoGoods = true;
            else m_bAskNoGoods = false;
            FocusSearch();
        }
        return;
    }
    // The item data is an index into g_searchGoods and not the goods itself. The "no record"
    // entry, an index beyond the results and a result without an id all just clear the search box.
    const std::uintptr_t index = m_cboSearch.GetItemData(sel);
    if (index == CAutoCombox1::kNoRecord || index >= g_searchGoods.size() ||
        g_searchGoods[index].text[kSgGoodsId].empty()) {
        m_cboSearch.ResetList();
        m_cboSearch.SetWindowText("");
        return;
    }
    m_bAskNoGoods = true;  // held while a warning shows: the close-up leaves the keys off
    (void)m_cart.AddGoods(g_searchGoods[index]);
    m_bAskNoGoods = false;
    m_cboSearch.ResetList();
    m_cboSearch.SetWindowText("");
    ShowCart();
    FocusSearch();
}

void CCounterTillUIDlg::IncreaseQuantity() {
    // The user may have clicked another row since the cart last changed, so the grid's selection
    // is handed to the cart before the quantity is.
    m_cart.SetCurrent(m_grid.GetSelectedRow());
    if (!m_cart.IncreaseQuantity()) FocusSearch();
    ShowCart();
}

void CCounterTillUIDlg::DecreaseQuantity() {
    m_cart.SetCurrent(m_grid.GetSelectedRow());
    if (!m_cart.DecreaseQuantity()) FocusSearch();
    ShowCart();
}

void CCounterTillUIDlg::DeleteSelectedRow() {
    if (!m_cart.DeleteRow(m_grid.GetSelectedRow())) FocusSearch();
    ShowCart();
}

void CCounterTillUIDlg::ClearCart() {
    m_cart.Clear();
    ShowCart();
}

void CCounterTillUIDlg::RoundOffTotal() {
    m_cart.RoundOffTotal();
    ShowCart();
}

void CCounterTillUIDlg::OnItemDiscount() {
    const int r = m_grid.GetSelectedRow();
    if (!m_cart.IsLine(r)) {
        Ask("尚未选中相关商品信息，请重新操作", "岚帆台温馨提示", MB_OK | MB_ICONWARNING);
        FocusSearch();
        return;
    }
    // Prices travel in two globals because the replaceable dialog hook takes no arguments. The
    // code after the dialog reads the new price from g_strItemPrice, so whichever dialog runs has
    // to leave it there before it reports OK.
    g_strItemMarketPrice = m_cart.Cell(r, "市场价");
    g_strItemPrice = m_cart.Cell(r, "优惠价格");
    UnregisterHotKeys();
    const bool ok = m_itemDiscountDialog ? m_itemDiscountDialog() : [this] {
        CPerDiscountDlg dlg(this);
        dlg.m_strMarketPrice = g_strItemMarketPrice;
        dlg.m_strPrice = g_strItemPrice;
        return dlg.DoModal() == IDOK;
    }();
    if (ok) {
        // The price as typed ("7.5") is written with two decimals.
        m_cart.SetCell(r, "优惠价格", FormatCartAmount(std::atof(g_strItemPrice.c_str())));
        const double market = std::atof(g_strItemMarketPrice.c_str());
        char rate[64];
        // A price of 7.5 against a market price of 10 gives "75.0%". A market price of 0 would
        // divide by zero, so the rate is then written as "100.0%".
        std::snprintf(rate, sizeof rate, "%.1lf%%", market == 0 ? 100.0 : std::atof(g_strItemPrice.c_str()) / market * 100);
        m_cart.SetCell(r, "折扣(/)", rate);
    }
    RegisterHotKeys();
    FocusSearch();
    m_cart.SetCurrent(r);
    m_cart.Recalc(r);
    ShowCart();
}

void CCounterTillUIDlg::OnWholeOrderDiscount() {
    UnregisterHotKeys();
    // Row 1 is the first one below the headers, so this asks whether the cart holds any goods, not
    // which line is selected.
    if (!m_cart.IsLine(1)) {
        Ask("尚未选中有效商品信息，请重新进行选择操作", "岚帆台温馨提示", MB_OK | MB_ICONWARNING);
        RegisterHotKeys();  // back on every way out, not only at the next activation
        FocusSearch();
        return;
    }
    const bool ok = m_wholeDiscountDialog ? m_wholeDiscountDialog() : [this] {
        CAlldiscountDlg dlg(this, m_cart);
        return dlg.DoModal() == IDOK;
    }();
    if (ok) ShowCart();  // the dialog wrote the total, savings and rate
    RegisterHotKeys();
    FocusSearch();
}

void CCounterTillUIDlg::OpenNoGoodsCashier() {
    UnregisterHotKeys();
    const HostContext* ctx = Context();
    CNoGoodsCashier dlg(this, ctx ? ctx->m_strAppDir : std::string());
    dlg.DoModal();
    RegisterHotKeys();
    FocusSearch();
}

void CCounterTillUIDlg::SwitchToQuickTill() {
    UnregisterHotKeys();
    const Hwnd main = Counter().mainWindow;
    if (!main) return;
    // Posted after this window closed: the host opens the quick cashier once
    // ShowForm returned, so the two never nest.
    OnCancel();
    platform::ui::PostMessage(main, WM_HOST_OPENMODULE, 1, 0);
}

// Unlike the switch to the quick cashier, this way out also resets the shared texts before it
// closes the window.
void CCounterTillUIDlg::OnReturn() {
    UnregisterHotKeys();
    ResetSharedTexts();
    OnCancel();
}

// Blanks do not count as input: text of only spaces folds the list and empties it, just as an
// empty box does. Any other text is left alone here.
void CCounterTillUIDlg::OnSearchEditUpdate() {
    std::string t = m_cboSearch.GetWindowText();
    t.erase(std::remove(t.begin(), t.end(), ' '), t.end());
    if (!t.empty()) return;
    m_cboSearch.ShowDropDown(false);
    m_cboSearch.ResetList();
}

void CCounterTillUIDlg::OnSearchSelEndCancel() {
    const std::string t = m_cboSearch.GetWindowText();
    // size() counts bytes, so a text with Chinese characters reaches the limit of 20 with fewer
    // characters than a plain number. Longer text is not taken over into m_strSearchText.
    if (t.size() > 20) {
        m_cboSearch.ClearEditSel();
        m_cboSearch.ResetList();
        return;
    }
    m_strSearchText = t;
    m_cboSearch.SetWindowText(m_strSearchText);
}

// The open list needs the arrow and Enter keys for itself. Clearing m_bAskNoGoods here lets
// OnSearchCloseUp turn the hot keys on again, unless AddGoods has set the flag in the meantime.
void CCounterTillUIDlg::OnSearchDropDown() {
    UnregisterHotKeys();
    m_bAskNoGoods = false;
}

void CCounterTillUIDlg::OnSearchCloseUp() {
    if (!m_bAskNoGoods) RegisterHotKeys();
}

// Calls are not counted or nested. Activation and the end of a dialog can both register, and the
// last call to either function decides, so one UnregisterHotKeys is enough before a dialog opens.
void CCounterTillUIDlg::RegisterHotKeys() {
    RegisterCounterHotKeys(GetSafeHwnd());
    m_bHotKeysOn = true;
}

void CCounterTillUIDlg::UnregisterHotKeys() {
    UnregisterCounterHotKeys(GetSafeHwnd());
    m_bHotKeysOn = false;
}

// Looks the id up in the hot key table; an unknown id does nothing. Command entries are sent as
// WM_COMMAND with notification code 0, so the key and its button run the same branch of OnCommand.
void CCounterTillUIDlg::OnHotKey(int id) {
    for (const CounterHotKey& k : kCounterHotKeys) {
        if (k.id != id) continue;
        switch (k.action) {
            case HotKeyAction::FocusSearch: FocusSearch(); break;
            case HotKeyAction::ClearCart: ClearCart(); break;
            case HotKeyAction::Up:
            case HotKeyAction::Down: {
                const unsigned vk = k.action == HotKeyAction::Up ? VK_UP_KEY : VK_DOWN_KEY;
                SendMessage(WM_KEYDOWN, vk, 0);
                m_grid.SendMessage(WM_KEYDOWN, vk, 0);
                // The grid's current row follows.
                const int row = m_grid.GetSelectedRow() + (k.action == HotKeyAction::Up ? -1 : 1);
                // At either end of the cart the neighbouring row is no goods line, and the current
                // line then stays as it was.
                if (m_cart.IsLine(row)) {
                    m_cart.SetCurrent(row);
                    ShowCart();
                }
                break;
            }
            case HotKeyAction::Command: SendMessage(WM_COMMAND, WParam(k.command), 0); break;
            case HotKeyAction::Increase: IncreaseQuantity(); break;
            case HotKeyAction::RoundOff: RoundOffTotal(); break;
            case HotKeyAction::Decrease: DecreaseQuantity(); break;
            case HotKeyAction::Delete: DeleteSelectedRow(); break;
        }
        return;
    }
}

bool CCounterTillUIDlg::OnCommand(unsigned id, unsigned code, Hwnd control) {
    switch (id) {
        case kSearchBox:
            switch (code) {
                case CBN_EDITUPDATE: OnSearchEditUpdate(); break;
                case CBN_SELENDCANCEL: OnSearchSelEndCancel(); break;
                case CBN_SELENDOK: AddGoods(); break;
                case CBN_DROPDOWN: OnSearchDropDown(); break;
                case CBN_CLOSEUP: OnSearchCloseUp(); break;
                default: break;
            }
            return true;
        case IDOK:
        case IDCANCEL: return true;  // Enter and Esc never close the window
        case 25469:
            UnregisterHotKeys();
            // A hook that is set takes the place of the built-in dialog; the shortcut, payment and
            // saving branches work the same way. The steps around it stay the same, so a hook need
            // not handle the hot keys.
            if (m_downloadDialog) m_downloadDialog();
            else RunGoodsDownloadDialog(this, Context());
            RegisterHotKeys();
            FocusSearch();
            return true;
        case 35158: OpenNoGoodsCashier(); return true;
        case 25509:
            UnregisterHotKeys();
            if (m_shortcutDialog) {
                m_shortcutDialog();
            } else {
                CShortcutDlg dlg(this, Context() ? Context()->m_strAppDir : std::string());
                dlg.DoModal();
            }
            RegisterHotKeys();  // with the keys as the dialog left them
            FocusSearch();
            return true;
        case 25484: OnReturn(); return true;
        case 25564: SwitchToQuickTill(); return true;
        case 1100: (void)platform::OpenUrl(InfoSetting(Context(), "CounterDemoUrl", "https://www.example.com/demo/countertill.html")); return true;
        case 25563: return true;
        case 25567: OnItemDiscount(); return true;
        case 25483: OnWholeOrderDiscount(); return true;
        case 25481:
            UnregisterHotKeys();
            if (m_payRoad) m_payRoad();
            else OnPay();
            RegisterHotKeys();
            // Drawn again whatever the outcome, so that anything the payment step did to the cart
            // shows at once.
            ShowCart();
            return true;
        case 25482:
            UnregisterHotKeys();
            if (m_saveRoad) m_saveRoad();
            else OnSaveOrder();
            RegisterHotKeys();
            ShowCart();
            return true;
        case kChooserButtonId: return true;
        case 1473:
            // Only a plain click starts the check; other notifications from the picture are
            // swallowed.
            if (code == STN_CLICKED) RunStateCheck(true);
            return true;
        case 1474:
            if (code == STN_CLICKED) RunStateCheck(false);
            return true;
        default: return Dialog::OnCommand(id, code, control);
    }
}

// The network (1473) or terminal (1474) check on a worker behind the wait
// dialog, which the check's last step closes; the picture follows its flag.
void CCounterTillUIDlg::RunStateCheck(bool network) {
    const HostContext* ctx = Context();
    CounterState& c = Counter();
    // The worker writes the flags while this thread waits, hence the atomics. They are locals, so
    // the worker must be done with them when RunCheckBehindWait returns; only then are the values
    // copied back to the shared state.
    std::atomic<std::uint8_t> networkFlag{c.network}, terminalFlag{c.terminal};
    CashierCheckTarget t;
    t.paymentLibrary = c.txnCore;
    t.hostMainWindow = c.mainWindow;
    t.networkFlag = &networkFlag;
    t.terminalFlag = &terminalFlag;
    const std::string picture = RunCheckBehindWait(this, ctx, t, network);
    c.network = networkFlag;
    c.terminal = terminalFlag;
    CUIPicture* shown = network ? m_picNetwork : m_picTerminal;
    // An empty path means there is no new picture, and the old one stays.
    if (shown && !picture.empty()) shown->SetImage(picture, false, false);
    if (network && shown) {
        shown->Invalidate();
    } else {
        Invalidate();
    }
}

// The Return button and the switch to the quick cashier both close through here. A second call
// while closing does nothing, so EndDialog is not run twice. The hook and the hot keys go first
// because both lead back into this object.
void CCounterTillUIDlg::OnCancel() {
    if (m_bClosing) return;
    m_bClosing = true;
    SetInputPreTranslateHook(this, nullptr);
    UnregisterHotKeys();
    EndDialog(IDCANCEL);
}

void CCounterTillUIDlg::OnTimer(std::uintptr_t id) {
    if (id != kTimerT0) return Dialog::OnTimer(id);
    // Stopped first because the modal picture below runs its own message loop, in which the timer
    // would fire again and open another one.
    KillTimer(kTimerT0);
    const HostContext* ctx = Context();
    std::error_code ec;
    // The picture needs T+0 enabled, the marker file present, the first opening of the window and
    // the tip flag. With the error code, a failed file test counts as "not there" instead of
    // throwing.
    if (ctx && ctx->m_bT0Enabled && std::filesystem::exists(ctx->m_strAppDir + "t0flags.ini", ec) &&
        m_nOpenCount == 1 && m_bShowT0Tip) {
        CTransPicDlg picture(ctx->m_strAppDir, this);
        picture.DoModal();
    }
    m_bT0Checked = true;
}

LResult CCounterTillUIDlg::WindowProc(const Message& msg) {
    switch (msg.id) {
        case WM_SIZING:
            // The message carries a pointer to the drag rectangle. OnSizing changes it in place,
            // and the return value 1 reports that it was handled.
            OnSizing(unsigned(msg.wParam), *reinterpret_cast<Rect*>(std::intptr_t(msg.lParam)));
            return 1;
        case WM_HOTKEY: OnHotKey(int(msg.wParam)); return 0;
        case WM_ACTIVATE: {
            // The search box's own list taking the input is no deactivation:
            // its drop-down and close-up switch the keys.
            const Hwnd front = GetForegroundWindow();
            // Keys go on only when this window itself is in front, not one of its dialogs. They go
            // off only when the front window lies outside this one's parent chain.
            if (msg.wParam != WA_INACTIVE && front == GetSafeHwnd()) RegisterHotKeys();
            else if (msg.wParam == WA_INACTIVE && !OwnsWindow(front)) UnregisterHotKeys();
            return Dialog::WindowProc(msg);
        }
        // The pointer is read during the call, so the sender must use a sent message and keep the
        // array alive until it returns; a posted one could arrive after the array is gone. The
        // cart's answer goes back as the result.
        case WM_COLUMNS_CHOSEN: {
            if (msg.senderPid) return 0;  // its pointer only from this process: another one's is forged
            const int r = m_cart.OnColumnFlags(reinterpret_cast<const int*>(std::intptr_t(msg.lParam)));
            ShowCart();
            return r;
        }
        case WM_CASHIER_ADDLINE: {
            if (msg.senderPid) return 0;  // as above
            const int r = m_cart.OnAddNoGoodsLine(reinterpret_cast<NoGoodsLine*>(std::intptr_t(msg.lParam)));
            ShowCart();
            return r;
        }
        case kMsgMaximize: ShowWindow(SW_MAXIMIZE); return 0;
        case kMsgCheckContract:
            CheckContract();
            // Set only after CheckContract has returned, which can be late, as the contract page
            // is modal.
            m_bStartupDone = true;
            return 0;
        default: return Dialog::WindowProc(msg);
    }
}
