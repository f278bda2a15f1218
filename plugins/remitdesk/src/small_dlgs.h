#pragma once

#include <memory>
#include <string>
#include <vector>

#include "commonui/ui_button.h"
#include "commonui/ui_label.h"
#include "commonui/ui_picture.h"
#include "platform/ui/dialog.h"
#include "widgets/ui_list_ctrl.h"
#include "widgets/ui_progress.h"

namespace platform::ui {
class Dc;
}

// The band that fades to white under the payout pages' headings.
void FillVerticalGradient(platform::ui::Dc& dc, int left, int top, int right, int red, int green, int blue,
                          int height);

// White, with the pale band across the bottom 45 pixels of the small dialogs.
void PaintBand(platform::ui::Window* w);

// An information box that closes itself after 30 seconds.
class CShowmessage : public platform::ui::Dialog {
public:
    explicit CShowmessage(platform::ui::Window* parent);
    ~CShowmessage() override;
    int SecondsLeft() const { return seconds_; }
    std::string CountdownText() const;
    static constexpr int kTimer = 1010;

protected:
    bool OnInitDialog() override;
    void OnShowWindow(bool show, unsigned status) override;
    void OnTimer(std::uintptr_t id) override;
    void OnPaint() override;
    bool OnCommand(unsigned id, unsigned code, platform::ui::Hwnd control) override;

private:
    CUILabel title_, countdown_;
    CUIButton ok_;
    int seconds_ = 30;
};

// The column chooser of the paging bar's 列表项: a box per offered column of
// the page's list; OK posts WM_REMIT_COLUMNS to its owner page and hides.
class CSelectcolumn : public platform::ui::Dialog {
public:
    explicit CSelectcolumn(platform::ui::Window* owner);
    ~CSelectcolumn() override;
    // Fills the boxes once from the list's columns; the height the chooser needs.
    int BuildColumns(const std::vector<ListColumnRecord>& columns);
    void Place(const platform::ui::Rect& rect);
    int GetCheckedKeys(std::vector<std::string>& keys) const;
    const std::vector<ListColumnRecord>& Offered() const { return offered_; }
    CUILabel* Box(std::size_t i) { return i < boxes_.size() ? boxes_[i].get() : nullptr; }
    CUIButton& OkButton() { return ok_; }
    static constexpr std::size_t kMaxBoxes = 50;

protected:
    bool OnInitDialog() override;
    void OnPaint() override;
    bool OnCommand(unsigned id, unsigned code, platform::ui::Hwnd control) override;
    void OnKillFocus(platform::ui::Hwnd next) override;
    void OnCancel() override { ShowWindow(platform::ui::SW_HIDE); }

private:
    platform::ui::Window* owner_;
    std::vector<std::unique_ptr<CUILabel>> boxes_;
    std::vector<ListColumnRecord> offered_;
    CUIButton ok_;
};

// The progress of a download or import; the worker that fills it closes it
// with WM_CLOSE. A press anywhere in it moves it.
class CProgressdlg : public platform::ui::Dialog {
public:
    explicit CProgressdlg(platform::ui::Window* parent);
    ~CProgressdlg() override;
    // Any thread: the values go to the dialog by message.
    void SetRange(int n);
    void SetPos(int n);
    void SetText(const std::string& text);
    int RunModal();
    CUIProgress& Bar() { return bar_; }
    std::string Text() const { return text_.GetCaption(); }

    platform::ui::LResult WindowProc(const platform::ui::Message& msg) override;

protected:
    bool OnInitDialog() override;
    void OnLButtonDown(unsigned flags, platform::ui::Point pt) override;

private:
    CUIProgress bar_;
    CUILabel text_;
};

// The hint that offers to download fresher bank or city data.
class CMessagedlg : public platform::ui::Dialog {
public:
    CMessagedlg(const std::string& subject, platform::ui::Window* parent);
    ~CMessagedlg() override;
    std::string HintText() const;

protected:
    bool OnInitDialog() override;
    void OnPaint() override;
    bool OnCommand(unsigned id, unsigned code, platform::ui::Hwnd control) override;

private:
    std::string subject_;
    CUILabel hint_, wait_;
    CUIPicture picture_;
    CUIButton sync_, cancel_;
};
