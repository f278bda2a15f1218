/*
 * Implements the pages of the order detail window on a common base that paints the background,
 * lays out the fields and manages hot keys. On creation, pages that show order data read the local
 * store or build a web address, then create their controls. The goods page can also send a payment
 * request to the caller's window or run a reprint on a worker thread. That worker reports back by
 * a posted message, after which the page joins it and shows the result. Closing always goes
 * through CloseDetailWindow, and all pages read their parameters from the shared Module().
 */
#include "detail_pages.h"

#include "base/daily_log.h"
#include "clientdb/client_db.h"
#include "detail_module.h"
#include "hotkeys/hotkey_profile.h"
#include "platform/ui/input_hooks.h"
#include "platform/ui/dc.h"
#include "platform/ui/image.h"
#include "platform/ui/messages.h"
#include "platform/ui/msgbox.h"
#include "platform/module.h"

namespace ui = platform::ui;

namespace {
// The base, logistics and tracking pages share this id; each handles it in its own OnCommand.
constexpr int kOk = 11000;
// Below the table of cells (272 pixels high from y 35) that the page paints.
constexpr ui::Rect kOkBelowTable{320, 314, 420, 344};
constexpr int kGoodsOk = 11030, kReprint = 11031, kCancelPay = 11032, kConfirmPay = 11033;
constexpr unsigned kEnter = 0x0D, kEscape = 0x1B;
// Posted by the reprint worker as its last step and answered by ReprintDone on the window's
// thread.
constexpr std::uint32_t kReprintDone = ui::WM_USER + 0x131;
constexpr const char* kTipCaption = "岚帆台温馨提示";
}  // namespace

CDetailPage::CDetailPage(ui::Window* parent) : Dialog(parent) {
    SetTemplate("", ui::WS_CHILD, {740, 340});
}

CDetailPage::~CDetailPage() {
    UnregisterKeys();
}

// Returns at once while the keys are held, so it may be called again. `keys_` has to be filled
// before the page is shown, since an empty list registers nothing. The result of each key is
// ignored, so one that is refused does not stop the rest.
void CDetailPage::RegisterKeys() {
    if (KeysHeld()) return;
    for (const PageKey& k : keys_)
        (void)hotkeys::RegisterProfileHotKey(GetSafeHwnd(), "orderdetail", "ADDRESSHOTKY",
                                             {k.vk, k.sk, k.defaultVk, 0}, k.id);
}

// The keys are bound to the window handle, so there is nothing to do once the window is gone, as
// may be the case in the destructor.
void CDetailPage::UnregisterKeys() {
    if (!IsWindow()) return;
    for (const PageKey& k : keys_) (void)ui::UnregisterHotKey(GetSafeHwnd(), k.id);
}

// The pages with keys default to Enter and Escape, so a page holds its keys only while it is
// shown. Otherwise a hidden page would compete for them.
void CDetailPage::OnShowWindow(bool show, unsigned status) {
    Dialog::OnShowWindow(show, status);
    if (show) RegisterKeys();
    else UnregisterKeys();
}

ui::LResult CDetailPage::WindowProc(const ui::Message& msg) {
    if (msg.id == ui::WM_HOTKEY) {
        // The loop goes on after an action has run. That works for closing because
        // CloseDetailWindow only posts its message, so the page and `keys_` still exist.
        for (const PageKey& k : keys_)
            if (int(msg.wParam) == k.id && k.action) k.action();
        return 0;
    }
    return Dialog::WindowProc(msg);
}

bool CDetailPage::OnEraseBkgnd(ui::Dc& dc) {
    dc.FillSolidRect(GetClientRect(), ui::Rgb(255, 255, 255));
    return true;
}

std::optional<ui::Brush> CDetailPage::OnCtlColor(ui::Dc& dc, ui::Window* child, unsigned ctlColor) {
    // Other child windows get no brush here and keep their own colours. For static texts the
    // transparent mode and hollow brush let the painted table show through.
    if (ctlColor != ui::CTLCOLOR_STATIC || !dynamic_cast<ui::Static*>(child)) return std::nullopt;
    dc.SetBkMode(ui::TRANSPARENT);
    dc.SetTextColor(ui::Rgb(0, 0, 0));
    return ui::Brush::Hollow();
}

