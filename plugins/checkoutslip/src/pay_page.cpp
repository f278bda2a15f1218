#include "checkoutslip/pay_page.h"

#include <chrono>
#include <cstring>

#include "base/host_context.h"
#include "base/terminal_wait.h"
#include "checkoutslip/host_parameters.h"
#include "checkoutslip/page_utils.h"
#include "checkoutslip/receipt.h"
#include "platform/event.h"
#include "platform/ui/app.h"
#include "platform/ui/dc.h"
#include "platform/ui/input_hooks.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/quit.h"
#include "platform/ui/resources.h"
#include "platform/ui/window_tree.h"
#include "xml/xml_config.h"

using namespace platform::ui;

CPayPage::CPayPage(Window* tabStrip, const char* caption) : Dialog(tabStrip) {
    SetTemplate(caption, WS_CHILD, Size{Du(0, 0, 268, 204).Width(), Du(0, 0, 268, 204).Height()});
}

CPayPage::~CPayPage() {
    if (m_worker.joinable()) m_worker.Join();
    DestroyWindow();
}

Rect CPayPage::Du(int x, int y, int w, int h) {
    // The 10-point "System" font: two pixels per dialog unit either way.
    return Rect{x * 2, y * 2, (x + w) * 2, (y + h) * 2};
}

Window* CPayPage::Form() const {
    Window* strip = GetParent();
    return strip ? strip->GetParent() : nullptr;
}

void CPayPage::TellForm(std::uint32_t id) {
    // The quick cashier's frame is no form: a page leaves it by closing it and
    // has no tabs to redraw.
    if (InCashierFrame()) {
        if (id == WM_PAYFORM_REFRESH) return;
        if (id == WM_PAYFORM_CLOSE) id = WM_CLOSE;
    }
    if (Window* f = Form()) f->SendMessage(id, 0, 0);
}

Static& CPayPage::AddStatic(int id, const char* text, Rect du, bool visible) {
    auto s = std::make_unique<Static>();
    s->Create(text, WS_CHILD | (visible ? WS_VISIBLE : 0), du, this, id);
    if (!visible) s->ShowWindow(SW_HIDE);  // a child without the style would still show with its parent
    m_statics.push_back(std::move(s));
    return *m_statics.back();
}

void CPayPage::AddPicture(int id, int bitmapId, Rect du, bool visible) {
    auto p = std::make_unique<CPictureCtrl>();
    p->Create("", WS_CHILD | (visible ? WS_VISIBLE : 0), du, this, id);
    if (!visible) p->ShowWindow(SW_HIDE);
    (void)p->LoadFromResource(ResourceKind::Bitmap, bitmapId);
    m_statics.push_back(std::move(p));
}

void CPayPage::SkinButton(CUIButton& b, int id, const char* caption, Rect r, bool exitSkin) {
    b.Create("", WS_CHILD | WS_VISIBLE | WS_TABSTOP, r, this, id);
    if (ResourcePath(ResourceKind::Bitmap, exitSkin ? 2143 : 2121)) {
        if (exitSkin) b.SetBitmaps(2143, 2145, 2145, 2144, false);
        else b.SetBitmaps(2121, 2119, 2122, 2120, false);
    } else {
        // Without the skin's pictures the buttons keep a plain face of their colours.
        if (exitSkin) b.SetColorStyle(Rgb(150, 150, 150), Rgb(170, 170, 170), Rgb(130, 130, 130), Rgb(200, 200, 200), false);
        else b.SetColorStyle(Rgb(35, 125, 200), Rgb(55, 145, 220), Rgb(25, 105, 180), Rgb(160, 160, 160), false);
    }
    b.SetCaption(caption, 0);
    b.SetTextColor(Rgb(255, 255, 255));
}

void CPayPage::RegisterPageKey(const hotkeys::ProfileKey& key, int id) {
    if (InCashierFrame()) return;  // the quick cashier's frame gives its pages no hot keys
    (void)hotkeys::RegisterProfileHotKey(GetSafeHwnd(), kProfileModule, key, id);
}

void CPayPage::UnregisterPageKey(int id) {
    if (!UnregisterHotKey(GetSafeHwnd(), id) && id == kPayHotKeyId) DebugOutInt(GetLastHotKeyError());
}

void CPayPage::RegisterPayOrReprintKeys(const hotkeys::ProfileKey& payKey) {
    static const hotkeys::ProfileKey kReprint{"Reprintvk", "Reprintsk", 13, 0};
    Window* pay = GetDlgItem(IDOK);
    Window* reprint = GetDlgItem(1093);
    if (pay && pay->IsWindowEnabled()) {
        if (GetFocus() != 0) RegisterPageKey(payKey, kPayHotKeyId);
        else UnregisterPageKey(kPayHotKeyId);
    } else if (reprint && reprint->IsWindowEnabled()) {
        RegisterPageKey(kReprint, kReprintHotKeyId);
    }
}

void CPayPage::ForwardCancel() {
    Window* exit = GetDlgItem(IDCANCEL);
    if (exit && exit->IsWindowEnabled()) SendMessage(WM_COMMAND, WParam(IDCANCEL), 0);
}

