/*
 * Shows an order that has just been saved and lets the cashier go back or pay it at once.
 * RunSaveIndentDialog copies the order's texts in before the dialog opens, since the window is
 * filled while it is being set up. Paying loads the order viewer, whose request comes back as
 * WM_PAY_SAVED_ORDER while its ShowForm call is still running; the payment form then opens over
 * it, and afterwards the viewer is closed. The paid state and pay way stay in the dialog's fields,
 * where they block a second payment and are returned to the caller.
 */
#include "countertill/save_indent_dlg.h"

#include <cstdio>
#include <cstdlib>

#include "base/debug_out.h"
#include "base/host_context.h"
#include "clientdb/client_db.h"
#include "countertill/shortcut_dlg.h"
#include "countertill/till_state.h"
#include "orderledger/order_road.h"
#include "platform/event.h"
#include "platform/module.h"
#include "platform/ui/dc.h"
#include "platform/ui/input_hooks.h"
#include "platform/ui/messages.h"
#include "platform/ui/msgbox.h"
#include "quicktill_kit/payment_form_road.h"
#include "xml/info_setting.h"

using namespace platform::ui;

namespace {

constexpr ColorRef kWhite = Rgb(255, 255, 255), kLine = Rgb(72, 198, 238), kPane = Rgb(245, 253, 255),
                   kRed = Rgb(255, 0, 0), kOrange = Rgb(255, 120, 0), kGrey = Rgb(192, 192, 192),
                   kTitle = Rgb(0xFA, 0xFA, 0xFA), kFixed = Rgb(0xF2, 0xF2, 0xF2);
constexpr int kPicture = 25604, kSavedLabel = 25602, kEnterLabel = 25605, kTotalLabel = 25609,
              kSavingLabel = 34556, kRateLabel = 25583, kFrameTop = 25608, kFrameBottom = 25610;
constexpr unsigned kEscape = 0x1B;
constexpr int kRowTwips = 350;

// Twips are 1/1440 inch, taken at 96 dots per inch. The division drops the fraction, so a row of
// 350 twips is 23 pixels, while the grids' 11400 come to exactly 760.
int Twips(int twips) { return twips * 96 / 1440; }

LogFont SongTi(int height, bool bold) {
    LogFont f;
    f.lfHeight = height;
    f.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    f.SetFaceName("宋体");
    return f;
}

struct GoodsColumn {
    const char* header;
    int twips;
};
// The widths add up to the grid's 11400 twips. GoodsCell matches on the header text, so a renamed
// heading needs the same change there or its column stays empty.
constexpr GoodsColumn kGoodsColumns[9] = {{"序号", 600},     {"商品编号", 2500}, {"商品名称", 2000},
                                          {"数量", 650},     {"市场价", 1000},  {"优惠价格", 1100},
                                          {"折扣", 750},     {"会员价", 1000},  {"小计", 1800}};

// A goods line's text for the column headed `header`; row r shows r - 1.
std::string GoodsCell(const clientdb::OrderLineTexts& line, int row, const std::string& header) {
    // Rows 0 and 1 hold the title and the headings, so the first goods row, 2, is numbered 1.
    if (header == "序号") return std::to_string(row - 1);
    if (header == "商品编号") return line.GoodsID;
    if (header == "商品名称") return line.GoodsName;
    if (header == "数量") return line.num;
    if (header == "市场价") return line.MarketPrice;
    if (header == "优惠价格") return line.PrePrice;
    if (header == "会员价") return line.MemberPrice;
    if (header == "小计") return line.Subtotal;
    if (header == "折扣") {
        char text[64];
        // One decimal and a percent sign: "85" becomes "85.0%", and an empty discount "0.0%".
        std::snprintf(text, sizeof text, "%.1lf%%", std::atof(line.Discount.c_str()));
        return text;
    }
    return {};
}

HostContext* Context() { return Counter().hostContext; }

}  // namespace

CSaveIndentUIDlg::CSaveIndentUIDlg(Window* parent) : Dialog(parent), m_owner(parent) {
    SetTemplate("岚帆台客户端 [订单保存]", WS_POPUP | WS_CAPTION | WS_SYSMENU, Size{790, 530});
}

CSaveIndentUIDlg::~CSaveIndentUIDlg() {
    if (IsWindow()) SetInputPreTranslateHook(this, nullptr);
}

