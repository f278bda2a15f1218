#pragma once

#include "pages.h"
#include "platform/ui/types.h"
#include "widgets/ui_list_ctrl.h"

class CRemitdeskmaindlg;

// A work page around one list of rows: white, the list kept at its place and
// its frame shown again with the page, 列表项 choosing its columns, a click on
// a row handed to the page, Enter in the page's search box (or from the host)
// searching.
class CRemitdeskListPage : public CRemitdeskPage {
public:
    static constexpr int kList = 8006;
    // Where the list's rows go (SetListRect).
    struct ListPlace {
        int x, y, width, height;
    };

    CRemitdeskListPage(CRemitdeskmaindlg* main, Kind kind, int templateId, const std::string& name,
                       ListPlace place);

    CUICListCtrl& List() { return list_; }
    // Enter searches; every key is taken.
    int OnKey(const MSG& msg) override;

    platform::ui::LResult WindowProc(const platform::ui::Message& msg) override;

protected:
    void OnPaint() override;
    void OnSize(unsigned type, int cx, int cy) override;
    void OnShowWindow(bool show, unsigned status) override;
    void OnOK() override;
    void ShowColumnChooser() override;
    // Enter: the page searches.
    virtual void OnEnter() = 0;
    // The control in which Enter searches.
    virtual platform::ui::Hwnd SearchBox() const = 0;
    // A click on the list: the cell under `pt` (item or column -1 off the cells).
    virtual void OnRowClick(int item, int column, const platform::ui::Point& pt) = 0;

    CRemitdeskmaindlg* main_;
    bool initialised_ = false;  // the list is set up
    CUICListCtrl list_;

private:
    ListPlace place_;
};
