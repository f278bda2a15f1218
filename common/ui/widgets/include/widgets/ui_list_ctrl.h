#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/image.h"
#include "platform/ui/types.h"
#include "platform/ui/window.h"

class CUICListCtrl;

// Column kinds of the paged list.
enum ListColumnKind { kListText = 0, kListButtons = 1, kListCheck = 2, kListRadio = 3 };

struct ListColumnRecord {
    std::string key;
    std::string title;
    int kind = kListText;
    bool visible = true;
    int width = 0;
};

struct ListCell {
    std::string key;
    std::string value;
};

struct ListRowRecord {
    std::vector<ListCell> cells;
    bool ticked = false;
    bool checkable = false;
    int tag = 0;  // -1: the placeholder row
};

struct DisplayMapEntry {
    std::string key;
    std::string value;
    std::string text;
};

// The rectangle parts the list answers for a cell.
constexpr int LVIR_BOUNDS = 0;
constexpr int LVIR_LABEL = 2;

// The list's header: flat painted titles, a fixed height and a check-all box
// over the first column.
class CHeaderCtrlCl : public platform::ui::Window {
public:
    using CheckAllCallback = std::function<void(void* context, bool ticked)>;

    bool Create(CUICListCtrl* list, int height);
    // The control's own layout at a width: the header's rectangle; tells the list.
    platform::ui::Rect Layout(int width);

    void AddTitle(const std::string& title, char alignment);
    int GetItemCount() const;
    // Item rectangle in header coordinates; false past the last item.
    bool GetItemRect(int item, platform::ui::Rect& rc) const;
    // The title as the control answers it: cut at 28 characters.
    std::string GetItemText(int item) const;

    void SetHeight(int height) { height_ = height; }
    int GetHeight() const { return height_; }
    void SetCheckAll(bool ticked) { checkAll_ = ticked; Invalidate(true); }
    bool GetCheckAll() const { return checkAll_; }
    void ShowCheckBox(bool shown) { checkShown_ = shown; Invalidate(true); }
    bool IsCheckBoxShown() const { return checkShown_; }
    void SetNotifyWnd(platform::ui::Hwnd wnd) { notify_ = wnd; }
    void SetListWnd(platform::ui::Hwnd wnd) { listWnd_ = wnd; }
    void SetCheckAllCallback(CheckAllCallback cb, void* context) { callback_ = std::move(cb); context_ = context; }
    // The check-all box of the header's client area.
    platform::ui::Rect CheckBoxRect() const;

    const std::vector<std::string>& Titles() const { return titles_; }
    const std::string& Alignments() const { return align_; }

protected:
    void OnPaint() override;
    bool OnEraseBkgnd(platform::ui::Dc&) override { return true; }
    void OnLButtonDown(unsigned flags, platform::ui::Point pt) override;

private:
    CUICListCtrl* list_ = nullptr;
    std::vector<std::string> titles_;
    std::string align_;
    int gradient_[3] = {171, 199, 235};
    int gradientStep_ = 8;
    int height_ = 30;
    int titleFontHeight_ = 15;
    int titleFontWidth_ = 0;
    bool checkAll_ = false;
    platform::ui::Hwnd listWnd_ = 0;
    bool checkShown_ = false;
    platform::ui::Hwnd notify_ = 0;
    platform::ui::ColorRef titleColor_ = platform::ui::Rgb(0, 0, 0);
    platform::ui::ColorRef lineColor_ = platform::ui::Rgb(72, 198, 238);
    CheckAllCallback callback_;
    void* context_ = nullptr;
};

// The one-pixel framed window the list sits in.
class CUIPListctrl : public platform::ui::Window {
public:
    bool Create(platform::ui::Window* parent, const platform::ui::Rect& rect, int id, std::uint32_t style);
    int m_nHeight = 0;

protected:
    bool OnEraseBkgnd(platform::ui::Dc& dc) override;
    void OnPaint() override;
};

// The read-only cell editor a double-click lays over a text cell; one per module.
class CInPlaceEdit : public platform::ui::Edit {
public:
    static CInPlaceEdit* GetInstance();
    static void DestroyInstance();
    static bool HasInstance();

    bool Start(std::uint32_t style, const platform::ui::Rect& rect, platform::ui::Window* parent, int id,
               const std::string& text);
    int GetItem() const { return item_; }
    int GetSubItem() const { return subItem_; }
    void SetCell(int item, int subItem) { item_ = item; subItem_ = subItem; }
    ~CInPlaceEdit() override;

protected:
    int OnCreate() override;
    void OnKeyDown(unsigned vk, unsigned repeat, unsigned flags) override;
    void OnKillFocus(platform::ui::Hwnd next) override;
    void OnClose() override;

private:
    CInPlaceEdit() = default;
    int item_ = -1;
    int subItem_ = -1;
    std::string validChars_;
    std::string initialText_;
    bool cancelled_ = false;
    platform::ui::Hwnd parent_ = 0;
    int parentId_ = 0;
};