bool CSaveIndentUIDlg::OnInitDialog() {
    constexpr std::uint32_t kChild = WS_CHILD | WS_VISIBLE;
    m_picture.Create("", kChild, {12, 8, 778, 44}, this, kPicture);
    m_lblSaved.Create("订单保存成功!", kChild, {24, 16, 400, 40}, this, kSavedLabel);
    m_head.Create({15, 56, 15 + Twips(11400), 56 + 3 * Twips(kRowTwips)}, this, kHeadGrid);
    m_frameTop.Create("", kChild, {15, 134, 15 + Twips(11400), 136}, this, kFrameTop);
    m_goods.Create({15, 142, 15 + Twips(11400), 142 + 10 * Twips(kRowTwips)}, this, kGoodsGrid);
    // Ten rows are measured as 10 times 23 pixels, not as 3500 twips, which would be 233. The grid
    // thus ends at 372 and the totals start at 378.
    const int totalsTop = 142 + 10 * Twips(kRowTwips) + 6;
    m_lblTotal.Create("", kChild, {24, totalsTop, 300, totalsTop + 24}, this, kTotalLabel);
    m_lblSaving.Create("", kChild, {310, totalsTop, 520, totalsTop + 24}, this, kSavingLabel);
    m_lblRate.Create("", kChild, {530, totalsTop, 770, totalsTop + 24}, this, kRateLabel);
    m_frameBottom.Create("", kChild, {15, totalsTop + 36, 15 + Twips(11400), totalsTop + 38}, this, kFrameBottom);
    m_lblEnter.Create("确定并返回（Enter）", kChild, {15, totalsTop + 44, 300, totalsTop + 64}, this, kEnterLabel);
    m_btnReturn.Create("确定并返回", kChild | WS_TABSTOP, {470, 470, 590, 502}, this, kReturnButton);
    m_btnPay.Create("立即付款", kChild | WS_TABSTOP, {610, 470, 730, 502}, this, kPayButton);
    for (CUIButton* b : {&m_btnReturn, &m_btnPay}) {
        b->SetBitmaps(12029, 12030, 12031, 12054, false);
        b->SetFontHeight(14);
    }
    // The grids are laid out before they are filled, because FillGoods picks each value by the
    // heading it reads back from row 1.
    LayOutGrids();
    FillGoods();
    FillHead();
    m_lblTotal.SetWindowText("合计:" + m_strAmountDue + "元");
    m_lblSaving.SetWindowText("节省:" + m_strSaving + "元");
    m_lblRate.SetWindowText("整单折扣率:" + m_strDiscountRate);
    // Escape never closes it: the key goes nowhere.
    SetInputPreTranslateHook(this, [](const Message& m) { return m.id == WM_KEYDOWN && m.wParam == kEscape; });
    return true;
}

void CSaveIndentUIDlg::LayOutGrids() {
    const LogFont font = SongTi(12, false);
    m_head.SetFont(font);
    m_head.SetCols(6);
    m_head.SetRows(3);
    m_head.SetFixedRows(0);
    m_head.SetRowHeight(Twips(kRowTwips));
    for (int c = 0; c < 6; ++c) {
        m_head.SetColWidth(c, Twips(c % 2 == 0 ? 1500 : 2300));
        m_head.SetColAlignment(c, c % 2 == 0 ? DT_RIGHT : DT_CENTER);
    }
    // A merge row joins neighbouring cells with equal text, so the same blank in columns 2 to 5
    // makes one empty cell.
    for (int c = 2; c < 6; ++c) m_head.SetTextMatrix(2, c, " ");
    m_head.SetMergeRow(2, true);

    m_goods.SetFont(font);
    m_goods.SetCols(9);
    // The two fixed rows leave space for eight goods lines; FillGoods adds rows beyond that.
    m_goods.SetRows(10);
    m_goods.SetFixedRows(2);
    m_goods.SetFixedCols(1);
    m_goods.SetRowHeight(Twips(kRowTwips));
    m_goods.SetGridColor(kLine);
    m_goods.SetFixedBackColor(kFixed);
    for (int c = 0; c < 9; ++c) {
        m_goods.SetColWidth(c, Twips(kGoodsColumns[c].twips));
        m_goods.SetColAlignment(c, DT_CENTER);
        // The title is repeated in all nine cells so that the merge of row 0 joins them into one.
        m_goods.SetTextMatrix(0, c, "订单详情");
        m_goods.SetCellBold(0, c, true);
        m_goods.SetCellBackColor(0, c, kTitle);
        m_goods.SetTextMatrix(1, c, kGoodsColumns[c].header);
        m_goods.SetCellBold(1, c, true);
    }
    m_goods.SetMergeRow(0, true);
}

