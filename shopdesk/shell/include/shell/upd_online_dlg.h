#pragma once

#include <functional>
#include <string>

#include "commonui/ui_button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/rich_text.h"
#include "shell/online_update.h"

struct HostContext;

// The online update dialog: asks the front end for the versions (9999) while
// it is made, writes UpD.ini, shows the verdict and on "立即更新" starts
// versionkeeper with its window.
class CUpdOnLineDlg : public platform::ui::Dialog {
public:
    enum : int { kIdVerdict = 1000, kIdLater = 1083, kIdUpdate = 1002, kIdOk = 1003, kIdClose = 1086 };

    CUpdOnLineDlg(platform::ui::Window* parent, HostContext& ctx);
    ~CUpdOnLineDlg() override;

    // The exchange and the downloader's start (tests replace them).
    VersionPost post;
    std::function<bool(const std::string& program, const std::string& dir)> startDownloader;
    std::function<void(platform::ui::Hwnd owner, const std::string& text, int kind)> hint;

    void AppendLine(const std::string& text);
    platform::ui::RichEdit& verdict() { return m_verdict; }
    CUIButton& button(int id);
    // The six version texts, in the order of the log line.
    std::string m_szVer, m_szSoftVersionInCurXml, m_szDateVersionInCurXml;
    std::string m_szVerStatusInServ, m_szSoftVersionInServ, m_szDataVersionInServ;

protected:
    bool OnInitDialog() override;
    void OnPaint() override;
    bool OnCommand(unsigned id, unsigned code, platform::ui::Hwnd control) override;
    void OnOK() override { EndDialog(platform::ui::IDCANCEL); }

private:
    bool CheckVersion();
    void OnUpdate();

    HostContext& m_ctx;
    std::string m_background;
    platform::ui::RichEdit m_verdict;
    CUIButton m_later, m_update, m_ok, m_close;
};

// The menu command's call: the dialog, modal; its result is not used.
void RunOnlineUpdateDialog(platform::ui::Window* parent, HostContext& ctx);
