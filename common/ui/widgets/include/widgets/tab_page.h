#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/image.h"
#include "platform/ui/types.h"
#include "platform/ui/window.h"

// A plain window that draws nothing.
class CWidget : public platform::ui::Window {
protected:
    void OnPaint() override;
};

// One bitmap button of a tab strip; a click posts WM_TAB_SELECT to the strip.
class CUITabButton : public platform::ui::Window {
public:
    explicit CUITabButton(int tabId) : tabId_(tabId) {}
    bool Create(const platform::ui::Rect& rect, platform::ui::Window* parent, std::uint32_t style);
    void SetBitmaps(int normalId, int selectedId);
    void SetCaption(const std::string& text);
    void SetState(int state);
    void SetStripWindow(platform::ui::Hwnd strip) { strip_ = strip; }
    int GetState() const { return state_; }
    int GetTabId() const { return tabId_; }
    const std::string& GetCaption() const { return caption_; }

protected:
    bool OnEraseBkgnd(platform::ui::Dc& dc) override;
    void OnPaint() override;
    void OnLButtonUp(unsigned flags, platform::ui::Point pt) override;

private:
    void Draw(platform::ui::Dc& dc);
    platform::ui::Image bitmaps_[2];
    platform::ui::LogFont font_;
    std::string caption_;
    int state_ = 0;
    bool loaded_ = false;
    int tabId_;
    platform::ui::ColorRef captionColor_ = 0;
    platform::ui::Hwnd strip_ = 0;
};

// The content area of one tab: holds that tab's page windows.
class CUITabCenter : public platform::ui::Window {
public:
    bool Create(const platform::ui::Rect& rect, platform::ui::Window* parent, std::uint32_t style);
    void AddPage(platform::ui::Window* page);
    // Page n; it becomes the current page when it has the visible style.
    platform::ui::Window* GetPage(int n);
    int GetPageCount() const { return int(pages_.size()); }
    int GetCurrentPage() const { return current_; }
    // Every page to (2, 1) with the area's size less 4, as on each resize.
    void LayoutPages(int cx, int cy);

protected:
    void OnPaint() override;
    bool OnEraseBkgnd(platform::ui::Dc&) override { return true; }
    void OnSize(unsigned type, int cx, int cy) override;
    void OnShowWindow(bool show, unsigned status) override;

private:
    int current_ = -1;
    std::vector<platform::ui::Window*> pages_;  // the owner's windows
};

// The tab strip: a row of tab buttons over one content area per tab.
class CUITabpage : public platform::ui::Window {
public:
    CUITabpage();
    ~CUITabpage() override;

    bool Create(platform::ui::Window* parent, const platform::ui::Rect& rect, std::uint32_t style);
    void SetAutoSelect(int value) { autoSelect_ = value; }
    void SetTabBitmaps(int normalId, int selectedId);
    void AddTab(int id, platform::ui::Window* page, const std::string& title);
    // mode 1 selects as a click does (the owner is told), mode 0 quietly.
    void SelectTab(int id, int page, int mode);
    int GetCurrentTab() const { return current_; }
    int GetActivePage(int position) const;

    int GetTabCount() const { return int(tabs_.size()); }
    CUITabButton* GetButton(int position) const;
    CUITabCenter* GetCenter(int position) const;

    static constexpr int kControlId = 23067;

    platform::ui::LResult WindowProc(const platform::ui::Message& msg) override;

protected:
    void OnSize(unsigned type, int cx, int cy) override;

private:
    struct Tab {
        int id;
        std::unique_ptr<CUITabButton> button;
        std::unique_ptr<CUITabCenter> center;
    };
    platform::ui::Rect CenterRect() const;
    platform::ui::LResult Select(int id, bool tellOwner);

    int gap_ = 3;
    int buttonWidth_ = 95;
    int buttonHeight_ = 31;
    int normalBitmap_ = 0;
    int selectedBitmap_ = 0;
    int current_ = -1;
    int autoSelect_ = 0;
    bool tabsAdded_ = false;
    platform::ui::Hwnd owner_ = 0;
    std::vector<Tab> tabs_;
};
