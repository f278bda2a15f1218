// The list's header, host frame and cell editor.
#include <chrono>
#include <memory>
#include <thread>

#include "platform/ui/dc.h"
#include "widgets/ui_list_ctrl.h"
#include "widgets/widget_messages.h"

namespace ui = platform::ui;

namespace {

constexpr ui::ColorRef kHeaderFill = ui::Rgb(232, 243, 241);
constexpr ui::ColorRef kHeaderText = ui::Rgb(3, 3, 6);
constexpr ui::ColorRef kFrameLine = ui::Rgb(72, 198, 238);

// At most n characters of a GBK text (a double-byte character counts as one).
std::string CutCharacters(const std::string& text, std::size_t n) {
    // Advances by whole characters so that a cut cannot split a byte pair. A lead byte at the very
    // end counts as one byte, which keeps the position within the text. For one ASCII letter
    // followed by two pairs, n = 2 keeps 3 bytes.
    std::size_t at = 0;
    for (std::size_t chars = 0; at < text.size() && chars < n; ++chars)
        at += (static_cast<unsigned char>(text[at]) >= 0x81 && at + 1 < text.size()) ? 2 : 1;
    return text.substr(0, at);
}

}  // namespace

// ---- header ----------------------------------------------------------------------

bool CHeaderCtrlCl::Create(CUICListCtrl* list, int height) {
    // The list must exist as a window already: its client width sizes the header, and it becomes
    // the parent.
    list_ = list;
    height_ = height;
    return Window::Create("", ui::WS_CHILD | ui::WS_VISIBLE, {0, 0, list->GetClientRect().Width(), height}, list, 0);
}

ui::Rect CHeaderCtrlCl::Layout(int width) {
    const ui::Rect rc{0, 0, width, height_};
    MoveWindow(rc, true);
    // Posted rather than sent, so the list reacts after the current message is done and finds the
    // header already moved.
    ui::PostMessage(listWnd_, WM_LIST_HEADERLAYOUT, 0, 0);
    return rc;
}

void CHeaderCtrlCl::AddTitle(const std::string& title, char alignment) {
    // titles_ and align_ run in parallel: the same index belongs to the same column.
    titles_.push_back(title);
    align_.push_back(alignment);
}

// Without a list the count is 0, so the paint loop has nothing to do.
int CHeaderCtrlCl::GetItemCount() const { return list_ ? list_->GetListColumnCount() : 0; }

bool CHeaderCtrlCl::GetItemRect(int item, ui::Rect& rc) const {
    // On failure rc keeps its old value. The left edge is the sum of the widths before the item:
    // widths of 50, 80 and 60 put item 2 at 130 to 190.
    if (!list_ || item < 0 || item >= list_->GetListColumnCount()) return false;
    int left = 0;
    for (int c = 0; c < item; ++c) left += list_->GetListColumnWidth(c);
    rc = {left, 0, left + list_->GetListColumnWidth(item), height_};
    return true;
}

std::string CHeaderCtrlCl::GetItemText(int item) const {
    // Cuts by character count; the ellipsis flag in OnPaint then shortens further where the column
    // is too narrow.
    return list_ ? CutCharacters(list_->GetListColumnTitle(item), 28) : std::string();
}

ui::Rect CHeaderCtrlCl::CheckBoxRect() const {
    // OnPaint works out the same 13-pixel box from the column rectangle, so a change here has to
    // be made there too. A height of 24 puts it at rows 6 to 19.
    const int top = (height_ - 13) / 2 + 1;
    return {5, top, 18, top + 13};
}

void CHeaderCtrlCl::OnPaint() {
    ui::PaintDc paint(this);
    const ui::Rect client = GetClientRect();
    // Leaves before an off-screen surface of zero size would be requested.
    if (client.IsEmpty()) return;
    ui::MemoryDc dc(client.Width(), client.Height());
    dc.SetBkMode(ui::TRANSPARENT);
    dc.SetTextColor(kHeaderText);
    dc.FillSolidRect(client, kHeaderFill);
    ui::LogFont lf;
    lf.lfHeight = 12;
    lf.lfWeight = 800;
    lf.SetFaceName("宋体");
    dc.SelectObject(ui::Font(lf));
    for (int i = 0; i < GetItemCount(); ++i) {
        ui::Rect rc;
        if (!GetItemRect(i, rc)) continue;
        dc.FillSolidRect(rc, kHeaderFill);
        dc.SelectObject(ui::Pen(ui::PS_SOLID, 1, lineColor_));
        // The first column's left line is moved to x = -10, off the surface, so the header has no
        // line at its left edge.
        const int leftX = i == 0 ? -10 : rc.left;
        dc.MoveTo(leftX, rc.bottom);
        dc.LineTo(leftX, rc.top);
        dc.MoveTo(rc.right, rc.bottom);
        dc.LineTo(rc.right, rc.top);
        ui::Rect textRect{rc.left + 6, rc.top + 2, rc.right - 6, rc.bottom - 2};
        dc.DrawText(GetItemText(i), textRect,
                    ui::DT_CENTER | ui::DT_VCENTER | ui::DT_SINGLELINE | ui::DT_END_ELLIPSIS);
        if (i == 0 && checkShown_) {
            const int top = rc.top + (rc.Height() - 13) / 2 + 1;
            const ui::Rect box{5, top, 18, top + 13};
            dc.SelectObject(ui::Pen(ui::PS_SOLID, 1, ui::Rgb(26, 80, 126)));
            dc.SelectObject(ui::Brush(ui::Rgb(255, 255, 255)));
            dc.Rectangle(box);
            // The tick is one two-pixel stroke in two legs. For the box {5, 6, 18, 19} it runs
            // from (9, 11) down to (11, 15) and up to (17, 6).
            if (checkAll_) {
                dc.SelectObject(ui::Pen(ui::PS_SOLID, 2, ui::Rgb(34, 161, 30)));
                dc.MoveTo(box.left + 4, box.top + 5);
                dc.LineTo(box.left + box.Width() / 2, box.top + box.Height() / 2 + 3);
                dc.LineTo(box.right - 1, box.top);
            }
        }
    }
    // The finished picture goes over in one step, shifted: row y of the surface lands on row y +
    // 1, and the client's top row and rightmost column are not written by this copy.
    paint.BitBlt(0, 1, client.Width() - 1, client.Height(), dc, 0, 0, ui::SRCCOPY);
}

