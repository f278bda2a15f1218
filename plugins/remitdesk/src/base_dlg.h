#pragma once

#include <memory>
#include <string>

#include "commonui/ui_button.h"
#include "commonui/ui_edit.h"
#include "commonui/ui_label.h"
#include "paging_bar.h"
#include "platform/ui/dialog.h"
#include "small_dlgs.h"
#include "widgets/ui_list_ctrl.h"

// The work pages' base: a page of the payout window with the paging bar under
// its list. The page decides what a page is; the base makes the bar and turns
// its buttons on and off from the current page and the page count.
class CRemitdeskbaseDlg : public platform::ui::Dialog {
public:
    static constexpr int kLabel = CPagingBar::kLabel, kFirst = 1102, kPrev = CPagingBar::kPrev,
                         kNext = CPagingBar::kNext, kLast = CPagingBar::kLast, kBox = CPagingBar::kBox,
                         kGo = CPagingBar::kGo, kColumns = 1107, kPreview = 1108;

    explicit CRemitdeskbaseDlg(platform::ui::Window* parent);
    ~CRemitdeskbaseDlg() override;

    virtual void CreatePagingBar(int y);
    virtual void UpdatePagingButtons(bool hasRows);

    int m_nCurrentPage = 1;
    int m_nPageCount = 0;
    CUILabel& PageLabel() { return bar_.label; }
    CUIEdit& PageBox() { return bar_.box; }
    CUIButton& Button(int id);
    CSelectcolumn* Chooser() { return chooser_.get(); }

protected:
    bool OnEraseBkgnd(platform::ui::Dc& dc) override { return eraseWhite_ ? Dialog::OnEraseBkgnd(dc) : true; }
    // For a page whose paint would start by filling it white: the erase fills
    // it, so the layer knows the page hides what lies beneath and paints none
    // of that.
    void EraseWhite() {
        SetBackgroundColor(platform::ui::Rgb(255, 255, 255));
        eraseWhite_ = true;
    }
    void OnOK() override {}
    void OnCancel() override {}
    bool OnCommand(unsigned id, unsigned code, platform::ui::Hwnd control) override;
    // The bar's contract for the page: empty the list, set the page, query.
    virtual void EmptyList() {}
    virtual void RunQuery() {}
    // A page's answer: its page count and the label's text.
    void ShowPageCount(int count, const std::string& label) {
        m_nPageCount = count;
        bar_.ShowLabel(label);
    }
    // 列表项: the page shows its chooser.
    virtual void ShowColumnChooser() {}
    // The chooser with a list's columns under 列表项, and the columns it left checked.
    void ShowChooserFor(const CUICListCtrl& list);
    void ApplyChosenColumns(CUICListCtrl& list);

private:
    CPagingBar bar_;
    CUIButton columns_, preview_;
    std::unique_ptr<CSelectcolumn> chooser_;
    bool eraseWhite_ = false;
};
