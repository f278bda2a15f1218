/*
 * Runs the payment form: a tab strip on which each tab stands for one way to pay, with a page
 * dialog below it. BuildTabs picks and orders the ways, and CreateTabsAndPages turns them into
 * tabs, labels and pages and notes in m_tabIndex where each page sits. Clicks, hotkeys and choices
 * from the popup all lead to OnTabChange, which puts the selection back if a page holds the form
 * and otherwise goes on to ShowPage. The cash page reports back with WM_PAYFORM_REFRESH and
 * WM_PAYFORM_CLOSE. Hotkeys are held only while the form is active.
 */
#include "checkoutslip/certain_pay_dlg.h"

#include <cstdlib>

#include "base/daily_log.h"
#include "base/host_context.h"
#include "checkoutslip/host_parameters.h"
#include "clientdb/client_db.h"
#include "hotkeys/hotkey_profile.h"
#include "platform/ui/dc.h"
#include "platform/ui/input_hooks.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/resources.h"

using namespace platform::ui;

namespace {

constexpr int kTabStrip = 2003, kMoreButton = 2011;
constexpr const char* kTag = "柜台收银付款";
// The position in this table is the index into m_hotKeys, both when the controls are created and
// when HotKeyControl looks one up.
constexpr int kHotKeyControls[8] = {2004, 2005, 2006, 2007, 2008, 2009, 2010, 2136};
constexpr ColorRef kLabelNormal = Rgb(27, 76, 119), kLabelCurrent = Rgb(227, 49, 49);

const HostContext& Ctx() {
    static HostContext none;
    return Params().hostContext ? *Params().hostContext : none;
}

// The dialog template of a page, its control id inside the tab strip.
int TemplateOf(int pageId) {
    // Has to list the same ids as PageOf, since CreateTabsAndPages tests only PageOf before it
    // uses this value as the control id of the page.
    switch (pageId) {
        case kPageBank: return 2069;
        case kPageCash: return 2070;
        case kPageMember: return 2073;
        case kPageWallet: return 2072;
        case kPagePrepaidChooser: return 2076;
        case kPagePrepaidLookup: return 2077;
        case kPageWeChat: return 2137;
        case kPageAlipay: return 5067;
        default: return 0;
    }
}

// The form in the 10-point "System" font: two pixels per dialog unit.
constexpr Size kFormSize{286 * 2, 230 * 2};

}  // namespace

// The pages are children of the tab strip, which is why PageRect works in the strip's coordinates.
// Only the popup belongs to the form itself.
CCertainPayDlg::CCertainPayDlg(Window* parent)
    : Dialog(parent),
      m_cash(&m_tab),
      m_bank(&m_tab),
      m_member(&m_tab),
      m_wallet(&m_tab),
      m_more(this),
      m_prepaidChooser(&m_tab),
      m_prepaidLookup(&m_tab),
      m_wechat(&m_tab),
      m_alipay(&m_tab) {
    SetTemplate("", WS_POPUP, kFormSize);
}

// The windows go first and the library last, because the WeChat and Alipay pages keep a pointer to
// m_bankgate.
CCertainPayDlg::~CCertainPayDlg() {
    DestroyWindow();
    m_bankgate.Free();
}

void CCertainPayDlg::Log(const char* text) {
    WriteLog(kTag, text);
}

CPayPage* CCertainPayDlg::PageOf(int pageId) {
    switch (pageId) {
        case kPageBank: return &m_bank;
        case kPageCash: return &m_cash;
        case kPageMember: return &m_member;
        case kPagePrepaidChooser: return &m_prepaidChooser;
        case kPagePrepaidLookup: return &m_prepaidLookup;
        case kPageWallet: return &m_wallet;
        case kPageWeChat: return &m_wechat;
        case kPageAlipay: return &m_alipay;
        default: return nullptr;
    }
}

// Null for an id that is not in the table, including 0 for a row without a hotkey; callers test
// for it.
CHotKeyExt* CCertainPayDlg::HotKeyControl(int controlId) {
    for (std::size_t i = 0; i < 8; ++i)
        if (kHotKeyControls[i] == controlId) return &m_hotKeys[i];
    return nullptr;
}

