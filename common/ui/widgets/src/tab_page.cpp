/*
 * Runs a tab strip in which each tab pairs a button with a content area that can hold several
 * pages. Releasing the mouse on a button posts WM_TAB_SELECT to the strip, whose WindowProc calls
 * Select; that posts WM_TAB_CHANGED to the owner, shows the chosen content area and hides the
 * others. Hiding or showing an area does the same to its pages, with current_ remembering which
 * one to bring back. The strip owns buttons and areas, while pages are plain pointers whose
 * lifetime is the caller's business.
 */
#include "widgets/tab_page.h"

#include <algorithm>

#include "platform/ui/dc.h"
#include "platform/ui/window_tree.h"
#include "widgets/widget_messages.h"

namespace ui = platform::ui;

namespace {

// Buttons and content areas all get this control id, so it cannot tell tabs apart; the tab id
// carried by the button does that.
constexpr int kButtonControlId = 54389;
constexpr ui::ColorRef kCenterFill = ui::Rgb(179, 201, 216);

}  // namespace

void CWidget::OnPaint() { ui::PaintDc dc(this); }

// ---- tab button ----------------------------------------------------------------

bool CUITabButton::Create(const ui::Rect& rect, ui::Window* parent, std::uint32_t style) {
    font_ = ui::LogFont{};
    font_.lfHeight = 12;
    font_.SetFaceName("宋体");
    return Window::Create("387A", style, rect, parent, kButtonControlId);
}

void CUITabButton::SetBitmaps(int normalId, int selectedId) {
    bitmaps_[0].LoadResource(normalId);
    bitmaps_[1].LoadResource(selectedId);
    // Set whether or not the pictures were found, which is why Draw also tests the image itself.
    loaded_ = true;
    Invalidate(true);
}

void CUITabButton::SetCaption(const std::string& text) {
    caption_ = text;
    Invalidate(true);
}

void CUITabButton::SetState(int state) {
    state_ = state;
    Invalidate(true);
}

void CUITabButton::Draw(ui::Dc& dc) {
    const ui::Rect rc = GetClientRect();
    // State 1 picks the selected picture; every other value falls back to the normal one.
    const ui::Image& picture = bitmaps_[state_ == 1 ? 1 : 0];
    // A bitmap id the resources lack leaves the button without picture.
    if (loaded_ && !picture.IsNull()) dc.DrawImage(picture, rc);
    dc.SelectObject(ui::Font(font_));
    dc.SetBkMode(ui::TRANSPARENT);
    dc.SetTextColor(captionColor_);
    dc.DrawText(caption_, rc, ui::DT_CENTER | ui::DT_VCENTER | ui::DT_SINGLELINE);
}

bool CUITabButton::OnEraseBkgnd(ui::Dc& dc) {
    // The whole button is drawn already while erasing, so no bare background shows before OnPaint.
    Draw(dc);
    return true;
}

void CUITabButton::OnPaint() {
    ui::PaintDc dc(this);
    Draw(dc);
}

void CUITabButton::OnLButtonUp(unsigned, ui::Point) {
    SetState(1);
    // The button looks selected at once; the switch itself follows when the strip handles the
    // posted message, after this handler has returned.
    ui::PostMessage(strip_, WM_TAB_SELECT, 0, tabId_);
    Default();
}

// ---- content area --------------------------------------------------------------

bool CUITabCenter::Create(const ui::Rect& rect, ui::Window* parent, std::uint32_t style) {
    return Window::Create("BTGBER", style, rect, parent, kButtonControlId);
}

void CUITabCenter::AddPage(ui::Window* page) {
    pages_.push_back(page);
    // If several pages have the visible style, the last one becomes current. AddTab hides a page
    // before adding it, so a new page does not take over by itself.
    for (int i = 0; i < int(pages_.size()); ++i)
        if (ui::HasVisibleStyle(pages_[i])) current_ = i;
}

ui::Window* CUITabCenter::GetPage(int n) {
    if (n < 0 || n >= int(pages_.size())) return nullptr;
    // Not a pure getter: asking for a page with the visible style also makes it current_.
    // SelectTab relies on this.
    if (ui::HasVisibleStyle(pages_[n])) current_ = n;
    return pages_[n];
}