void CDetailPage::OnPaint() {
    // Created even when there is no table to draw, because beginning and ending the paint is what
    // marks the window as valid. Without it WM_PAINT would keep coming.
    ui::PaintDc dc(this);
    if (!tableBitmap_) return;
    ui::Image table;
    if (table.LoadResource(11011)) dc.DrawImage(table, 10, 35);
}

// The detail window is the page's first ancestor that is no child window; its
// own parent is the caller's window, which must not be closed with it.
void CDetailPage::CloseDetailWindow() {
    // From a page the walk passes the tab strip, which is a child window, and stops at the popup
    // above it. A child without a parent is also accepted, so the walk cannot end without a target
    // as long as the page has a parent.
    for (ui::Window* w = GetParent(); w; w = w->GetParent())
        if (!(w->GetStyle() & ui::WS_CHILD) || !w->GetParent()) {
            // Posted, not sent: the button or key handler that called this returns before the
            // window is closed.
            w->PostMessage(ui::WM_CLOSE);
            return;
        }
}

void CDetailPage::MakeButton(CUIButton& b, int id, const char* text, const ui::Rect& r, bool shown) {
    b.Create(text, ui::WS_CHILD | ui::WS_TABSTOP | (shown ? ui::WS_VISIBLE : 0), r, this, id);
    b.SetBitmaps(11009, 11008, 11010, 11007, false);
    b.SetCaption(text, 0);
    b.SetTextColor(ui::Rgb(255, 255, 255));
    b.SetFontHeight(14);
    if (!shown) b.ShowWindow(ui::SW_HIDE);  // stays hidden when the page shows
}

// The file name is appended without a separator, so m_strAppDir must end with a slash. Without a
// context the path is relative to the working directory.
std::string CDetailPage::StorePath() const {
    const HostContext* ctx = Module().ctx;
    return (ctx ? ctx->m_strAppDir : std::string()) + "client.db";
}

void CDetailPage::AddFields(const std::vector<Field>& fields) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const Field& f = fields[i];
        // Seven fields fill a column before the next one starts 360 pixels to the right. Field
        // index 9 gives x = 10 + 360 = 370 and y = 35 + 2 * 38 = 111.
        const int x = 10 + int(i / 7) * 360, y = 35 + int(i % 7) * 38;
        const std::uint32_t style = ui::WS_CHILD | (f.shown ? ui::WS_VISIBLE : 0);
        // The first pass makes the label, the second the value beside it. `texts_` owns both
        // controls and keeps them alive as long as the page.
        for (bool value : {false, true}) {
            auto text = std::make_unique<ui::Static>();
            text->Create(value ? f.value : f.label, style,
                         value ? ui::Rect{x + 96, y + 10, x + 350, y + 30} : ui::Rect{x + 8, y + 10, x + 90, y + 30},
                         this, value ? f.valueId : f.labelId);
            if (!f.shown) text->ShowWindow(ui::SW_HIDE);  // stays hidden when the page shows
            texts_.push_back(std::move(text));
        }
    }
}

// ---- base information ----

bool CCBaseinfodlg::OnInitDialog() {
    // Stays default-constructed when the store cannot be opened; the page then shows its labels
    // with empty values.
    clientdb::OrderSummary summary;
    {
        CClientDb db;
        if (db.Open(StorePath())) {
            db.GetOrderSummary(Module().params.Last("ORDERNO"));
            summary = db.orderSummary();
        }
    }
    info_ = orderdetail::BaseInfoOf(summary);
    // The last entry has index 12 and lands in the second column, sixth row. Its controls are
    // created for every order but are hidden unless the order is a void.
    AddFields({{"订单号", 0, 11008, info_.orderNo},
               {"订单类型 ", 0, 11009, info_.type},
               {"下单时间", 0, 11010, info_.date},
               {"审核状态", 0, 11011, info_.audit},
               {"买家姓名", 0, 11012, info_.buyer},
               {"邮   箱", 0, 11013, info_.email},
               {"交易地址", 0, 11014, info_.transAdd},
               {"订单金额", 0, 11022, info_.amount},
               {"付款方式", 0, 11023, info_.payWay},
               {"付款时间", 0, 11024, info_.payTime},
               {"订单状态", 0, 11025, info_.payState},
               {"联系方式", 0, 11026, info_.contact},
               {"原订单号", 11027, 11028, info_.voided, info_.showVoided}});
    MakeButton(ok_, kOk, "确定", kOkBelowTable, true);
    keys_ = {{1, "vk1", "sk1", kEnter, [this] { CloseDetailWindow(); }},
             {2, "vk2", "sk2", kEscape, [this] { CloseDetailWindow(); }}};
    return true;
}

