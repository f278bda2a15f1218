#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "commonui/ui_button.h"
#include "commonui/ui_label.h"
#include "commonui/ui_picture.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/web_view.h"

// A page of the start window: a child dialog made hidden from its template,
// which the start window moves and shows. Enter and Escape never close it.
class CStartPage : public platform::ui::Dialog {
public:
    CStartPage(int templateId, int widthDu, int heightDu);
    bool CreatePage(platform::ui::Window* parent);
    int TemplateId() const { return templateId_; }

protected:
    void OnOK() override {}
    void OnCancel() override {}
    bool OnEraseBkgnd(platform::ui::Dc&) override { return true; }
    std::optional<platform::ui::Brush> OnCtlColor(platform::ui::Dc& dc, platform::ui::Window* child,
                                                  unsigned ctlColor) override;

    // Controls made by the page, kept until it goes.
    CUIButton& AddButton(int id, const platform::ui::Rect& du, const std::string& caption = {});
    CUILabel& AddLabel(int id, const platform::ui::Rect& du, const std::string& text);
    CUIPicture& AddPicture(int id, const platform::ui::Rect& du, const std::string& image);
    platform::ui::Static& AddStatic(const platform::ui::Rect& du, const std::string& text);
    std::vector<std::unique_ptr<platform::ui::Window>> m_controls;

private:
    int templateId_;
    int widthDu_;
    int heightDu_;
};

// The download site's base address (scheme and host): config.xml
// Info/"DownloadSite"; empty opens nothing.
std::string DownloadSite();
// A text link of the pages: bold, hand cursor, the given colours.
void StyleLink(CUIButton& b, platform::ui::ColorRef normal, platform::ui::ColorRef hover, bool bold = true);

// "应用下载": the PC setup, the phone apps and their guides (opened by the shell).
class CIndexdownloadp1 : public CStartPage {
public:
    CIndexdownloadp1() : CStartPage(156, 488, 279) {}
    // The address of a control's entry; empty for none.
    static std::string AddressOf(int id);

protected:
    bool OnInitDialog() override;
    void OnPaint() override;
    bool OnCommand(unsigned id, unsigned code, platform::ui::Hwnd control) override;
};

// "驱动下载": runtime patches, the security control, the terminals' drivers and
// the merchant forms (opened in the default browser).
class CIndexdownloadp2 : public CStartPage {
public:
    CIndexdownloadp2() : CStartPage(157, 524, 344) {}
    static std::string AddressOf(int id);

protected:
    bool OnInitDialog() override;
    bool OnCommand(unsigned id, unsigned code, platform::ui::Hwnd control) override;
};

// The download tab: two tab buttons over the two pages.
class CIndexdownload : public CStartPage {
public:
    static constexpr int kAppTab = 1061, kDriverTab = 1062;
    CIndexdownload() : CStartPage(142, 429, 187) {}
    CIndexdownloadp1& appPage() { return m_page1; }
    CIndexdownloadp2& driverPage() { return m_page2; }

protected:
    bool OnInitDialog() override;
    void OnSize(unsigned type, int cx, int cy) override;
    void OnPaint() override;
    bool OnCommand(unsigned id, unsigned code, platform::ui::Hwnd control) override;

private:
    void ShowTab(bool app);
    CUIButton* m_tabApp = nullptr;
    CUIButton* m_tabDriver = nullptr;
    CIndexdownloadp1 m_page1;
    CIndexdownloadp2 m_page2;
    bool m_bPagesMade = false;
};

// The about tab: the merchant form, the hotline and the contact links.
class CIndexinfodlg : public CStartPage {
public:
    static constexpr int kMailLink = 10015, kProductLink = 10016, kMakerLink = 10017, kFormButton = 10019;
    CIndexinfodlg() : CStartPage(143, 533, 348) {}
    // Contact texts and addresses: config.xml Info settings.
    static std::string ContactMail();

protected:
    bool OnInitDialog() override;
    void OnPaint() override;
    bool OnCommand(unsigned id, unsigned code, platform::ui::Hwnd control) override;
};

// The help tab: help.html of the program directory in a web view.
class CIndexhelpdlg : public CStartPage {
public:
    static constexpr int kIdBrowser = 10021;
    CIndexhelpdlg() : CStartPage(144, 436, 243) {}
    platform::ui::WebView& browser() { return m_browser; }
    // Called before the page is made: the page is then made without its web
    // view, which CreateBrowser makes when it is wanted.
    void DeferBrowser() { m_bDeferBrowser = true; }
    // The web view on help.html, once; nothing before the page exists.
    void CreateBrowser();

protected:
    bool OnInitDialog() override;
    void OnSize(unsigned type, int cx, int cy) override;

private:
    platform::ui::WebView m_browser;
    bool m_bBound = false;
    bool m_bDeferBrowser = false;
};

// The guide shown once at the main window's start for an account made in
// advance and not used yet: guide.png, a close box and the guide's link.
class CGuideDlg : public platform::ui::Dialog {
public:
    static constexpr int kClose = 1111, kLink = 1112;
    explicit CGuideDlg(platform::ui::Window* parent);
    // The frame's rule: MerPreGenerate "1" and MerPreUsed "0", both trimmed.
    static bool ShouldShow(const std::string& preGenerate, const std::string& preUsed);

protected:
    bool OnInitDialog() override;
    void OnPaint() override;
    bool OnCommand(unsigned id, unsigned code, platform::ui::Hwnd control) override;

private:
    CUIButton m_close, m_link;
};
