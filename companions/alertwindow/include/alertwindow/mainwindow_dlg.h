#pragma once

#include <array>
#include <memory>
#include <string>

#include "alertwindow/notice_pages.h"
#include "commonui/ui_button.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "widgets/tab_page.h"

class CalertwindowDlg;

// The message window "系统消息": the return button, the operator line and a
// tab strip with the three notice lists (system, news, order documents).
class CMainwindowdlg : public platform::ui::Dialog {
public:
    static constexpr int kReturnId = 14003, kOperatorId = 14002;
    static constexpr int kIcon = 164;

    explicit CMainwindowdlg(CalertwindowDlg& app);
    ~CMainwindowdlg() override;

    void SetOperatorRole(const std::string& role) { role_ = role; }
    // The first call makes the pages and sizes the window 800 x 610 at
    // (left, top); every call restores it, brings it to the front and
    // refreshes the tab captions.
    void ShowAt(int left, int top);
    void CreatePages();
    // Hides the window and tells the host (200, 0).
    void OnReturn();
    void SetTabCaption(int tab, const std::string& caption);

    bool pagesCreated() const { return pagesCreated_; }
    CTelmsgtabledlg& Page(int tab) { return *pages_[std::size_t(tab)]; }
    CUITabpage& tabs() { return tabs_; }
    std::string OperatorLine() const { return operator_.GetWindowText(); }

    platform::ui::LResult WindowProc(const platform::ui::Message& msg) override;

protected:
    bool OnInitDialog() override;
    void OnPaint() override;
    bool OnEraseBkgnd(platform::ui::Dc&) override { return true; }
    void OnSize(unsigned type, int cx, int cy) override;
    void OnShowWindow(bool show, unsigned status) override;
    bool OnCommand(unsigned id, unsigned code, platform::ui::Hwnd control) override;
    void OnOK() override {}
    void OnCancel() override { OnReturn(); }
    void OnClose() override { OnReturn(); }

private:
    bool PreTranslate(const platform::ui::Message& msg);
    CalertwindowDlg& app_;
    std::string role_;
    bool pagesCreated_ = false;
    CUIButton return_;
    platform::ui::Static operator_;
    CUITabpage tabs_;
    std::array<std::unique_ptr<CTelmsgtabledlg>, 3> pages_;
};

// The first pixel column of a bitmap resource repeated across [0, width) at
// the top: the windows' title band.
void PaintTitleBand(platform::ui::Dc& dc, int bitmapId, int width);