void CUITabCenter::OnPaint() {
    ui::PaintDc dc(this);
    const ui::Rect rc = GetClientRect();
    // The shading and frame need more height than this, so a low area gets one flat colour.
    if (rc.Height() <= 47) {
        dc.FillSolidRect(rc, kCenterFill);
        return;
    }
    // A 45-line band from light blue to white under the top edge, inside a
    // one-pixel frame. Each pixel is drawn once: the page repaints whenever a
    // dialog over it moves or closes.
    auto shade = [](int k) { return ui::Rgb(std::min(210 + k, 255), std::min(238 + k, 255), std::min(253 + k, 255)); };
    const int left = rc.left + 1, right = rc.right - 1;
    dc.FillSolidRect({rc.left, rc.top, rc.right, rc.top + 1}, kCenterFill);
    dc.FillSolidRect({rc.left, rc.bottom - 1, rc.right, rc.bottom}, kCenterFill);
    dc.FillSolidRect({rc.left, rc.top + 1, left, rc.bottom - 1}, kCenterFill);
    dc.FillSolidRect({right, rc.top + 1, rc.right, rc.bottom - 1}, kCenterFill);
    // Row k is k steps lighter than (210, 238, 253), each channel stopping at 255. After these 44
    // rows the rest is filled with shade(44), which is (254, 255, 255).
    for (int k = 0; k < 44; ++k) dc.FillSolidRect({left, rc.top + 1 + k, right, rc.top + 2 + k}, shade(k));
    dc.FillSolidRect({left, rc.top + 45, right, rc.bottom - 1}, shade(44));
}

// Hidden pages are resized as well, so they fit when shown later. Null entries and pages without a
// window are skipped.
void CUITabCenter::LayoutPages(int cx, int cy) {
    for (ui::Window* page : pages_)
        if (page && page->IsWindow()) page->MoveWindow(2, 1, cx - 4, cy - 4, true);
}

void CUITabCenter::OnSize(unsigned, int cx, int cy) {
    Default();
    LayoutPages(cx, cy);
}

void CUITabCenter::OnShowWindow(bool show, unsigned) {
    Default();
    // With no page recorded as current, the first one is used, so an area shown for the first time
    // is not empty.
    if (current_ == -1 && !pages_.empty()) current_ = 0;
    if (!show) {
        for (int i = 0; i < int(pages_.size()); ++i) {
            if (!pages_[i]) continue;
            // The page must be noted before it is hidden, since hiding removes the style that is
            // tested here. The show branch brings back that page alone.
            if (ui::HasVisibleStyle(pages_[i])) current_ = i;
            pages_[i]->ShowWindow(ui::SW_HIDE);
        }
    } else if (current_ >= 0 && current_ < int(pages_.size()) && pages_[current_]) {
        pages_[current_]->ShowWindow(ui::SW_SHOW);
    }
}

// ---- strip ---------------------------------------------------------------------

CUITabpage::CUITabpage() = default;

CUITabpage::~CUITabpage() {
    // Content area first, then the button, entry by entry.
    for (Tab& t : tabs_) {
        t.center.reset();
        t.button.reset();
    }
    tabs_.clear();
}

bool CUITabpage::Create(ui::Window* parent, const ui::Rect& rect, std::uint32_t style) {
    tabsAdded_ = false;
    current_ = -1;
    owner_ = parent ? parent->GetSafeHwnd() : 0;
    return Window::Create("FF387EAD", style, rect, parent, kControlId);
}

// Read when AddTab creates a button, so it has to be called before the tabs are added; existing
// buttons keep their pictures.
void CUITabpage::SetTabBitmaps(int normalId, int selectedId) {
    normalBitmap_ = normalId;
    selectedBitmap_ = selectedId;
}

ui::Rect CUITabpage::CenterRect() const {
    const ui::Rect rc = GetClientRect();
    // The area starts two pixels above the lower edge of the buttons and overlaps them. A client
    // of 400 by 300 with buttons 30 high gives {0, 28, 398, 296}.
    return {0, buttonHeight_ - 2, rc.Width() - 2, rc.Height() - 4};
}

