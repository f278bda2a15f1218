#pragma once

#include <memory>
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

// The edit part of a combo box with an edit field, the edit window the combo
// is made with: its mouse moves keep the parent combo's hover on, its leave
// turns it off.
class CComboEditXP : public platform::ui::Edit {
public:
    explicit CComboEditXP(CComboBoxXP& combo) : combo_(combo) {}

protected:
    void OnMouseMove(unsigned flags, platform::ui::Point pt) override;
    void OnMouseLeave() override;

private:
    CComboBoxXP& combo_;
};

// A combo box drawn flat, whose items carry a key beside their text. The
// combo never sorts: item n of the list is entry n of the item list.
class CComboBoxXP : public platform::ui::ComboBox {
public:
    CComboBoxXP() = default;

    // Made by the code: the default font, hover tracking on the combo, the
    // edit part when it has one; its resizes follow the height rule below.
    bool Create(std::uint32_t style, const platform::ui::Rect& rect, platform::ui::Window* parent, int id);
    // A combo of a dialog template, as subclassing one finds it: the same set
    // up, then the combo's own height (with its list) becomes 100 pixels,
    // before the height rule is attached, so that rule does not apply to it.
    bool CreateFromTemplate(std::uint32_t style, const platform::ui::Rect& rect, platform::ui::Window* parent,
                            int id);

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

    int GetVisibleItems() const { return visibleItems_; }
    bool IsHover() const { return hover_; }
    platform::ui::Hwnd TrackedWindow() const { return tracked_; }
    int RepaintCount() const { return repaints_; }

    // Hover tracking for a move over the combo or its edit (window w).
    void TrackHover(platform::ui::Hwnd w);
    // The mouse left window w.
    void LeaveHover(platform::ui::Hwnd w);

    platform::ui::LResult WindowProc(const platform::ui::Message& msg) override;

protected:
    void OnPaint() override;
    void OnMouseMove(unsigned flags, platform::ui::Point pt) override;
    void OnMouseLeave() override;
    // The height rule of a resize: the height asked for becomes the selection
    // field's (less its frame); the combo with its list becomes as tall as 70
    // border heights, ten list items and the field's height first read.
    void OnSize(unsigned type, int cx, int cy) override;
    std::unique_ptr<platform::ui::Edit> MakeEditPart() override;

private:
    bool CreateAndSetUp(std::uint32_t style, const platform::ui::Rect& rect, platform::ui::Window* parent, int id);
    void RepaintForHover();

    std::vector<_ItemBoxdata> items_;
    int visibleItems_ = 10;
    int fieldHeight_ = -1;  // first read at the first resize
    int lastHeight_ = 0;
    bool heightRule_ = false;
    platform::ui::Hwnd tracked_ = 0;
    unsigned redrawFlags_ = 0;
    bool hover_ = false;
    int repaints_ = 0;
};