bool CCBaseinfodlg::OnCommand(unsigned id, unsigned code, ui::Hwnd control) {
    if (int(id) == kOk) return CloseDetailWindow(), true;
    return CDetailPage::OnCommand(id, code, control);
}

// ---- goods ----

CGoodinfodlg::~CGoodinfodlg() {
    // The worker uses this page's `outcome_` and `record_`, so it must end before the members go.
    // Destroying a joinable std::thread would also terminate the program. The destructor therefore
    // waits for a running reprint.
    if (worker_.joinable()) worker_.join();
}

// The page's static texts in red, in the caption font.
std::optional<ui::Brush> CGoodinfodlg::OnCtlColor(ui::Dc& dc, ui::Window* child, unsigned ctlColor) {
    if (ctlColor != ui::CTLCOLOR_STATIC || !dynamic_cast<ui::Static*>(child)) return std::nullopt;
    // Built on the first call and kept, so the font is not created anew each time a text is
    // coloured.
    static const ui::Font caption = [] {
        ui::LogFont lf;
        lf.lfHeight = 20;
        lf.lfWeight = ui::FW_BOLD;
        lf.SetFaceName("宋体");
        return ui::Font(lf);
    }();
    dc.SetBkMode(ui::TRANSPARENT);
    dc.SetTextColor(ui::Rgb(255, 0, 0));
    dc.SelectObject(caption);
    return ui::Brush::Hollow();
}

bool CGoodinfodlg::OnInitDialog() {
    const orderdetail::ParamList& p = Module().params;
    orderNo_ = p.Last("ORDERNO");
    const std::string viewCheck = p.Last("VIEWCHECK");
    if (const HostContext* ctx = Module().ctx) {
        CClientDb core;
        if (core.Open(ctx->m_strAppDir + "brisko.sqlite")) {
            std::string type;
            core.GetTerminalParam("ApFte_2_8", type);
            // Only the first two characters count. An empty value does not match, and without a
            // context or an opened store z1_ keeps its earlier value.
            z1_ = type.compare(0, 2, "Z1") == 0;
            core.Close();
        }
    }
    grid_.Create({10, 10, 730, 250}, this, 11024);
    grid_.SetCols(9);
    // Just the header row; Fill adds the rows for the goods.
    grid_.SetRows(1);
    for (int c = 0; c < 9; ++c) {
        grid_.SetTextMatrix(0, c, orderdetail::kGoodsHeaders[c]);
        // Widths are given in twips and divided by 15 to get pixels: 1995 becomes 133.
        grid_.SetColWidth(c, orderdetail::kGoodsTwips[c] / 15);
        grid_.SetColAlignment(c, c == 2 ? ui::DT_LEFT : ui::DT_CENTER);
    }
    const std::uint32_t style = ui::WS_CHILD | ui::WS_VISIBLE;
    count_.Create("数量:", style, {10, 262, 160, 282}, this, 11029);
    saved_.Create("节省:", style, {170, 262, 330, 282}, this, 11027);
    discount_.Create("整单折扣率:", style, {340, 262, 520, 282}, this, 11026);
    total_.Create("合计:", style, {530, 262, 730, 282}, this, 11028);
    // The two can never both be true. That lets the OK and confirm buttons share one rectangle,
    // and the reprint and cancel buttons another.
    const bool view = viewCheck == "TRUE", pay = viewCheck == "FALSE";
    MakeButton(ok_, kGoodsOk, "确定", {220, 300, 320, 330}, view);
    MakeButton(reprint_, kReprint, "重打印", {420, 300, 520, 330}, false);
    MakeButton(cancelPay_, kCancelPay, "取消付款", {420, 300, 520, 330}, pay);
    MakeButton(confirmPay_, kConfirmPay, "确认付款", {220, 300, 320, 330}, pay);
    if (view)
        keys_.push_back({5, "vk5", "sk5", kEnter, [this] { CloseDetailWindow(); }});
    else
        keys_.push_back({3, "vk3", "sk3", kEnter, [this] { RequestPayment(); }});
    keys_.push_back({4, "vk4", "sk4", kEscape, [this] { CloseDetailWindow(); }});
    CClientDb db;
    // Without the store the page still opens, with only the grid's header, the bare captions and
    // no reprint button.
    if (!db.Open(StorePath())) return true;
    // The button was created hidden and appears only when an order paid by card is being viewed.
    if (view) reprint_.ShowWindow(db.IsOrderPaidByCard(orderNo_) ? ui::SW_SHOW : ui::SW_HIDE);
    // Only the pass-through reprint sends the full order. The record is kept in a member because
    // the job carries just a pointer to it.
    if (view && z1_) {
        clientdb::OrderWithGoods order;
        int count = 0;
        db.GetOrderWithGoods(orderNo_, order, count);
        record_ = orderdetail::MakeReprintRecord(orderNo_, order);
    }
    std::string flag;
    db.LoadOrderForReceipt(orderNo_, flag);
    // Lines and totals are copied while the store is open, so Fill can work on them after Close.
    const std::vector<clientdb::OrderLineRecord> lines = db.lineList();
    const clientdb::ReceiptTotals totals = db.receiptTotals();
    db.Close();
    Fill(lines, totals);
    return true;
}