void CPayPage::CreateOrderLabels(int left, int top, int linkId) {
    struct Part {
        const char* text;
        int width;
        bool link;
        int id;
    } parts[] = {{"点击订单号:", 98, false, 65535}, {nullptr, 135, true, linkId}, {"查看订单明细", 100, false, 65535}};
    int x = left;
    for (std::size_t i = 0; i < m_orderLabels.size(); ++i) {
        const Part& p = parts[i];
        m_orderLabels[i] = CreateClickableStatic(16, p.link, p.link ? Rgb(0, 0, 255) : Rgb(0, 0, 0),
                                                 p.text ? p.text : m_strOrderNo, {x, top, x + p.width, top + 30}, this,
                                                 p.id);
        x += p.width;
    }
}

void CPayPage::DestroyOrderLabels() {
    for (auto& l : m_orderLabels) l.reset();
}

std::string CPayPage::controlText(int id) const {
    if (Window* w = GetDlgItem(id)) return w->GetWindowText();
    return {};
}
bool CPayPage::controlEnabled(int id) const {
    Window* w = GetDlgItem(id);
    return w && w->IsWindowEnabled();
}
bool CPayPage::controlVisible(int id) const {
    Window* w = GetDlgItem(id);
    return w && HasVisibleStyle(w);
}

void CPayPage::PrintShoppingTicket(const std::string& total, bool isCash, const std::string& received,
                                   const std::string& change, int errorId) {
    const bool printed = PrintPlainReceipt(m_strOrderNo, total, isCash, received, change);
    if (printed == !m_bTicketUnread) return;
    m_bTicketUnread = !printed;
    if (Window* w = GetDlgItem(errorId)) w->SetWindowText(printed ? "" : kTicketGoodsUnreadText);
}

void CPayPage::PostText(int id, const std::string& text) {
    PostTextMessage(GetSafeHwnd(), WM_PAGE_TEXT, text, WParam(id));
}
void CPayPage::PostEnable(int id, bool enable) {
    PostMessage(WM_PAGE_ENABLE, WParam(id), enable ? 1 : 0);
}
void CPayPage::PostDone(int state) {
    PostMessage(WM_PAGE_DONE, WParam(state), 0);
}

void CPayPage::FinishWorker() {
    if (!m_worker.joinable()) return;
    m_bEnding = true;
    // A plain join would deadlock on a worker's box (it waits for this thread).
    PumpUntil([this](std::chrono::milliseconds wait) { return m_worker.JoinFor(wait); });
}

bool CPayPage::IgnoredWhileEnding(std::uint32_t id) const {
    return m_bEnding && (id == WM_PAGE_TEXT || id == WM_PAGE_ENABLE || id == WM_PAGE_DONE ||
                         id == WM_PAGE_CANCEL || id == WM_HOTKEY || id == WM_TIMER);
}

LResult CPayPage::WindowProc(const Message& msg) {
    if (IgnoredWhileEnding(msg.id)) return 0;
    switch (msg.id) {
        case WM_PAGE_TEXT:
            if (Window* w = GetDlgItem(int(msg.wParam))) w->SetWindowText(msg.text);
            return 0;
        case WM_PAGE_ENABLE:
            if (Window* w = GetDlgItem(int(msg.wParam))) w->EnableWindow(msg.lParam != 0);
            return 0;
        case WM_PAGE_DONE:
            // The worker has posted its last word: join it, then settle the page.
            if (m_worker.joinable()) m_worker.Join();
            OnResultState(int(msg.wParam));
            return 0;
        default: break;
    }
    return Dialog::WindowProc(msg);
}

void CPayPage::OnPaint() {
    PaintDc dc(this);
    dc.FillSolidRect(GetClientRect(), Rgb(255, 255, 255));
}

PayError ReadPayError() {
    char code[8] = {}, second[8] = {}, text[512] = {};
    if (auto error = TxnFn<PfnGetPayError>("GetPayError")) error(code, second, text);
    return {std::string(code, strnlen(code, 7)), std::string(second, strnlen(second, 7)),
            std::string(text, strnlen(text, 511))};
}

std::string ServiceTel() {
    const HostContext* ctx = Params().hostContext;
    if (!ctx) return "400-000-0000";
    char buffer[64] = {};
    CXmlConfig config;
    const std::string path = ctx->m_strAppDir + xml::kConfigXml;
    if (!config.GetValue(path.c_str(), xml::kInfoSection, "ServiceTel", buffer) || !buffer[0]) return "400-000-0000";
    return buffer;
}

void ShowTimeoutBox(const std::string& code) {
    const std::string tail = ServiceTel() + ".\n";
    if (code.compare(0, 4, "8888") == 0)
        MessageBox(0,
                   "前置通讯超时：\n1、请您到银行卡当天交易查询查看交易是否成功，如成功选择订单明细进行重打印。\n2、交易不"
                   "成功，请检查您的网络环境是否通畅，再重新交易。\n3、如还有疑问请致电客服热线" +
                       tail,
                   kHintCaption, MB_OK);
    else if (code.compare(0, 4, "9999") == 0)
        MessageBox(0,
                   "机具通讯超时：\n1、请您检查交易小票是否打印成功，如不成功请到银行卡当天交易查询内进行重打印。\n2、请检"
                   "查机具连接线是否接好。\n3、如还有疑问请致电客服热线" +
                       tail,
                   kHintCaption, MB_OK);
}