void CHeaderCtrlCl::OnLButtonDown(unsigned, ui::Point pt) {
    if (checkShown_ && CheckBoxRect().Contains(pt)) {
        checkAll_ = !checkAll_;
        // The callback runs at once, within this press, with the new state; the notify window
        // hears of it later through the posted message. Both are optional.
        if (callback_) callback_(context_, checkAll_);
        Invalidate(true);
        // The list repaints its rows before the owner hears of it.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        if (notify_) ui::PostMessage(notify_, WM_LIST_CHECKALL, 1000, checkAll_ ? 1 : 0);
    }
    // Handled here: the toolkit would pass an unhandled press on to the list.
}

// ---- host frame ----------------------------------------------------------------

bool CUIPListctrl::Create(ui::Window* parent, const ui::Rect& rect, int id, std::uint32_t style) {
    return Window::Create("FF387EAD", style, rect, parent, id);
}

bool CUIPListctrl::OnEraseBkgnd(ui::Dc& dc) {
    // The default erasing comes first; done afterwards it would wipe out the lines.
    Default();
    const ui::Rect rc = GetClientRect();
    const int w = rc.Width();
    const int h = rc.Height();
    dc.SelectObject(ui::Pen(ui::PS_SOLID, 1, kFrameLine));
    dc.MoveTo(0, 0);
    dc.LineTo(0, h - 1);
    dc.MoveTo(0, 0);
    dc.LineTo(w - 1, 0);
    dc.MoveTo(w - 1, 0);
    dc.LineTo(w - 1, h - 1);
    dc.MoveTo(0, h - 1);
    dc.LineTo(w - 1, h - 1);
    return true;
}

// The border belongs to OnEraseBkgnd, so nothing is drawn here.
void CUIPListctrl::OnPaint() { ui::PaintDc dc(this); }

// ---- cell editor ---------------------------------------------------------------

namespace {
// Holds the one cell editor shared by the lists. The slot owns the object; the functions below
// hand out or clear what is in it.
std::unique_ptr<CInPlaceEdit>& EditorSlot() {
    static std::unique_ptr<CInPlaceEdit> slot;
    return slot;
}
}  // namespace

// Creates the object on first demand, without a window; Start adds that. The pointer is good until
// DestroyInstance, and HasInstance asks without creating anything.
CInPlaceEdit* CInPlaceEdit::GetInstance() {
    auto& slot = EditorSlot();
    if (!slot) slot.reset(new CInPlaceEdit());
    return slot.get();
}

void CInPlaceEdit::DestroyInstance() {
    auto& slot = EditorSlot();
    if (!slot) return;
    // The window goes while the object is still whole, so its handlers can run; the destructor's
    // own check then finds nothing left to do.
    if (slot->IsWindow()) slot->DestroyWindow();
    slot.reset();
}

bool CInPlaceEdit::HasInstance() { return EditorSlot() != nullptr; }

CInPlaceEdit::~CInPlaceEdit() {
    if (IsWindow()) DestroyWindow();
}

bool CInPlaceEdit::Start(std::uint32_t style, const ui::Rect& rect, ui::Window* parent, int id,
                         const std::string& text) {
    // Set before Create, because OnCreate takes its text from initialText_. If the window is
    // already open, these two members are all that changes: its place, parent and contents stay.
    initialText_ = text;
    cancelled_ = false;
    if (IsWindow()) return true;
    parent_ = parent ? parent->GetSafeHwnd() : 0;
    parentId_ = parent ? parent->GetDlgCtrlID() : 0;
    return Create(text, style, rect, parent, id);
}

int CInPlaceEdit::OnCreate() {
    ShowWindow(ui::SW_SHOW);
    SetWindowText(initialText_);
    // Selects the whole text, so that the first key typed replaces it.
    SetSel(0, -1);
    SetFocus();
    return 0;
}

void CInPlaceEdit::OnKeyDown(unsigned vk, unsigned repeat, unsigned flags) {
    // Escape and Enter end the edit the same way: moving the focus to the parent triggers
    // OnKillFocus, which reports the text. Escape merely sets cancelled_ beforehand, and that
    // order matters.
    if (vk == 0x1B) cancelled_ = true;
    if (vk == 0x1B || vk == 0x0D) {
        if (ui::Window* p = ui::FromHandle(parent_)) p->SetFocus();
        return;  // consumed
    }
    Window::OnKeyDown(vk, repeat, flags);
}

void CInPlaceEdit::OnKillFocus(ui::Hwnd next) {
    Default();
    // Any loss of focus ends the edit, so clicking elsewhere commits the text. After Escape the
    // parent still gets its notification, but with the initial text.
    const std::string text = cancelled_ ? initialText_ : GetWindowText();
    ui::SendTextMessage(parent_, WM_NOTIFY, text, ui::WParam(parentId_), LVN_ENDLABELEDIT);
    // Posted, so the window is not destroyed in the middle of its own focus handling.
    PostMessage(0x0010 /* WM_CLOSE */);
}

// Ends the window but not the object, which stays in its slot for the next Start.
void CInPlaceEdit::OnClose() { DestroyWindow(); }
