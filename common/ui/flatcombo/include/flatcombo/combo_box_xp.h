#pragma once

#include <string>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/types.h"

class CComboBoxXP;

// One item: the key the code asks for and the text shown.
struct _ItemBoxdata {
    std::string key;
    std::string text;
};

// The edit part of a combo box with an edit field: its mouse moves keep the
// parent combo's hover on, its leave turns it off.
class CComboEditXP {
public:
    void Attach(CComboBoxXP* combo, platform::ui::Hwnd edit) {
        combo_ = combo;
        hwnd_ = edit;
    }
    platform::ui::Hwnd GetSafeHwnd() const { return hwnd_; }
    bool IsAttached() const { return combo_ != nullptr; }
    void OnMouseMove();
    void OnMouseLeave();

private:
    CComboBoxXP* combo_ = nullptr;
    platform::ui::Hwnd hwnd_ = 0;
};

// A combo box drawn flat, whose items carry a key beside their text. The
// combo never sorts: item n of the list is entry n of the item list.
class CComboBoxXP : public platform::ui::ComboBox {
public:
    CComboBoxXP() = default;

    bool Create(std::uint32_t style, const platform::ui::Rect& rect, platform::ui::Window* parent, int id);

    void AddItem(const std::string& key, const std::string& text);
    // The key of the selected entry; empty without a selection.
    std::string GetSelectedKey() const;
    // The key of entry n; -1 is the current selection. Empty past the list.
    std::string GetItemKey(int n) const;
    // Selects the first entry with exactly that key (no notification); its
    // index, or -1 with the selection left as it was.
    int SelectByKey(const std::string& key);
    void ResetContent();
    // Whether the combo's own list holds exactly this text.
    bool HasText(const std::string& text) const;

    // Heights of the resize rule: the selection field, and the window with its
    // drop-down (70 border heights, 10 item heights and the field first read).
    int GetSelectionFieldHeight() const { return fieldHeight_; }
    int GetDroppedWindowHeight() const { return droppedHeight_; }
    int GetListItemHeight() const;
    int GetVisibleItems() const { return visibleItems_; }

    bool IsHover() const { return hover_; }
    platform::ui::Hwnd TrackedWindow() const { return tracked_; }
    CComboEditXP& EditPart() { return edit_; }
    int RepaintCount() const { return repaints_; }

    // Hover tracking for a move over the combo or its edit (window w).
    void TrackHover(platform::ui::Hwnd w);
    // The mouse left window w.
    void LeaveHover(platform::ui::Hwnd w);

protected:
    void OnPaint() override;
    void OnMouseMove(unsigned flags, platform::ui::Point pt) override;
    void OnMouseLeave() override;
    void OnSize(unsigned type, int cx, int cy) override;

private:
    void SetUpTracking();
    void RepaintForHover();

    std::vector<_ItemBoxdata> items_;
    int visibleItems_ = 10;
    int fieldHeight_ = -1;
    int pendingHeight_ = -1;
    int droppedHeight_ = -1;
    int lastHeight_ = 0;
    CComboEditXP edit_;
    platform::ui::Hwnd tracked_ = 0;
    unsigned redrawFlags_ = 0;
    bool hover_ = false;
    int repaints_ = 0;
};