// Adds to `subtotalSum_` without clearing it, so it is made for one call per page; a second one
// would count the same subtotals twice.
void CGoodinfodlg::Fill(const std::vector<clientdb::OrderLineRecord>& lines, const clientdb::ReceiptTotals& totals) {
    grid_.SetRedraw(false);
    int k = 0;
    for (const auto& line : lines) {
        ++k;
        subtotalSum_ += std::atof(line.Subtotal.c_str());
        // Blank rows up to the order's number of pieces.
        const int wanted = std::max(k, std::atoi(line.TotalNum.c_str()));
        // The extra 1 is the header row. For two lines and a TotalNum of "5" the first line
        // already brings the grid to 6 rows. A TotalNum that is not a number counts as 0, and the
        // line's own position decides.
        if (grid_.GetRows() < wanted + 1) grid_.SetRows(wanted + 1);
        // A row whose number cell is already filled is left as it is, though its subtotal has been
        // added above.
        if (!grid_.GetTextMatrix(k, 0).empty()) continue;
        for (int c = 0; c < grid_.GetCols(); ++c)
            grid_.SetTextMatrix(k, c, orderdetail::GoodsCell(line, k, grid_.GetTextMatrix(0, c)));
    }
    grid_.SetRedraw(true);
    count_.SetWindowText("数量:" + totals.TotalNum + "件");
    saved_.SetWindowText("节省:" + totals.SaveCash + "元");
    discount_.SetWindowText("整单折扣率:" + totals.AllDiscount);
    total_.SetWindowText("合计:" + totals.amount + "元");
    // Kept as stored text, because the payment request passes it on unchanged.
    amount_ = totals.amount;
}

void CGoodinfodlg::RequestPayment() {
    UnregisterKeys();  // the caller's Close(0) gives them back
    // A local string whose address goes into the message below, so a receiver that reads wParam
    // must do so before this method returns.
    const std::string text = orderdetail::PayRequestText(amount_, subtotalSum_);
    if (const ui::Hwnd to = Module().payWindow)
        // The text travels as the message's own copy too (wParam for callers that read it there).
        ui::SendTextMessage(to, WM_PAY_SAVED_ORDER, text, ui::WParam(text.c_str()), ui::LParam(GetSafeHwnd()));
}

void CGoodinfodlg::EnableButtons(bool enable) {
    for (CUIButton* b : {&ok_, &reprint_, &cancelPay_, &confirmPay_})
        if (b->IsWindow()) b->EnableWindow(enable);
}

