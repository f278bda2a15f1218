#pragma once

#include "commonui/ui_button.h"
#include "commonui/ui_edit.h"
#include "commonui/ui_label.h"
#include "paging_bar.h"
#include "platform/ui/dialog.h"

// The base of the work pages: the paging bar and its page numbers. A page
// erases no background of its own.
class CFundsweepbasedlg : public platform::ui::Dialog {
public:
    enum : int {
        kLabel = CPagingBar::kLabel,
        kFirst = 8118,
        kPrev = CPagingBar::kPrev,
        kNext = CPagingBar::kNext,
        kLast = CPagingBar::kLast,
        kBox = CPagingBar::kBox,
        kGo = CPagingBar::kGo
    };

    CFundsweepbasedlg(platform::ui::Window* parent, const char* name);
    ~CFundsweepbasedlg() override;

    virtual void CreatePager(int y);
    virtual void UpdatePager(bool enable);

    int m_nCurPage = 0;
    int m_nPageCount = 0;
    int m_nPageSize = 0;

    CUIButton& PagerButton(int id);
    CUILabel& PageLabel() { return bar_.label; }
    CUIEdit& PageBox() { return bar_.box; }

protected:
    bool OnEraseBkgnd(platform::ui::Dc&) override { return true; }
    void OnOK() override {}
    void OnCancel() override {}
    // The bar's buttons: the page asked for is made current and queried.
    bool OnCommand(unsigned id, unsigned code, platform::ui::Hwnd control) override;
    void ShowPageLabel(const std::string& text) { bar_.ShowLabel(text); }
    // Empties the list and shows the current page.
    virtual void QueryPage() {}

    CPagingBar bar_;
};