// The list's vertical scroll bar: a track with a thumb; a click above or below
// the thumb pages, dragging the thumb scrolls.
class CListScrollBar : public platform::ui::Window {
public:
    explicit CListScrollBar(CUICListCtrl* list) : list_(list) {}
    static constexpr int kWidth = 16;
    platform::ui::Rect ThumbRect() const;

protected:
    void OnPaint() override;
    bool OnEraseBkgnd(platform::ui::Dc&) override { return true; }
    void OnLButtonDown(unsigned flags, platform::ui::Point pt) override;
    void OnMouseMove(unsigned flags, platform::ui::Point pt) override;
    void OnLButtonUp(unsigned flags, platform::ui::Point pt) override;

private:
    CUICListCtrl* list_;
    int dragFrom_ = -1;  // y of the press on the thumb; -1 none
    int dragTop_ = 0;
};

// The owner-drawn report list of the plug-ins: columns addressed by key, rows
// built cell by cell and committed, a display map from codes to texts, check,
// radio and button cells, and a placeholder row while the list is empty.
class CUICListCtrl : public platform::ui::Window {
public:
    CUICListCtrl();
    ~CUICListCtrl() override;

    // Creates the host frame at `rect` in `parent`, the list inside it and the header.
    bool Create(platform::ui::Window* parent, const platform::ui::Rect& rect, int id);

    // ---- set-up ----
    void SetHeaderHeight(int height);
    void SetRowHeight(int height);
    void SetColors(int normalBitmap, int secondBitmap, int conditionBitmap);
    void SetRowCondition(const std::string& key, const std::string& value, int number);
    void AddColumn(const std::string& key, const std::string& title, int width, int kind, bool visible,
                   bool withRowNumber);
    void SetRedrawOnInsert(bool redraw) { redrawOnInsert_ = redraw; }
    void ApplyColumns();
    void EnableCheckColumn(bool enable, int mode);
    // Pictures for the tick column's unticked and ticked cells in place of the drawn box or dot.
    void SetTickImages(int untickedBitmap, int tickedBitmap);
    void SetNotifyWnd(platform::ui::Hwnd wnd) { header_.SetNotifyWnd(wnd); }
    void EnableCellEdit(bool enable) { cellEdit_ = enable; }
    void SetListRect(int x, int y, int width, int height);
    void AddValueText(const std::string& key, const std::string& value, const std::string& text);
    // Cells of the column at that position drawn with a DrawText format (and underlined).
    void SetColumnFormat(int column, unsigned format, bool underline = false);
    void SetColumnTextColor(int column, platform::ui::ColorRef color);
    // The OPBUTTON buttons' images: normal, hover, disabled.
    void LoadOpButtonImages(int normal, int hover, int disabled) { SetColors(normal, hover, disabled); }

    // ---- rows ----
    void SetPendingValue(const std::string& key, const std::string& value);
    void AddRow(int tag, bool checkable);
    // Rows added at once, each of its cells (a key once per row) as AddRow takes
    // the pending ones, moved in; a redraw, when on, once for them all.
    void AddRows(std::vector<std::vector<ListCell>> rows, int tag, bool checkable);
    bool DeleteAllRows();
    int DeleteRow(int n);
    int GetRowCount() const;
    std::string GetItemValue(int row, const std::string& key) const;
    bool SetItemValue(int row, const std::string& key, const std::string& value, const std::string& text = {});
    // Replaces the stored value of a cell; the text shown stays.
    void SetStoredValue(int row, const std::string& key, const std::string& value);
    // The row's first OPBUTTON button is drawn disabled from now on. These
    // records are the caller's to empty, with the rows (ClearRowButtons).
    void DisableRowButton(int row);
    bool IsRowButtonDisabled(int row) const;
    void ClearRowButtons() { disabledButtons_.clear(); }
    bool GetCheck(int row) const;
    void SetCheck(int row, bool ticked);
    void SetAllChecks(bool ticked);
    void SetVisibleColumns(const std::vector<std::string>& keys);
    int HitTestButton(int row, int column, int x, int y);
    std::string GetPageText() const;

    // ---- queries of the drawing and the clicks ----
    int GetColumnKind(int position) const;
    int GetVisibleColumnKind(int n) const;
    std::string GetVisibleColumnKey(int n) const;
    std::string GetVisibleCellText(int row, int n) const;
    bool IsRowCheckable(int n) const;
    int GetRowTag(int n) const;
    bool GetCellRect(int item, int column, int code, platform::ui::Rect& rc) const;
    std::pair<int, int> HitTestCell(platform::ui::Point pt) const;