// Gathers everything on the window's thread and then starts the worker. Hot keys and buttons stay
// off until ReprintDone, so that the order is neither reprinted twice nor paid from this page
// meanwhile.
bool CGoodinfodlg::StartReprint() {
    // The thread stays joinable from its start until ReprintDone joins it, so a second request in
    // that time is turned down.
    if (worker_.joinable()) return false;
    UnregisterKeys();
    EnableButtons(false);
    const orderdetail::ParamList& p = Module().params;
    orderdetail::ReprintJob job;
    job.z1 = z1_;
    // Only the exact text "true" turns this on; "TRUE" or "1" does not.
    job.keepAlive = p.Last("QFTPAY") == "true";
    // Last picks the USERID and CYMERCHID pairs that the window appended at start-up, even if the
    // caller gave some of the same name.
    job.userId = p.Last("USERID");
    job.url = p.Last("URL");
    job.orderNo = orderNo_;
    job.merchId = p.Last("CYMERCHID");
    if (const HostContext* ctx = Module().ctx) {
        job.hostUser = ctx->m_strUserId;
        job.hostUrl = ctx->m_strUrl;
        job.hostMerch = ctx->m_strMerchNo;
        job.hostTerm = ctx->m_strTermNo;
    }
    {
        CClientDb db;
        if (db.Open(StorePath())) {
            (void)db.NextSerialNo(job.serial);
            db.Close();
        }
    }
    // Points into the page's own member. It stays valid for the whole job because the destructor
    // joins the worker first.
    job.record = record_ ? &*record_ : nullptr;
    void* const core = Module().txnModule;
    auto* const terminal = static_cast<platform::Event*>(Module().terminalEvent);
    const ui::Hwnd self = GetSafeHwnd();
    // The job and the handles are captured by value, so the worker reads neither the shared module
    // nor the controls. It writes `outcome_` before it posts, and the window's thread reads it
    // only after the join, so no lock is needed.
    worker_ = std::thread([this, job, core, terminal, self] {
        outcome_ = orderdetail::RunReprint(
            [core](const char* name) { return platform::FindExport(core, name); }, terminal, job);
        ui::PostMessage(self, kReprintDone);
    });
    wait_ = std::make_unique<CWaitfordlg>(this);
    if (const HostContext* ctx = Module().ctx) wait_->SetGifPath(ctx->m_strAppDir + "image/loading.gif");
    wait_->CreateModeless();
    return true;
}

// Back on the window's thread: the worker is done once it has posted.
void CGoodinfodlg::ReprintDone() {
    // A message that arrives with no worker to join is ignored. After the join the thread is no
    // longer joinable, which admits the next reprint.
    if (!worker_.joinable()) return;
    worker_.join();
    // The wait window is removed before a result box is opened.
    if (wait_) {
        wait_->EndWait();
        wait_->DestroyWindow();
        wait_.reset();
    }
    using K = orderdetail::ReprintOutcome;
    switch (outcome_.kind) {
        case K::Printed:
            ui::MessageBox(GetSafeHwnd(), "重打印成功!", kTipCaption, ui::MB_OK | ui::MB_ICONWARNING);
            break;
        case K::Failed:
            ui::MessageBox(GetSafeHwnd(), "重打印失败,请重新打印!错误信息为:" + outcome_.text, "重打印",
                           ui::MB_OK | ui::MB_ICONWARNING);
            break;
        case K::MissingExport:
            ui::MessageBox(GetSafeHwnd(), "重打印失败,支付模块缺少函数" + outcome_.text, "重打印",
                           ui::MB_OK | ui::MB_ICONWARNING);
            break;
        case K::Broken:
            ui::MessageBox(GetSafeHwnd(), "通讯失败，请重试!", kTipCaption, ui::MB_OK | ui::MB_ICONWARNING);
            break;
    }
    // Buttons and keys return only after the result box is closed, so an Enter meant for the box
    // does not trigger this page's hot key.
    EnableButtons(true);
    // If another tab is in front by now, the keys stay free and OnShowWindow registers them when
    // this page is shown again.
    if (IsWindowVisible()) RegisterKeys();
}

ui::LResult CGoodinfodlg::WindowProc(const ui::Message& msg) {
    if (msg.id == kReprintDone) return ReprintDone(), 0;
    return CDetailPage::WindowProc(msg);
}

bool CGoodinfodlg::OnCommand(unsigned id, unsigned code, ui::Hwnd control) {
    switch (id) {
        case kReprint:
            (void)StartReprint();
            return true;
        case kConfirmPay:
            RequestPayment();
            return true;
        // Cancelling sends nothing to the caller's window; like OK, it just closes the detail
        // window.
        case kCancelPay:
        case kGoodsOk:
            CloseDetailWindow();
            return true;
        default:
            return CDetailPage::OnCommand(id, code, control);
    }
}

// ---- logistics, tracking, voucher ----

