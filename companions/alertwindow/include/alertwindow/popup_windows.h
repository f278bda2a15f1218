#pragma once

#include <functional>
#include <memory>
#include <string>

#include "alertwindow/notice_record.h"
#include "commonui/ui_button.h"
#include "commonui/ui_label.h"
#include "platform/joining_thread.h"
#include "platform/ui/dialog.h"

// What a click on a notice pop-up leads to, answered by the main window.
struct PopupActions {
    std::function<void()> showMessages;                           // "查看更多新闻": (400)
    std::function<void(int kind, const std::string& id)> open;    // mark read, then open
    std::function<bool(const std::string& url)> openUrl;          // the desktop's opener
};

// A notice pop-up: picture, title, summary, above the taskbar's corner. It
// keeps its own notice, so a click opens the one it shows.
class CPopsystemdlg : public platform::ui::Dialog {
public:
    explicit CPopsystemdlg(PopupActions actions);
    ~CPopsystemdlg() override;
    // Takes the notice, starts its picture's download, arms the 60 s close for Mark "1".
    void SetNotice(const NoticeRecord& notice);
    const NoticeRecord& notice() const { return notice_; }
    const std::string& pictureFile() const { return picture_; }
    std::string TitleText() const;
    std::string TitleShown() const { return title_.GetCaption(); }
    void Open();

    static constexpr std::uintptr_t kCloseTimer = 1010;
    static constexpr std::uint32_t kPictureArrived = platform::ui::WM_USER + 44;

    platform::ui::LResult WindowProc(const platform::ui::Message& msg) override;

protected:
    bool OnInitDialog() override;
    void OnPaint() override;
    bool OnEraseBkgnd(platform::ui::Dc&) override { return true; }
    void OnShowWindow(bool show, unsigned status) override;
    void OnTimer(std::uintptr_t id) override;
    void OnClose() override { ShowWindow(platform::ui::SW_HIDE); }
    void OnLButtonDown(unsigned flags, platform::ui::Point pt) override;
    bool OnCommand(unsigned id, unsigned code, platform::ui::Hwnd control) override;
    std::optional<platform::ui::Brush> OnCtlColor(platform::ui::Dc& dc, platform::ui::Window* child, unsigned) override;

private:
    PopupActions actions_;
    CUIButton close_, more_;
    CUILabel title_, caption_, summary_;
    NoticeRecord notice_;
    std::string picture_;           // cached file, relative to the program directory
    platform::JoiningThread fetch_;  // the picture's download
};

// A status pop-up of the network (kind 0) or the payment device (kind 1).
class CPopcheckmsgdlg : public platform::ui::Dialog {
public:
    explicit CPopcheckmsgdlg(int kind);
    // Places it (when hidden) above the taskbar, sets the state and shows it top-most.
    void ShowState(int state, bool otherVisible);
    int state() const { return state_; }
    int kind() const { return kind_; }
    std::string StatusTextShown() const { return text_; }

protected:
    bool OnInitDialog() override;
    void OnPaint() override;
    bool OnEraseBkgnd(platform::ui::Dc&) override { return true; }
    void OnShowWindow(bool show, unsigned status) override;
    void OnTimer(std::uintptr_t id) override;
    void OnClose() override { ShowWindow(platform::ui::SW_HIDE); }
    bool OnCommand(unsigned id, unsigned code, platform::ui::Hwnd control) override;

private:
    int kind_;
    int state_ = 0;
    std::string text_ = "网络正常";
    CUIButton close_;
    std::uintptr_t timer_ = 0;
};