void CUITabpage::AddTab(int id, ui::Window* page, const std::string& title) {
    if (page) page->ShowWindow(ui::SW_HIDE);
    const int n = int(tabs_.size());
    const int x = n * (buttonWidth_ + gap_);
    auto found = std::find_if(tabs_.begin(), tabs_.end(), [id](const Tab& t) { return t.id == id; });
    const std::uint32_t style = ui::WS_CHILD | ui::WS_VISIBLE | ui::WS_TABSTOP;
    // A known id adds the page to that tab's content area and ignores the title; a new id builds a
    // button and an area at the next free place.
    if (found != tabs_.end()) {
        if (page) ui::SetParent(page, found->center.get());
        found->center->AddPage(page);
    } else {
        Tab t{id, std::make_unique<CUITabButton>(id), std::make_unique<CUITabCenter>()};
        // The area needs its window first: the page is then moved into it as a child.
        t.center->Create(CenterRect(), this, style);
        t.center->ShowWindow(ui::SW_HIDE);
        if (page) ui::SetParent(page, t.center.get());
        t.center->AddPage(page);
        t.button->Create({x, 0, x + buttonWidth_, buttonHeight_}, this, style);
        t.button->SetBitmaps(normalBitmap_, selectedBitmap_);
        t.button->SetCaption(title);
        t.button->SetStripWindow(GetSafeHwnd());
        t.button->ShowWindow(ui::SW_SHOW);
        // Moves the owning pointers, not the windows, so pointers to the button and area stay
        // valid as the vector grows.
        tabs_.push_back(std::move(t));
    }
    tabsAdded_ = true;
    if (autoSelect_ >= 0) Select(0, true);
}

ui::LResult CUITabpage::Select(int id, bool tellOwner) {
    // Choosing the current tab again does nothing and sends the owner no message.
    if (id == current_) return -1;
    // Has to come before current_ changes, because wParam carries the previous id, -1 on the first
    // selection.
    if (tellOwner) ui::PostMessage(owner_, WM_TAB_CHANGED, ui::WParam(std::int64_t(current_)), id);
    for (Tab& t : tabs_) {
        if (t.id == id) {
            t.button->SetState(1);
            const ui::Rect rc = CenterRect();
            t.center->MoveWindow(rc, true);
            // A move resizes the pages even when the size stays, as the system's does.
            t.center->LayoutPages(rc.Width(), rc.Height());
            t.center->ShowWindow(ui::SW_SHOW);
        } else {
            t.button->SetState(0);
            t.center->ShowWindow(ui::SW_HIDE);
        }
    }
    current_ = id;
    return 0;
}

void CUITabpage::SelectTab(int id, int page, int mode) {
    auto found = std::find_if(tabs_.begin(), tabs_.end(), [id](const Tab& t) { return t.id == id; });
    if (found == tabs_.end()) return;
    // Returns early if the tab is already current, but the page switch below still takes place.
    // Mode 1 is what tells the owner.
    Select(id, mode == 1);
    CUITabCenter& center = *found->center;
    for (int i = 0; i < center.GetPageCount(); ++i) {
        ui::Window* w = center.GetPage(i);
        if (w) w->ShowWindow(i == page ? ui::SW_SHOW : ui::SW_HIDE);
    }
    // Called for its side effect: in the loop GetPage looked at each page before it was shown or
    // hidden, so the area could still remember the old one. Now it records the page just shown.
    center.GetPage(page);
}

// Takes a position in the strip, not a tab id. The result 0 means the first page as well as no
// visible page or a bad position.
int CUITabpage::GetActivePage(int position) const {
    if (position < 0 || position >= int(tabs_.size())) return 0;
    CUITabCenter& center = *tabs_[position].center;
    for (int i = 0; i < center.GetPageCount(); ++i)
        if (ui::HasVisibleStyle(center.GetPage(i))) return i;
    return 0;
}

// The strip keeps ownership; a position out of range gives null.
CUITabButton* CUITabpage::GetButton(int position) const {
    return position >= 0 && position < int(tabs_.size()) ? tabs_[position].button.get() : nullptr;
}

CUITabCenter* CUITabpage::GetCenter(int position) const {
    return position >= 0 && position < int(tabs_.size()) ? tabs_[position].center.get() : nullptr;
}

void CUITabpage::OnSize(unsigned, int cx, int cy) {
    Default();
    if (tabsAdded_ && current_ >= 0 && current_ < int(tabs_.size())) {
        tabs_[current_].center->MoveWindow({0, buttonHeight_ - 2, cx - 2, cy - 4}, true);
        // Repeats the height of the rectangle above: with cy = 300 and buttons 30 high, 28 to 296
        // is 268, or 300 - 4 - 28. Areas not resized here get their size from Select when they are
        // shown.
        tabs_[current_].center->LayoutPages(cx - 2, cy - 4 - (buttonHeight_ - 2));
    }
    Invalidate(true);
}

ui::LResult CUITabpage::WindowProc(const ui::Message& msg) {
    // lParam is the tab id posted by the button. A click informs the owner, unlike a SelectTab
    // call with a mode other than 1.
    if (msg.id == WM_TAB_SELECT) return Select(int(msg.lParam), true);
    return Window::WindowProc(msg);
}