    // What the list view shows: its columns and item texts.
    int GetListColumnCount() const { return int(listColumns_.size()); }
    int GetItemCount() const { return int(items_.size()); }
    std::string GetItemText(int item, int column) const;
    int GetListColumnWidth(int column) const;
    std::string GetListColumnTitle(int column) const;
    int GetSelectedItem() const { return selected_; }
    // The point of the last click and the last end-of-edit text the editor reported.
    platform::ui::Point GetLastClickPoint() const { return lastClick_; }
    const std::string& GetLastEditText() const { return lastEditText_; }
    void SetTopIndex(int top);
    int GetTopIndex() const { return topIndex_; }
    // Rows that fit under the header.
    int GetVisibleRowCount() const;
    int GetRowHeight() const { return rowHeight_; }

    CHeaderCtrlCl& Header() { return header_; }
    CUIPListctrl& Frame() { return frame_; }
    const std::vector<ListColumnRecord>& Columns() const { return columns_; }
    const std::vector<ListRowRecord>& ShownRows() const { return shownRows_; }
    const std::vector<ListRowRecord>& AllRows() const { return fullRows_; }
    const std::vector<ListCell>& PendingCells() const { return pending_; }

    // Called by the header's check-all box.
    static void OnHeaderCheckAll(void* context, bool ticked);

    static constexpr int kEditorId = 21189;
    platform::ui::LResult WindowProc(const platform::ui::Message& msg) override;

protected:
    void OnPaint() override;
    bool OnEraseBkgnd(platform::ui::Dc&) override { return true; }
    void OnSize(unsigned type, int cx, int cy) override;
    void OnShowWindow(bool show, unsigned status) override;
    void OnLButtonDown(unsigned flags, platform::ui::Point pt) override;
    void OnLButtonDblClk(unsigned flags, platform::ui::Point pt) override;
    void OnKeyDown(unsigned vk, unsigned repeat, unsigned flags) override;

private:
    void UpdateScrollBar();
    struct ListColumn {
        std::string title;
        int align = 0;
        int width = 0;
    };
    void InsertHeaderColumn(int position, const std::string& title, int alignment, int width);
    void InsertRowItems(const std::vector<ListCell>& cells);
    // `take`: the cells move into the row (the columns' keys are distinct).
    void addRow(std::vector<ListCell>& cells, int tag, bool checkable, bool take);
    bool columnKeysDistinct() const;
    // `wholeGrid`: the columns' lines down the whole view and the empty grid
    // below the row, which a row drawn after this one draws again anyway.
    void DrawItem(platform::ui::Dc& dc, int item, unsigned state, bool wholeGrid);
    void DrawButtonCell(platform::ui::Dc& dc, const platform::ui::Rect& cell, int state, const std::string& text,
                        bool firstDisabled = false);
    void DrawCheckBox(platform::ui::Dc& dc, const platform::ui::Rect& cell, int row);
    void DrawRadioButton(platform::ui::Dc& dc, const platform::ui::Rect& cell, int row);
    bool DrawTickImage(platform::ui::Dc& dc, const platform::ui::Rect& cell, int row);
    void ClickCheckCell(int item, int column, platform::ui::Point pt);
    int RowTop(int item) const;
    int HeaderHeight() const;

    std::string conditionKey_, conditionValue_;
    int conditionNumber_ = 0;
    CInPlaceEdit* editor_ = nullptr;
    CUIPListctrl frame_;
    std::vector<DisplayMapEntry> displayMap_;
    CHeaderCtrlCl header_;
    int headerHeight_ = 30;
    int rowHeight_ = 30;
    // Colour overrides: consulted when a cell is drawn; nothing fills them yet.
    std::map<int, platform::ui::ColorRef> columnBack_, columnText_;
    std::map<std::pair<int, int>, platform::ui::ColorRef> cellBack_, cellText_;
    std::map<int, std::pair<unsigned, bool>> columnFormat_;
    platform::ui::ColorRef gridColor_ = platform::ui::Rgb(72, 198, 238);
    platform::ui::ColorRef textColor_ = platform::ui::Rgb(0, 0, 0);
    platform::ui::LogFont cellFont_;
    bool bitmapsLoaded_ = false;
    platform::ui::Image bitmaps_[3];
    platform::ui::Image tickImages_[2];  // unticked, ticked
    std::vector<ListColumnRecord> columns_;
    std::vector<ListCell> pending_;
    std::vector<ListRowRecord> shownRows_;
    std::vector<ListRowRecord> fullRows_;
    int rowLimit_ = 0;
    int currentPage_ = 1;
    bool redrawOnInsert_ = true;
    bool cellEdit_ = false;

    std::vector<ListColumn> listColumns_;
    std::vector<std::vector<std::string>> items_;
    int selected_ = -1;
    int topIndex_ = 0;
    platform::ui::Point lastClick_;
    std::string lastEditText_;
    std::unique_ptr<CListScrollBar> scroll_;
    std::vector<int> disabledButtons_;  // rows whose first button is disabled
};

// The button captions of a button cell: "编辑/汇款/删除" gives three, an empty part
// between two "/" a button without caption, a trailing "/" none.
std::vector<std::string> SplitButtonText(const std::string& text);
