#pragma once

#include <memory>
#include <string>

#include "commonui/ui_button.h"
#include "commonui/ui_edit.h"
#include "commonui/ui_label.h"
#include "platform/ui/dialog.h"
#include "small_dlgs.h"
#include "widgets/ui_list_ctrl.h"

// The work pages' base: a page of the payout window with the paging bar under
// its list. The page decides what a page is; the base makes the bar and turns
// its buttons on and off from the current page and the page count.
class CRemitdeskbaseDlg : public platform::ui::Dialog {
public:
    static constexpr int kLabel = 1180, kFirst = 1102, kPrev = 1103, kNext = 1104, kLast = 1105, kBox = 1179,
                         kGo = 1106, kColumns = 1107, kPreview = 1108;

    explicit CRemitdeskbaseDlg(platform::ui::Window* parent);
    ~CRemitdeskbaseDlg() override;

    virtual void CreatePagingBar(int y);
    virtual void UpdatePagingButtons(bool hasRows);

    int m_nCurrentPage = 1;
    int m_nPageCount = 0;
    CUILabel& PageLabel() { return label_; }
    CUIEdit& PageBox() { return box_; }
    CUIButton& Button(int id);
    CSelectcolumn* Chooser() { return chooser_.get(); }

protected:
    bool OnEraseBkgnd(platform::ui::Dc&) override { return true; }
    void OnOK() override {}
    void OnCancel() override {}
    bool OnCommand(unsigned id, unsigned code, platform::ui::Hwnd control) override;
    // The bar's contract for the page: empty the list, set the page, query.
    virtual void EmptyList() {}
    virtual void RunQuery() {}
    // 列表项: the page shows its chooser.
    virtual void ShowColumnChooser() {}
    // The chooser with a list's columns under 列表项, and the columns it left checked.
    void ShowChooserFor(const CUICListCtrl& list);
    void ApplyChosenColumns(CUICListCtrl& list);

private:
    CUILabel label_;
    CUIButton first_, prev_, next_, last_, go_, columns_, preview_;
    CUIEdit box_;
    std::unique_ptr<CSelectcolumn> chooser_;
};