bool CWuliugldlg::OnInitDialog() {
    clientdb::OrderDelivery d;
    {
        CClientDb db;
        if (db.Open(StorePath())) {
            // First is read here and Last on the base and goods pages. The two agree unless
            // ORDERNO is held twice.
            db.GetOrderDelivery(Module().params.First("ORDERNO"));
            d = db.orderDelivery();
        }
    }
    // The same rule as for the base information: a value with "null" anywhere in it is shown as
    // blank.
    const auto shown = [](const std::string& s) { return s.find("null") == std::string::npos ? s : std::string(); };
    AddFields({{"收款人姓名", 0, 11018, shown(d.RecvMan)},
               {"联系方式", 0, 11023, shown(d.Telephone)},
               {"详细地址", 0, 11019, shown(d.RecvManAddr)},
               {"服务费", 0, 11024, shown(d.ServicePay)},
               {"运费", 0, 11020, shown(d.Carriage)},
               {"发票信息", 0, 11025, shown(d.InvoiceInfo)},
               {"送货方式", 0, 11021, shown(d.DeliverWay)},
               {"指派时间", 0, 11026, ""},
               {"备注", 0, 11022, shown(d.Remarks)},
               {"送货时间", 0, 11027, ""}});
    MakeButton(ok_, kOk, "确定", kOkBelowTable, true);
    // The ids and the numbers in the setting names are counted separately: id 9 reads "vk8" and
    // "sk8". No two pages use the same key id.
    keys_ = {{9, "vk8", "sk8", kEnter, [this] { CloseDetailWindow(); }},
             {10, "vk9", "sk9", kEscape, [this] { CloseDetailWindow(); }}};
    return true;
}

bool CWuliugldlg::OnCommand(unsigned id, unsigned code, ui::Hwnd control) {
    if (int(id) == kOk) return CloseDetailWindow(), true;
    return CDetailPage::OnCommand(id, code, control);
}

bool COrdertckdlg::OnInitDialog() {
    grid_.Create({10, 10, 730, 280}, this, 11018);
    grid_.SetCols(3);
    grid_.SetRows(1);
    const struct {
        const char* header;
        int twips;
    } columns[] = {{"处理时间", 2595}, {"处理信息", 4200}, {"操作员", 2400}};
    for (int c = 0; c < 3; ++c) {
        grid_.SetTextMatrix(0, c, columns[c].header);
        // Twips again: 2595, 4200 and 2400 become 173, 280 and 160 pixels.
        grid_.SetColWidth(c, columns[c].twips / 15);
        grid_.SetColAlignment(c, ui::DT_CENTER);
    }
    MakeButton(ok_, kOk, "确定", {320, 300, 420, 330}, true);
    // Created hidden, so only the first OK button can be clicked.
    MakeButton(second_, 11001, "确定", {430, 300, 530, 330}, false);
    keys_ = {{7, "vk6", "sk6", kEnter, [this] { CloseDetailWindow(); }},
             {8, "vk7", "sk7", kEscape, [this] { CloseDetailWindow(); }}};
    return true;
}

bool COrdertckdlg::OnCommand(unsigned id, unsigned code, ui::Hwnd control) {
    if (int(id) == kOk) return CloseDetailWindow(), true;
    return CDetailPage::OnCommand(id, code, control);
}

bool CElectronicSignDlg::OnInitDialog() {
    WriteLog("CIndexhelpdlg", "初始化界面控件---开始");
    const HostContext* ctx = Module().ctx;
    // Without a context the web address is empty, which also makes the voucher address empty, and
    // the browser is then not sent anywhere.
    address_ = orderdetail::VoucherPageAddress(ctx ? ctx->m_strStoredvalueUrl : std::string(),
                                               Module().params.First("ORDERNO"));
    // The browser starts at y 30, just under the print button, which ends at y 22.
    browser_.Create("", ui::WS_CHILD | ui::WS_VISIBLE, {3, 30, 3 + 740, 30 + 392}, this, 1437);
    print_.Create("打印签购单", ui::WS_CHILD | ui::WS_VISIBLE | ui::WS_TABSTOP, {650, 2, 650 + 80, 2 + 20}, this, 11032);
    print_.SetBitmaps(11017, 11018, 11018, 11018, false);
    print_.SetCaption("打印签购单", 0);
    print_.SetTextColor(ui::Rgb(0, 0, 0));
    print_.SetFontHeight(13);
    if (!address_.empty()) browser_.Navigate(address_);
    WriteLog("CIndexhelpdlg", "初始化界面控件---完成");
    return true;
}

bool CElectronicSignDlg::OnCommand(unsigned id, unsigned code, ui::Hwnd control) {
    // Other notifications from the button go on to the base class. The id equals kCancelPay, but
    // that button belongs to the goods page, which handles its own commands.
    if (id == 11032 && code == ui::BN_CLICKED) {
        (void)browser_.Print();
        return true;
    }
    return CDetailPage::OnCommand(id, code, control);
}
