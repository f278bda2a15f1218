#pragma once

#include "commonui/ui_button.h"
#include "commonui/ui_edit.h"
#include "commonui/ui_label.h"
#include "platform/ui/dialog.h"

// The base of the work pages: the paging bar and its page numbers. A page
// erases no background of its own.
class CFundsweepbasedlg : public platform::ui::Dialog {
public:
    enum : int { kLabel = 1180, kFirst = 8118, kPrev = 1103, kNext = 1104, kLast = 1105, kBox = 1179, kGo = 1106 };

    CFundsweepbasedlg(platform::ui::Window* parent, const char* name);
    ~CFundsweepbasedlg() override;

    virtual void CreatePager(int y);
    virtual void UpdatePager(bool enable);

    int m_nCurPage = 0;
    int m_nPageCount = 0;
    int m_nPageSize = 0;

    CUIButton& PagerButton(int id);
    CUILabel& PageLabel() { return label_; }
    CUIEdit& PageBox() { return box_; }

protected:
    bool OnEraseBkgnd(platform::ui::Dc&) override { return true; }
    void OnOK() override {}
    void OnCancel() override {}
    // The bar's buttons: the page asked for is emptied, made current and queried.
    bool OnCommand(unsigned id, unsigned code, platform::ui::Hwnd control) override;
    virtual void EmptyList() {}
    virtual void QueryPage() {}

    CUILabel label_;
    CUIButton first_, prev_, next_, last_, go_;
    CUIEdit box_;
};
