#pragma once

#include <string>

#include "mainwnd/plugin_module.h"
#include "platform/ui/dialog.h"

struct HostContext;
class CMainFrame;

// The top-level host window of the external payout plug-in: laid over the main
// window's rectangle, it carries the plug-in's page, passes the host's
// parameters on every show and routes Tab, Enter, Esc and F5.
class CParentdlg : public platform::ui::Dialog {
public:
    static constexpr int kRemitDesk = 1001;

    explicit CParentdlg(CMainFrame* main);
    ~CParentdlg() override;

    void LoadModule(int code);
    void ResizeModule(int left, int top, int right, int bottom);
    void SetModuleAction(int left, int top, int right, int bottom, int kind, const char* text, const char* extra);
    void ShowModule(bool show);

    std::string m_strFeePayFlag, m_strMerBailBank, m_strPayBankAcc;  // nothing fills them
    platform::ui::Hwnd pageHandle() const { return m_hPage; }
    bool moduleShown() const { return m_bModuleShown; }
    PluginModule& module() { return m_module; }

protected:
    bool OnInitDialog() override;
    void OnShowWindow(bool show, unsigned status) override;
    void OnSize(unsigned type, int cx, int cy) override;
    void OnPaint() override;
    void OnOK() override {}
    void OnCancel() override;
    void OnDestroy() override;

private:
    bool PreTranslate(const platform::ui::Message& msg);

    CMainFrame* m_main;
    int m_nCode = 0;
    PluginModule m_module;
    platform::ui::Hwnd m_hPage = 0;
    bool m_bModuleShown = false;
    bool m_bShownOnce = false;
};