// The order's lines as stored, each into the first free row from row 2 on,
// column by column as the headers of row 1 name them.
void CSaveIndentUIDlg::FillGoods() {
    const HostContext* ctx = Context();
    if (!ctx) return;
    CClientDb db;
    if (!db.Open(ctx->m_strAppDir + "client.db")) return;
    const int n = db.LoadTempGoodsFromOrder(m_strOrderNo);
    m_goods.SetRedraw(false);
    for (int k = 0; k < n; ++k) {
        clientdb::OrderLineTexts line;
        // Leaves the loop rather than the method, so that redrawing is switched on again and the
        // store closed.
        if (db.GetOrderLineAt(m_strOrderNo, k, line) != 0) break;
        // Column 0 always receives the line number, so it tells a used row from a free one. The
        // ninth line finds row 9 taken, makes the grid 11 rows and lands in row 10 as number 9.
        if (!m_goods.GetTextMatrix(m_goods.GetRows() - 1, 0).empty()) m_goods.SetRows(m_goods.GetRows() + 1);
        int r = 2;
        while (r < m_goods.GetRows() && !m_goods.GetTextMatrix(r, 0).empty()) ++r;
        for (int c = 0; c < m_goods.GetCols(); ++c)
            m_goods.SetTextMatrix(r, c, GoodsCell(line, r, m_goods.GetTextMatrix(1, c)));
    }
    m_goods.SetRedraw(true);
    db.Close();
}

