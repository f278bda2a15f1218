#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "alertwindow/label.h"
#include "alertwindow/notice_record.h"
#include "commonui/ui_button.h"
#include "commonui/ui_edit.h"
#include "platform/ui/dialog.h"

class CalertwindowDlg;

// ---- the page rules ----

inline constexpr int kRowsPerPage = 12;
// 12 records give one page, 13 two, none 0.
int NoticePageCount(int records);
// "第%d页 共%d页|共%d条 每页12条"
std::string NoticePageLabel(int page, int pages, int records);
// The list indexes a page shows, from the list's end: page 1 the last twelve,
// last first.
std::vector<int> NoticePageIndexes(int records, int page);
// A page below 1 or above the page count last computed is not shown, except page 1.
bool NoticePageShown(int page, int lastPageCount);
// The row's title: the kind's prefix and the title, trimmed of blanks, then
// its first 60 bytes (between characters); empty for an empty title.
std::string NoticeRowTitle(const NoticeRecord& record);

// ---- the pager ----

// WM_UINAV_COMMAND to the pager's window: wParam 1 first, 2 previous, 3 next,
// 4 last page, 5 the page typed in the edit.
inline constexpr std::uint32_t WM_UINAV_COMMAND = 34333;

// A row of skinned buttons with a page-number edit and a go button.
class CUINavigator : public platform::ui::Window {
public:
    static constexpr int kPageLabelId = 322542, kFirstId = 35866, kPreviousId = 35867, kNextId = 35868,
                         kLastId = 35869, kEditId = 453334, kGoId = 35870;

    CUINavigator();
    ~CUINavigator() override;
    bool Create(platform::ui::Window* parent, const platform::ui::Rect& rect, int id);
    void SetNotifyWindow(platform::ui::Window* w) { notify_ = w; }
    void SetGoBitmaps(int normal, int hover, int pressed, int disabled);
    CUIButton* AddButton(const std::string& text, int width, int id, bool visible);
    void AddEdit();
    void Build();
    std::string GetEditText() const;
    void SetPageText(const std::string& text);
    int TotalWidth() const { return totalWidth_; }
    CUIEdit& edit() { return edit_; }
    CUIButton& goButton() { return go_; }
    const std::vector<std::pair<int, std::unique_ptr<CUIButton>>>& items() const { return items_; }

protected:
    void OnPaint() override;
    bool OnCommand(unsigned id, unsigned code, platform::ui::Hwnd control) override;

private:
    int ItemsWidth() const;
    platform::ui::ColorRef colors_[4];
    int goBitmaps_[4] = {0, 0, 0, 0};
    CUIEdit edit_;
    CUIButton go_;
    int totalWidth_ = 0;
    platform::ui::Window* notify_ = nullptr;
    std::vector<std::pair<int, std::unique_ptr<CUIButton>>> items_;
};

// ---- the list page ----

// One tab of the message window: twelve rows of a notice list and the pager.
class CTelmsgtabledlg : public platform::ui::Dialog {
public:
    static constexpr int kPagerId = 343890;
    // Title and date label ids of rows 1 to 12.
    static int TitleId(int row) { return row == 12 ? 1022 : 1009 + row; }
    static int DateId(int row) { return row == 1 ? 1021 : row == 12 ? 1033 : 1021 + row; }

    CTelmsgtabledlg(CalertwindowDlg& app, platform::ui::Window* parent);
    void SetKind(int kind) { kind_ = kind; }
    int kind() const { return kind_; }
    void ShowPage(int kind, int page);
    void ShowRow(const NoticeRecord& record, CLabel& title, CLabel& date);
    void ClearRows();
    // As the page does when it is shown: page 1 afresh.
    void Refresh();

    int currentPage() const { return page_; }
    int pageCount() const { return pages_; }
    CLabel& Title(int row) { return titles_[std::size_t(row - 1)]; }
    CLabel& Date(int row) { return dates_[std::size_t(row - 1)]; }
    CUINavigator& pager() { return pager_; }

    platform::ui::LResult WindowProc(const platform::ui::Message& msg) override;

protected:
    bool OnInitDialog() override;
    void OnPaint() override;
    void OnSize(unsigned type, int cx, int cy) override;
    void OnShowWindow(bool show, unsigned status) override;
    bool OnCommand(unsigned id, unsigned code, platform::ui::Hwnd control) override;
    void OnOK() override {}
    void OnCancel() override {}

private:
    void OnPagerCommand(int command);
    void OnRowClick(CLabel& title);
    CalertwindowDlg& app_;
    int kind_ = 0;
    int page_ = 1;
    int pages_ = 1;
    bool created_ = false;
    CUINavigator pager_;
    std::array<CLabel, kRowsPerPage> titles_, dates_;
};