// Reads the name of the key from the hidden control, so it is of use only after RegisterPayHotKey
// has set that control. A page without a row or a control gives empty text.
std::string CCertainPayDlg::KeyText(int pageId) {
    const PayWayRow* row = RowOfPage(pageId);
    CHotKeyExt* ctrl = row ? HotKeyControl(row->hotKeyControl) : nullptr;
    return ctrl ? ctrl->GetHotKeyText() : std::string();
}

// Gives 0 when no tab is selected. It relies on m_tabs having the same order as the tabs on the
// strip.
int CCertainPayDlg::currentPageId() const {
    const int cur = m_tab.GetCurSel();
    return cur >= 0 && cur < int(m_tabs.size()) ? m_tabs[std::size_t(cur)].pageId : 0;
}

std::string CCertainPayDlg::labelText(int i) const {
    return i >= 0 && i < int(m_labels.size()) && m_labels[std::size_t(i)] ? m_labels[std::size_t(i)]->GetWindowText()
                                                                          : std::string();
}

ColorRef CCertainPayDlg::labelColor(int i) const {
    return i >= 0 && i < int(m_labels.size()) && m_labels[std::size_t(i)] ? m_labels[std::size_t(i)]->textColor() : 0;
}

// Tries the skin's picture first. The drawn one has the 135 by 80 size that OnInitDialog sets for
// the tabs, so the two can be exchanged.
Image CCertainPayDlg::TabImage(int imageId) {
    Image img;
    if (img.LoadResource(imageId)) return img;
    // Without the skin's pictures: a drawn tab in the state's colours.
    enum { Normal, Selected, Locked, Placeholder } kind = Placeholder;
    const char* name = "";
    // Finds the row and the state by the picture's id. An id that belongs to no row stays a
    // Placeholder, a plain tab without text.
    for (const auto& r : kPayWayRows) {
        if (imageId == r.normalImage) kind = Normal;
        else if (imageId == r.selectedImage) kind = Selected;
        else if (imageId == r.lockedImage) kind = Locked;
        else continue;
        name = r.labelPrefix;
        break;
    }
    img = Image::Create(135, 80, false);
    MemoryDc dc(img);
    const ColorRef fill = kind == Selected ? Rgb(255, 255, 255) : kind == Locked ? Rgb(215, 215, 215) : Rgb(236, 243, 255);
    dc.FillSolidRect({0, 0, 135, 80}, Rgb(255, 255, 255));
    dc.SelectObject(Pen(PS_SOLID, kind == Selected ? 2 : 1, kind == Selected ? kLabelNormal : Rgb(200, 210, 225)));
    dc.SelectObject(Brush(fill));
    dc.RoundRect(2, 2, 133, 78, 8, 8);
    if (kind != Placeholder) {
        std::string text = name;
        // The prefix is made to be followed by the key name, so it is cut at the bracket: "X(" is
        // drawn as "X".
        if (const auto p = text.find('('); p != std::string::npos) text.resize(p);
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(kind == Locked ? Rgb(150, 150, 150) : kLabelNormal);
        dc.DrawText(text, Rect{4, 14, 131, 50}, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    return dc.GetImage();
}

// Places the page below the 80-pixel tabs with a 2-pixel gap, keeping the strip's width and
// height. For a strip of 572 by 460 the page runs from y 82 to y 542.
Rect CCertainPayDlg::PageRect() const {
    const Rect r = m_tab.GetClientRect();
    return Rect{r.left, r.top + 82, r.left + r.Width(), r.top + 82 + r.Height()};
}

// The order matters here. The hotkey controls come before the keys that are stored in them, and
// the keys before BuildTabs, whose labels quote the key names. The tabs must exist before
// OnTabChange or ChoosePayWay can select one.
bool CCertainPayDlg::OnInitDialog() {
    const Rect client = GetClientRect();
    m_tab.Create("", WS_CHILD | WS_VISIBLE, client, this, kTabStrip);
    m_tab.SetItemSize({135, 80});
    // These controls are never shown. They hold the code and flags of each key and turn them into
    // the text for the labels.
    for (std::size_t i = 0; i < 8; ++i) {
        m_hotKeys[i].Create("", WS_CHILD, {0, 0, 100, 20}, this, kHotKeyControls[i]);
        m_hotKeys[i].ShowWindow(SW_HIDE);
    }
    m_btnMore.Create("", WS_CHILD | WS_VISIBLE, {client.right - 26, 0, client.right, 82}, this, kMoreButton);
    if (ResourcePath(ResourceKind::Bitmap, 2096))
        m_btnMore.SetBitmaps(2096, 2095, 2096, 2096, false);
    else
        m_btnMore.SetColorStyle(Rgb(236, 243, 255), Rgb(210, 225, 250), Rgb(190, 210, 240), Rgb(220, 220, 220), false);
    m_btnMore.SetCaption("更多", 0);
    m_btnMore.SetTextColor(kLabelNormal);
    // bankgate lies beside the plug-in in the program directory: loaded by its full path.
    if (m_bankgate.Load(Ctx().m_strAppDir + "bankgate.so") != platform::ModuleError::Ok)
        MessageBox(0, "加载动态库失败，将影响被扫收银", kHintCaption, MB_OK | MB_ICONINFORMATION);
    RegisterDefaultHotKeys();
    BuildTabs();
    CreateTabsAndPages();
    {
        CClientDb store;
        if (store.Open(Params().storePath)) store.GetUrlInfo();
    }
    OnTabChange();
    // A saved order under this fee setting can be paid by bank card only, so code 6 is chosen,
    // ahead of any way the host preselected. Without a bank tab the rule does not apply.
    const bool savedCardOnly = Params().savedOrderFlag == "Y" && Ctx().m_strMerIsMerchFee == "0" &&
                               m_tabIndex.count(kPageBank);
    if (savedCardOnly) ChoosePayWay(6);
    else if (!Params().preselectedPayWay.empty()) ChoosePayWay(std::atoi(Params().preselectedPayWay.c_str()));
    return true;
}

void CCertainPayDlg::BuildTabs() {
    CClientDb store;
    const bool open = store.Open(Params().storePath);
    // If the store did not open, each count is empty, and the tabs are still built, only without
    // knowledge of past use.
    auto countOf = [&](const char* key) {
        std::string out;
        if (open) store.GetPayCount(key, out);
        return out;
    };
    const auto records =
        BuildPayWayRecords(countOf, Params().limitFlag, m_nEntryCode, [this](int pageId) { return KeyText(pageId); });
    Log("对支付方式使用频率进行排序");
    // The order of m_tabs is the order on the screen: m_labels, m_tabIndex and the strip's item
    // numbers all follow it, so a change here calls for CreateTabsAndPages.
    m_tabs = ArrangeTabs(records, [this](const char* line) { Log(line); });
}

// Gives a page what it needs to pay. The order number goes along only for a saved order (entry
// code 3); the cash page, for one, gets its number from its own order step in the other cases.
void CCertainPayDlg::HandOver(CPayPage& page, int pageId) {
    const bool saved = m_nEntryCode == 3;
    page.m_nEntryCode = m_nEntryCode;
    page.m_strSubtotal = m_strSubtotal;
    page.m_strOrderRow = m_strOrderRow;
    if (saved) page.m_strOrderNo = m_strOrderNo;
    if (pageId == kPageBank) {
        page.m_strTotal = m_strTotal;
        page.m_strFee = m_strFee;
        page.m_strOrderMessage = m_strOrderMessage;  // unchanged: the card pays the total
        return;
    }
    // All pages but the bank card take the subtotal, so the total price inside the order message
    // has to be brought in line with it. If nothing was rewritten although the field is there,
    // that is logged and the payment goes on with the message returned.
    const RewriteResult r = RewriteTotalPrice(m_strOrderMessage, m_strSubtotal);
    if (r.rewritten) Log("修改json");
    else if (m_strOrderMessage.find("TotalPrice") != std::string::npos)
        Log("订单报文TotalPrice后不是12位数字,未修改");
    page.m_strOrderMessage = r.message;
    if (pageId == kPagePrepaidLookup) Params().prepaidKeyFlag = true;
    // The page borrows the library and does not own it; the form loads and frees it.
    if (pageId == kPageWeChat) m_wechat.m_pBankgate = &m_bankgate;
    if (pageId == kPageAlipay) m_alipay.m_pBankgate = &m_bankgate;
}

// Runs at the start and again when ChoosePayWay has put another way in the first place. Pages that
// already have a window are kept and hidden, then the first tab's page is shown.
void CCertainPayDlg::CreateTabsAndPages() {
    const Rect R = m_tab.GetClientRect();
    for (std::size_t j = 0; j < m_tabs.size(); ++j) m_tab.InsertItem(int(j), "", TabImage(m_tabs[j].image));
    m_labels.clear();
    for (std::size_t j = 0; j < m_tabs.size(); ++j) {
        auto label = std::make_unique<CCreateStatic>();
        label->SetFontStyle(12, false, 700);
        label->SetTextColor(kLabelNormal);
        const int left = R.left + 135 * int(j);
        // The rectangle is given by its edges, not by a width: tab 1 has x from 135 to 270 and y
        // from 60 to 100, the lower part of the 80-pixel tab.
        label->SetItemText(m_tabs[j].label, {left, R.top + 60, 135 * int(j + 1), 100}, &m_tab, m_tabs[j].pageId);
        m_labels.push_back(std::move(label));
    }
    m_tabIndex.clear();
    for (std::size_t j = 0; j < m_tabs.size(); ++j) {
        const int id = m_tabs[j].pageId;
        CPayPage* page = PageOf(id);
        if (!page) continue;
        m_tabIndex[id] = int(j);
        if (!page->IsWindow()) {
            page->CreateModeless();
            page->SetDlgCtrlID(TemplateOf(id));
            HandOver(*page, id);
        } else if (id != kPageWeChat && id != kPageAlipay) {
            HandOver(*page, id);
        }
        page->ShowWindow(SW_HIDE);
    }
    if (!m_tabs.empty()) {
        if (CPayPage* first = PageOf(m_tabs[0].pageId)) {
            first->MoveWindow(PageRect());
            first->ShowWindow(SW_SHOW);
        }
    }
}

// Finds the page that must not be left at the moment. Pages without a window are passed over, and
// if several held the form the first in this list would count.
CPayPage* CCertainPayDlg::HoldingPage() {
    for (int id : {kPagePrepaidLookup, kPageBank, kPageCash, kPageMember, kPagePrepaidChooser, kPageWallet, kPageWeChat,
                   kPageAlipay}) {
        CPayPage* p = PageOf(id);
        if (p && p->IsWindow() && p->HoldsForm()) return p;
    }
    return nullptr;
}

void CCertainPayDlg::OnTabChange() {
    m_more.ShowWindow(SW_HIDE);
    // The strip has already moved its selection when this runs, so leaving a page that holds the
    // form is undone by selecting its tab again. Nothing else is touched, and the page stays on
    // show.
    if (CPayPage* holder = HoldingPage()) {
        for (const auto& [id, index] : m_tabIndex)
            if (PageOf(id) == holder) m_tab.SetCurSel(index);
        return;
    }
    const int current = currentPageId();
    // A started QR page has its timer stopped while another tab is in front. On return the timer
    // starts again only in pay mode 1.
    for (CQrPayPage* qr : {static_cast<CQrPayPage*>(&m_wechat), static_cast<CQrPayPage*>(&m_alipay)}) {
        if (!qr->IsWindow() || !qr->m_bStarted) continue;
        if (current == qr->pageId()) {
            if (qr->m_nPayMode == 1) qr->RestartTimer();
        } else {
            qr->StopTimer();
        }
    }
    for (std::size_t j = 0; j < m_labels.size(); ++j) {
        m_labels[j]->SetTextColor(int(j) == m_tab.GetCurSel() ? kLabelCurrent : kLabelNormal);
        m_labels[j]->Invalidate();
    }
    if (current == 0) return;
    // The same condition as savedCardOnly in OnInitDialog: for such an order the message takes the
    // place of showing the page.
    if (current != kPageBank && Params().savedOrderFlag == "Y" && Ctx().m_strMerIsMerchFee == "0" &&
        m_tabIndex.count(kPageBank)) {
        MessageBox(GetSafeHwnd(), "该笔交易为已保存订单，只能从用银行卡付款方式，谢谢！", kHintCaption,
                   MB_OK | MB_ICONINFORMATION);
        return;
    }
    ShowPage(current);
}

// Hides the other pages before it shows the new one. The cash page, for one, releases its hotkeys
// on being hidden, and a key combination that is still taken cannot be registered by the next
// page.
void CCertainPayDlg::ShowPage(int pageId) {
    const int cur = m_tab.GetCurSel();
    for (std::size_t j = 0; j < m_tabs.size(); ++j) {
        const PayWayRow* row = RowOfPage(m_tabs[j].pageId);
        if (!row) continue;
        if (int(j) == cur) {
            m_tab.SetItemImage(int(j), TabImage(row->selectedImage));
            continue;
        }
        m_tab.SetItemImage(int(j), TabImage(row->normalImage));
        if (CPayPage* p = PageOf(m_tabs[j].pageId); p && p->IsWindow()) p->HidePage();
        // The prepaid chooser goes away together with the lookup page, even if it has no tab of
        // its own in m_tabs.
        if (m_tabs[j].pageId == kPagePrepaidLookup && m_prepaidChooser.IsWindow()) m_prepaidChooser.HidePage();
    }
    CPayPage* page = PageOf(pageId);
    if (!page) return;
    if (pageId == kPagePrepaidLookup) Params().prepaidKeyFlag = true;
    page->MoveWindow(PageRect());
    page->ShowWindow(SW_SHOW);
    // The focus goes to the control the page names, or to the page itself if it names none or the
    // control is not there.
    if (Window* focus = page->FocusControl() ? page->GetDlgItem(page->FocusControl()) : nullptr) focus->SetFocus();
    else page->SetFocus();
    m_tab.Invalidate();
    m_btnMore.Invalidate();
}

// Draws the other tabs as locked while the current page holds the form. This is only the look: it
// is HoldingPage, asked in OnTabChange, that keeps the user on the page.
void CCertainPayDlg::RefreshTabImages() {
    const int cur = m_tab.GetCurSel();
    const int current = currentPageId();
    CPayPage* page = PageOf(current);
    bool holds = page && page->HoldsForm();
    // For the two QR pages having started is enough to lock the others, whatever HoldsForm says.
    if (current == kPageWeChat) holds = m_wechat.m_bStarted;
    if (current == kPageAlipay) holds = m_alipay.m_bStarted;
    for (std::size_t j = 0; j < m_tabs.size(); ++j) {
        const PayWayRow* row = RowOfPage(m_tabs[j].pageId);
        if (!row) continue;
        const int image = int(j) == cur ? row->selectedImage : holds ? row->lockedImage : row->normalImage;
        m_tab.SetItemImage(int(j), TabImage(image));
    }
    m_tab.Invalidate();
    m_btnMore.Invalidate();
}

// Stays shut while a page holds the form. WeChat and Alipay are left out of the list because they
// block the popup only once paid, not while they are merely started.
void CCertainPayDlg::OnMoreButton() {
    for (int id : {kPagePrepaidLookup, kPageBank, kPageCash, kPageMember, kPagePrepaidChooser, kPageWallet}) {
        CPayPage* p = PageOf(id);
        if (p && p->IsWindow() && p->HoldsForm()) return;
    }
    if (m_wechat.m_bPaid || m_alipay.m_bPaid) return;
    // The popup is made at its first use and then only hidden. SetTarget gives it this form's
    // window.
    if (!m_more.IsWindow()) {
        m_more.CreateModeless();
        m_more.SetTarget(GetSafeHwnd());
    }
    // The ways are enabled before BuildButtons, which returns the height the popup is then given.
    for (const auto& code : m_payWays) m_more.EnableCode(std::atoi(code.c_str()));
    const int height = m_more.BuildButtons();
    Rect button = m_btnMore.GetWindowRect();
    Rect client = GetClientRect();
    // The button's rectangle is in screen coordinates, so the client area is converted to match.
    // The popup hangs below the button, with its right edge on that of the form.
    ClientToScreen(client);
    m_more.MoveWindow(client.right - kPopupWidth, button.bottom, kPopupWidth, height);
    m_more.ShowWindow(SW_SHOW);
    m_more.SetForegroundWindow();
    const int limit = Params().limitFlag;
    for (const auto& text : m_payWays) {
        const std::string tip = PopupTip(std::atoi(text.c_str()), m_nEntryCode, limit);
        if (!tip.empty()) m_more.SetEntryTip(std::atoi(text.c_str()), tip);
    }
}

// Brings the way with this code to the front. A way that already has a tab is just selected; any
// other replaces the first tab. A refused or unknown code changes no tab, and OnTabChange at the
// end shows the selected page again.
void CCertainPayDlg::ChoosePayWay(int code) {
    Log("从全部中选择支付方式时隐藏已经显示的第一个支付方式");
    if (!m_tabs.empty()) {
        if (const PayWayRow* first = RowOfPage(m_tabs[0].pageId)) (void)UnregisterHotKey(GetSafeHwnd(), first->hotKeyId);
        if (CPayPage* p = PageOf(m_tabs[0].pageId)) p->HidePage();
    }
    const PayWayRow* row = RowOfCode(code);
    if (!ChoiceRefused(code, m_nEntryCode, Params().limitFlag) && row) {
        auto shown = m_tabIndex.find(row->pageId);
        if (shown != m_tabIndex.end()) {
            m_tab.SetCurSel(shown->second);
        } else if (!m_tabs.empty()) {
            static const std::map<int, const char*> kChosen = {
                {6, "选择的银行卡放到已显示列表中"},     {7, "选择的银翼速递放到已显示列表中"},
                {8, "选择的晴帆台放到已显示列表中"},     {9, "选择的现金放到已显示列表中"},
                {14, "选择的储值卡无卡放到已显示列表中"}, {16, "选择的微信支付放到已显示列表中"},
                {17, "选择的支付宝支付放到已显示列表中"}};
            // at() throws for a code that is not in the map, so a new way to pay needs an entry in
            // kChosen as well as its row.
            Log(kChosen.at(code));
            m_labels.clear();
            m_tabIndex.clear();
            // CreateTabsAndPages only inserts items, so the old ones have to go first or they
            // would stay beside the new ones.
            m_tab.DeleteAllItems();
            // Uses the key held in the hidden control and falls back on the row's default only
            // when there is no such control.
            CHotKeyExt* ctrl = HotKeyControl(row->hotKeyControl);
            RegisterPayHotKey(row, row->hotKeyId, ctrl ? ctrl->GetHotKeyCode() : row->defaultVk,
                              ctrl ? ctrl->GetHotKeyFlags() : 0);
            // Overwrites the first record in place, so the way that stood there leaves the strip
            // and the number of tabs stays the same.
            PayWayRecord& first = m_tabs[0];
            first.image = row->normalImage;
            first.pageId = row->pageId;
            first.label = std::string(code == 14 ? "商户储值卡无卡支付(" : row->labelPrefix) + KeyText(row->pageId) + ")";
            CreateTabsAndPages();
            m_tab.SetCurSel(0);
        }
    }
    OnTabChange();
    m_more.ShowWindow(SW_HIDE);
}

// Stores the key in the profile, shows it in the hidden control and registers it for the form. A
// null row stands for the key of the "more" popup, which has constants instead of a row.
void CCertainPayDlg::RegisterPayHotKey(const PayWayRow* row, int hotKeyId, unsigned vk, unsigned flags) {
    const char* vkEntry = row ? row->vkEntry : kMoreVkEntry;
    const char* skEntry = row ? row->skEntry : kMoreSkEntry;
    const int control = row ? row->hotKeyControl : kMoreHotKeyControl;
    (void)hotkeys::WriteProfileInt(kProfileModule, hotkeys::kHotKeySection, vkEntry, int(vk));
    (void)hotkeys::WriteProfileInt(kProfileModule, hotkeys::kHotKeySection, skEntry, int(flags));
    if (CHotKeyExt* ctrl = HotKeyControl(control)) ctrl->SetHotKey(vk, flags);
    const unsigned mods = HotKeyFlagsToModifiers(flags);
    // If the first call fails, the id is released and tried once more, in case it is still tied to
    // an earlier registration.
    if (!RegisterHotKey(GetSafeHwnd(), hotKeyId, mods, vk)) {
        (void)UnregisterHotKey(GetSafeHwnd(), hotKeyId);
        (void)RegisterHotKey(GetSafeHwnd(), hotKeyId, mods, vk);
    }
}

// Rows without a hotkey control get no key. This runs at the start and again on each activation,
// because deactivation gives the keys up.
void CCertainPayDlg::RegisterDefaultHotKeys() {
    for (const auto& row : kPayWayRows)
        if (row.hotKeyControl) RegisterPayHotKey(&row, row.hotKeyId, row.defaultVk, 0);
    RegisterPayHotKey(nullptr, kMoreHotKeyId, kMoreDefaultVk, 0);
}

// Hotkeys work across the whole system, so an inactive form would take key presses meant for other
// programs. The page windows hold registrations of their own, under different ids in the two
// groups, and each has to be released through its own handle. Releasing an id that is not
// registered simply fails.
void CCertainPayDlg::UnregisterAllHotKeys() {
    for (int id = 1; id <= 9; ++id) (void)UnregisterHotKey(GetSafeHwnd(), id);
    for (CPayPage* p : {static_cast<CPayPage*>(&m_bank), static_cast<CPayPage*>(&m_cash),
                        static_cast<CPayPage*>(&m_member)})
        if (p->IsWindow())
            for (int id : {kPayHotKeyId, kReprintHotKeyId}) (void)UnregisterHotKey(p->GetSafeHwnd(), id);
    for (CPayPage* p : {static_cast<CPayPage*>(&m_prepaidChooser), static_cast<CPayPage*>(&m_prepaidLookup),
                        static_cast<CPayPage*>(&m_wallet)})
        if (p->IsWindow())
            for (int id : {1, 2}) (void)UnregisterHotKey(p->GetSafeHwnd(), id);
}

// Id 4 also matches the prepaid chooser's row, whatever id that row carries. The first matching
// row decides: if its page has no tab, the key does nothing.
void CCertainPayDlg::OnHotKey(int id) {
    if (id == kMoreHotKeyId) return OnMoreButton();
    const int pageId = id == 4 ? kPagePrepaidChooser : 0;
    for (const auto& row : kPayWayRows) {
        if (row.hotKeyId != id && !(pageId && row.pageId == pageId)) continue;
        auto it = m_tabIndex.find(row.pageId);
        if (it == m_tabIndex.end()) return;
        m_tab.SetCurSel(it->second);
        OnTabChange();
        return;
    }
}

// Past the run the pages are going, each waiting for its worker while the
// events run: input still queued then must not bring up a window or a page.
LResult CCertainPayDlg::WindowProc(const Message& msg) {
    switch (msg.id) {
        case WM_NOTIFY:
            // The strip's notification, the popup's choice and the hotkeys count only while the
            // dialog is in its modal run; outside it they are dropped.
            if (IsModal() && msg.wParam == WParam(kTabStrip) && msg.lParam == TCN_SELCHANGE) OnTabChange();
            return 0;
        case WM_PAYFORM_CHOOSE:
            if (IsModal()) ChoosePayWay(std::atoi(msg.text.c_str()));
            return 0;
        case WM_PAYFORM_REFRESH: RefreshTabImages(); return 0;
        // Marks the form as ended and hides the popup before the modal loop is told to stop.
        case WM_PAYFORM_CLOSE:
            m_bEnded = true;
            if (m_more.IsWindow()) m_more.ShowWindow(SW_HIDE);
            EndDialog(IDCANCEL);
            return 0;
        case WM_HOTKEY:
            if (!IsModal()) return 0;
            OnHotKey(int(msg.wParam));
            return Dialog::WindowProc(msg);
        case WM_ACTIVATE:
            if (msg.wParam == WA_INACTIVE) UnregisterAllHotKeys();
            else RegisterDefaultHotKeys();
            return Dialog::WindowProc(msg);
        // Answered here, so that F1 goes no further.
        case WM_HELP: return 1;
        default: break;
    }
    return Dialog::WindowProc(msg);
}

bool CCertainPayDlg::OnCommand(unsigned id, unsigned code, Hwnd control) {
    if (int(id) == kMoreButton) {
        if (IsModal()) OnMoreButton();
        return true;
    }
    return Dialog::OnCommand(id, code, control);
}

void CCertainPayDlg::OnPaint() {
    PaintDc dc(this);
    dc.FillSolidRect(GetClientRect(), Rgb(255, 255, 255));
}

// Cancelling does not end the form by itself: the current page is asked, since it may have a
// payment to finish. The cash page sends WM_PAYFORM_CLOSE from its own OnCancel once it lets go.
void CCertainPayDlg::OnCancel() {
    const int current = currentPageId();
    if (current == kPageBank || current == kPageCash || current == kPageMember) {
        if (CPayPage* p = PageOf(current)) p->ForwardCancel();
    } else if (CPayPage* p = PageOf(current)) {
        p->ForwardCancel();
    }
}

// The keys are found through m_tabs, so they are released before that list is cleared.
void CCertainPayDlg::OnDestroy() {
    m_payWays.clear();
    for (const auto& t : m_tabs)
        if (const PayWayRow* row = RowOfPage(t.pageId)) (void)UnregisterHotKey(GetSafeHwnd(), row->hotKeyId);
    (void)UnregisterHotKey(GetSafeHwnd(), kMoreHotKeyId);
    m_tabs.clear();
    m_labels.clear();
}
