#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/window.h"

namespace platform::ui {

class Dc;

// Button styles (low 4 bits) and owner-draw state flags.
constexpr std::uint32_t BS_PUSHBUTTON = 0x0;
constexpr std::uint32_t BS_DEFPUSHBUTTON = 0x1;
constexpr std::uint32_t BS_AUTOCHECKBOX = 0x3;
constexpr std::uint32_t BS_AUTORADIOBUTTON = 0x9;
constexpr unsigned ODS_SELECTED = 0x0001;
constexpr unsigned ODS_DISABLED = 0x0004;
constexpr unsigned ODS_CHECKED = 0x0008;
constexpr unsigned ODS_FOCUS = 0x0010;
constexpr int BST_UNCHECKED = 0;
constexpr int BST_CHECKED = 1;

// What an owner-drawn control is to draw.
struct DrawItemStruct {
    int ctlId = 0;
    unsigned itemState = 0;  // ODS_*
    Hwnd hwndItem = 0;
    Dc* dc = nullptr;
    Rect rcItem;
};

// A push button, check box or radio button. With BS_OWNERDRAW it paints
// nothing itself and calls DrawItem at every paint. A click sends WM_COMMAND
// (BN_CLICKED) to the parent.
class PLATFORM_API Button : public Window {
public:
    Button();
    int GetCheck() const;
    void SetCheck(int state);
    // Whether the button is held down by the mouse or the keyboard now.
    bool IsPushed() const;

protected:
    virtual void DrawItem(const DrawItemStruct& /*item*/) {}
    void OnPaint() override;
};

// Static text; with SS_NOTIFY a click sends WM_COMMAND (STN_CLICKED).
class PLATFORM_API Static : public Window {
public:
    Static();
};

// A single-line edit. SetLimitText caps the length in bytes of GBK text; the
// validator judges every change, typed or pasted, by the text it would give.
class PLATFORM_API Edit : public Window {
public:
    Edit();
    void SetLimitText(int maxBytes);
    int GetLimitText() const;
    void SetReadOnly(bool readOnly);
    bool IsReadOnly() const;
    void SetSel(int start, int end);
    void ReplaceSel(const std::string& text);
    using Validator = std::function<bool(const std::string& proposed)>;
    void SetValidator(Validator validator);
    // The character shown for each typed one (EM_SETPASSWORDCHAR): 0 shows the
    // text as typed, any other character masks it (the toolkit draws its own mark).
    void SetPasswordChar(char ch);
    char GetPasswordChar() const;
    // Where the text is drawn inside the client area (EM_SETRECT).
    void SetTextRect(const Rect& r);
    Rect GetTextRect() const;
    // The font of the text (WM_SETFONT).
    void SetFont(const LogFont& font);
};

// A drop-down list (CBS_DROPDOWNLIST) or an editable combo (CBS_DROPDOWN).
// An editable combo is two windows, as on the system: the combo and, inside
// it, its edit field (control id kComboEditId, a window of its own with its
// own handle and messages). The keyboard focus stays with the combo, which
// hands the keys to its edit; while its list is dropped down, typing still
// goes to the edit (arrows, Enter and Escape to the list).
constexpr std::uint32_t CBS_DROPDOWN = 0x0002;
constexpr int kComboEditId = 1001;
constexpr unsigned CBN_EDITCHANGE = 5;
// Further notices of an editable combo to its parent: the typed text about to
// be shown (before the combo's own EN_CHANGE), the list dropped down and
// closed, and how a drop-down ended (an item chosen, or closed without one).
constexpr unsigned CBN_EDITUPDATE = 6;
constexpr unsigned CBN_DROPDOWN = 7;
constexpr unsigned CBN_CLOSEUP = 8;
constexpr unsigned CBN_SELENDOK = 9;
constexpr unsigned CBN_SELENDCANCEL = 10;
constexpr std::uint32_t CBS_DROPDOWNLIST = 0x0003;
constexpr int CB_ERR = -1;
class PLATFORM_API ComboBox : public Window {
public:
    ComboBox();
    ~ComboBox() override;
    int AddString(const std::string& text);
    int InsertString(int index, const std::string& text);
    int DeleteString(int index);
    void ResetContent();
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int index);
    std::string GetLBText(int index) const;
    void SetItemData(int index, std::uintptr_t data);
    std::uintptr_t GetItemData(int index) const;
    // Whether the list is dropped down now (CB_GETDROPPEDSTATE), and dropping
    // it down or closing it (CB_SHOWDROPDOWN).
    bool GetDroppedState() const;
    void ShowDropDown(bool show);

    // The edit field of an editable combo (null for a drop-down list): what
    // the user types reaches the combo itself as WM_COMMAND EN_CHANGE from
    // kComboEditId, and its parent as CBN_EDITCHANGE unless the combo handles
    // it. The selection is in GBK bytes (CB_GETEDITSEL / CB_SETEDITSEL); -1
    // selects to the end.
    Edit* GetEditPart() const { return edit_.get(); }
    void GetEditSel(int& start, int& end) const;
    void SetEditSel(int start, int end);
    // CB_FINDSTRING: the first item after `after` (-1: from the first) whose
    // text begins with `prefix`, letters of either case alike, wrapping
    // round; CB_ERR when none.
    int FindString(int after, const std::string& prefix) const;
    // The drop-down list's least width in pixels (CB_SETDROPPEDWIDTH).
    void SetDroppedWidth(int width);
    int GetDroppedWidth() const;
    // The edit field's selected text removed (WM_CLEAR to the edit).
    void ClearEditSel();
    // The font of the edit field and the list (WM_SETFONT).
    void SetFont(const LogFont& font);

    // CB_GETITEMHEIGHT / CB_SETITEMHEIGHT: index -1 is the selection field
    // (the combo's height less its 6-pixel frame: setting it sets the
    // combo's height, top and width kept), 0 and up the list's items.
    int GetItemHeight(int index) const;
    int SetItemHeight(int index, int height);
    // The combo with its list dropped down (CB_GETDROPPEDCONTROLRECT), in
    // screen coordinates. The system takes this height from the height the
    // combo is created or moved with; here that height is the field's, as the
    // toolkit draws it, and the dropped height is set apart (0: ten items
    // below the field). The dropped list is never taller than it allows.
    Rect GetDroppedControlRect() const;
    void SetDroppedHeight(int height);

protected:
    bool OnCommand(unsigned id, unsigned code, Hwnd control) override;
    // The window class of the edit field, made with the combo (a derived
    // combo gives its own to take the edit's messages, as subclassing does).
    virtual std::unique_ptr<Edit> MakeEditPart();

private:
    friend struct WindowAccess;
    std::unique_ptr<Edit> edit_;
};

class PLATFORM_API ProgressBar : public Window {
public:
    ProgressBar();
    void SetRange32(int lower, int upper);
    void GetRange(int& lower, int& upper) const;
    int SetPos(int pos);
    int GetPos() const;
};

}  // namespace platform::ui