void CSaveIndentUIDlg::FillHead() {
    const HostContext* ctx = Context();
    const std::string merchName = ctx ? ctx->m_strMerchName : std::string();
    const std::string merchNo = ctx ? ctx->m_strMerchNo : std::string();
    const std::string user = ctx ? ctx->m_strUserId : std::string();
    // The pointers refer to the local strings above and to members, which all outlive the loop. A
    // null leaves its cell alone, so the blanks set for merging in row 2 remain.
    const char* cells[3][4] = {{"订单号:", m_strOrderNo.c_str(), "商户名称:", merchName.c_str()},
                               {"业务类别:", "购物", "应付金额:", m_strAmountDue.c_str()},
                               {"收银员:", user.c_str(), nullptr, nullptr}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            if (cells[r][c]) m_head.SetTextMatrix(r, c, cells[r][c]);
    m_head.SetTextMatrix(0, 4, "商户编号:");
    m_head.SetTextMatrix(0, 5, merchNo);
    m_head.SetTextMatrix(1, 4, "下单时间:");
    m_head.SetTextMatrix(1, 5, m_strOrderTime);
}

bool CSaveIndentUIDlg::OnCommand(unsigned id, unsigned code, Hwnd control) {
    if (id == kReturnButton) {
        // IDOK is what RunSaveIndentDialog turns into ok, on which OnSaveOrder empties the cart.
        EndDialog(IDOK);
        return true;
    }
    if (id == kPayButton) {
        OpenInViewer();
        return true;
    }
    return Dialog::OnCommand(id, code, control);
}

// The viewer of this order in pay mode, loaded for this press only; its
// ShowForm returns once its window closed.
void CSaveIndentUIDlg::OpenInViewer() {
    // A click that arrives while the viewer or the form is up (posted before
    // the button went grey) does nothing: the order is paid once at most.
    if (m_bOpening || m_bPaid) return;
    HostContext* ctx = Context();
    if (!ctx) return;
    if (!orders::HasPayWay(*ctx)) {
        MessageBox(GetSafeHwnd(),
                   "您没有开通支付方式,请联系客服:" + xml::InfoSetting(ctx->m_strAppDir, "ServiceTel", "400-000-0000"),
                   "岚帆台温馨提示", MB_OK);
        return;
    }
    const std::string path = ctx->m_strAppDir + "orderdetail.so";
    // Held by a local, so pointers taken from the library, m_pfnCloseViewer among them, are of use
    // during this call alone.
    platform::Module viewer;
    if (viewer.Load(path) != platform::ModuleError::Ok) {
        DebugOutLine("未加载模块失败：" + path);
        return;
    }
    // A missing export is logged and its step left out; without ShowForm nothing opens and the pay
    // button stays enabled.
    auto setParamList = viewer.FindAs<PfnSetParamList>("SetParamList");
    auto showForm = viewer.FindAs<PfnDetailShowForm>("ShowForm");
    auto setHwnd = viewer.FindAs<PfnSetHwnd>("SetHwnd");
    m_pfnCloseViewer = viewer.FindAs<void (*)(int)>("Close");
    if (!setParamList) DebugOutLine("d_SetParamList未加载成功");
    if (!showForm) DebugOutLine("d_ShowForm未加载成功");
    if (!setHwnd) DebugOutLine("d_SetHwnd未加载成功");
    if (!m_pfnCloseViewer) DebugOutLine("d_CloswWindow未加载成功");
    // Parameters and window handle go in before ShowForm, which does not return until the viewer
    // is closed.
    if (setParamList) {
        const std::pair<const char*, std::string> params[] = {
            {"USERID", ctx->m_strUserId}, {"URL", ctx->m_strUrl},        {"CYINSTID", ctx->m_strInstNo},
            {"CYMERCHID", ctx->m_strMerchNo}, {"ORDERNO", m_strOrderNo}, {"VIEWCHECK", "FALSE"},
            {"FLAGS", "1"}};
        for (const auto& [name, value] : params) setParamList(name, value.c_str());
    }
    if (setHwnd) setHwnd(GetSafeHwnd());
    if (showForm) {
        // Set before the call, because messages for this dialog are handled while it runs, the
        // payment request included.
        m_bOpening = true;
        m_btnPay.EnableWindow(false);
        DebugOutLine(m_strFee);
        showForm(GetSafeHwnd(), ctx, m_strFee.c_str(), 0, 0, 0, 0);
        m_bOpening = false;
        // m_bPaid may have changed during ShowForm, so it is read afresh here: an unpaid order can
        // be tried again.
        m_btnPay.EnableWindow(!m_bPaid);
    }
    m_pfnCloseViewer = nullptr;  // gone with the library
}

// The viewer asked for the payment (from inside its own modal loop): the
// saved order's 1002 request and the form over the viewer's page, then the
// viewer closed.
void CSaveIndentUIDlg::PaySavedOrder(const std::string& text, Hwnd goodsPage) {
    HostContext* ctx = Context();
    // The payment form runs a nested message loop, so a second request can arrive while the first
    // is still open; it is ignored.
    if (!ctx || m_bPayRunning) return;
    // A request for an order already paid skips the form and just closes the viewer.
    if (!m_bPaid) {
        m_bPayRunning = true;
        CounterState& s = Counter();
        // The amount comes from the viewer's text; the goods total and the fee are the ones copied
        // in before the dialog opened.
        const std::string money = orders::SplitPayText(text).money;
        PaymentFormCall call;
        call.programDir = ctx->m_strAppDir;
        call.params = {{"SAVEINDENT", "Y"},
                       {"FACT", m_strFee},
                       {"SUBMONEY", m_strTotal},
                       {"MONEY", money},
                       {"JSON", orders::SavedOrderRequest(ctx->m_strMerchNo, m_strOrderNo, ctx->m_strUserId)},
                       {"ORDER", m_strOrderNo},
                       {"ENTER", "3"},
                       {"QFTEXISTS", ctx->m_bPayWay[5] ? "TRUE" : "FALSE"},
                       {"CHECKPOS", std::to_string(s.checkPos)},
                       {"LIMITIP", std::to_string(s.limitIp)},
                       {"ORDERINFO", ""},
                       {"POSPJSON", m_strPospJson}};
        call.block = &m_orderInfo;
        call.paymentLibrary = s.txnCore;
        call.terminalEvent = static_cast<platform::Event*>(s.terminalEvent);
        call.parent = goodsPage;
        call.ctx = ctx;
        call.payWays = &s.payWays;
        DebugOutLineStd(m_strPospJson);
        const PaymentFormOutcome out = RunPaymentForm(call);
        if (!out.warning.empty()) MessageBox(goodsPage, out.warning, "岚帆台温馨提示", MB_OK | MB_ICONWARNING);
        // A form that was not shown changes nothing. One shown but not paid leaves the pay way
        // untouched.
        if (out.shown) {
            m_bPaid = out.paid ? 1 : 0;
            if (out.paid) m_nPayWay = out.payWay;
        }
        m_bPayRunning = false;
    }
    // Closing the viewer lets ShowForm return to OpenInViewer. Until then m_bOpening is set and
    // keeps the button grey; OpenInViewer decides on it at the end.
    if (m_pfnCloseViewer) m_pfnCloseViewer(1);
    m_btnPay.EnableWindow(!m_bPaid && !m_bOpening);
}

LResult CSaveIndentUIDlg::WindowProc(const Message& msg) {
    if (msg.id == WM_PAY_SAVED_ORDER) {
        // Our own copy, taken before any nested loop runs: the sender's text
        // may be gone by the time the form returns.
        std::string text = msg.text;
        if (text.empty() && msg.wParam) {
            if (msg.senderPid) return 0;  // a pointer only from this process: another one's is forged
            text = reinterpret_cast<const char*>(msg.wParam);
        }
        // lParam names the window that the payment form and its warning are opened over.
        PaySavedOrder(text, Hwnd(msg.lParam));
        return 0;
    }
    if (msg.id == WM_HELP) return 1;  // answered, nothing shown
    return Dialog::WindowProc(msg);
}

// Window rectangles come in screen coordinates, while OnPaint draws in client ones. A missing
// control gives an empty rectangle.
Rect CSaveIndentUIDlg::ChildRect(int id) const {
    Window* w = GetDlgItem(id);
    if (!w) return {};
    Rect r = w->GetWindowRect();
    ScreenToClient(r);
    return r;
}

// Places the frames by the child controls' actual rectangles, so they follow a change of position
// in OnInitDialog. The pane is filled first, since the later lines lie on top of it.
void CSaveIndentUIDlg::OnPaint() {
    PaintDc dc(this);
    dc.FillSolidRect(GetClientRect(), kWhite);
    const Rect pic = ChildRect(kPicture), enter = ChildRect(kEnterLabel);
    const Rect pane{pic.left + 3, pic.bottom + 3, pic.right - 3, enter.top - 5};
    dc.SelectObject(Pen(PS_SOLID, 3, kLine));
    dc.SelectObject(Brush(kPane));
    dc.Rectangle(pane);
    const Rect goods = ChildRect(kGoodsGrid), head = ChildRect(kHeadGrid);
    dc.SelectObject(Pen(PS_SOLID, 2, kLine));
    dc.MoveTo(goods.left - 1, goods.bottom);
    dc.LineTo(goods.left - 1, goods.top - 1);
    dc.LineTo(goods.right, goods.top - 1);
    dc.LineTo(goods.right, goods.bottom);
    dc.SelectObject(Pen(PS_SOLID, 1, kLine));
    dc.SelectObject(Brush(kTitle));
    // The strip behind the three totals: its 36 pixels from the grid's end hold labels that start
    // 6 lower and are 24 high.
    dc.Rectangle(goods.left, goods.bottom, goods.right, goods.bottom + 36);
    dc.SelectObject(Pen(PS_SOLID, 2, kGrey));
    dc.MoveTo(head.left - 1, head.bottom);
    dc.LineTo(head.left - 1, head.top - 1);
    dc.LineTo(head.right, head.top - 1);
}

std::optional<Brush> CSaveIndentUIDlg::OnCtlColor(Dc& dc, Window* child, unsigned ctlColor) {
    if (ctlColor == CTLCOLOR_DLG) return Brush(kWhite);
    if (ctlColor != CTLCOLOR_STATIC || !child) return std::nullopt;
    dc.SetBkMode(TRANSPARENT);
    LogFont font = SongTi(12, false);
    switch (child->GetDlgCtrlID()) {
        case kSavedLabel: font = SongTi(16, true); dc.SetTextColor(kRed); break;
        case kTotalLabel: case kSavingLabel: case kRateLabel: font = SongTi(16, true); dc.SetTextColor(kOrange); break;
        case kEnterLabel: dc.SelectObject(Font(font)); return Brush(kPane);
        // The two separators are static controls 2 pixels high, so their background brush is the
        // whole line.
        case kFrameTop: case kFrameBottom: return Brush(kLine);
        default: break;
    }
    dc.SelectObject(Font(font));
    // With a hollow brush the painted pane or strip shows through behind the text.
    return Brush::Hollow();
}

void CSaveIndentUIDlg::OnDestroy() {
    SetInputPreTranslateHook(this, nullptr);
    Dialog::OnDestroy();
    // The counter cashier's dialogs end by completing the stored keys.
    const HostContext* ctx = Context();
    RunShortcutStartup(m_owner, ctx ? ctx->m_strAppDir : std::string());
}

SavedOrderOutcome RunSaveIndentDialog(Window* parent, const SavedOrderView& view) {
    CSaveIndentUIDlg dlg(parent);
    const auto& t = view.texts;
    // Positions follow the list OnSaveOrder builds; entries 7 to 9 are not read.
    dlg.m_strOrderNo = t[0];
    dlg.m_strOrderTime = t[1];
    dlg.m_strTotal = t[2];
    dlg.m_strAmountDue = t[3];
    dlg.m_strFee = t[4];
    dlg.m_strSaving = t[5];
    dlg.m_strDiscountRate = t[6];
    dlg.m_orderInfo = view.block;
    dlg.m_strPospJson = view.pospJson;
    SavedOrderOutcome out;
    out.ok = dlg.DoModal() == IDOK;
    // Taken apart from ok, as an order can be paid and the window then closed without the return
    // button.
    out.paid = dlg.m_bPaid != 0;
    out.payWay = dlg.m_nPayWay;
    return out;
}
