#pragma once

#include <memory>
#include <string>

#include "platform/ui/dialog.h"
#include "snapreader/snap_flow.h"

class CUIButton;
class CUILabel;
namespace platform::ui {
class HotKeyCtrl;
class Static;
}  // namespace platform::ui

// The set-up dialog: the two steps over `snapreader::SnapFlow`, whose view it
// shows on its controls.
class CSnapreaderDlg : public platform::ui::Dialog {
public:
    // `settingsPath`: snapreader.xml; `commandLine`: the main window's handle.
    CSnapreaderDlg(std::string settingsPath, std::string commandLine);
    ~CSnapreaderDlg() override;

    snapreader::SnapFlow& flow() { return *flow_; }
    platform::ui::HotKeyCtrl& hotKey() { return *hotKey_; }
    // Applies the flow's view to the controls.
    void Apply();
    // The state of the selection mode; 0 while the dialog is shown.
    int state() const { return m_nState; }

protected:
    bool OnInitDialog() override;
    bool OnCommand(unsigned id, unsigned code, platform::ui::Hwnd control) override;
    void OnOK() override {}
    void OnCancel() override { OnFinish(); }
    void OnClose() override;
    void OnDestroy() override;

private:
    void OnFinish();
    void OnSkip();
    void OnNextStep();
    void End(bool ends);
    void HotKeyValues(unsigned& vk, unsigned& flags) const;

    std::string m_strCommandLine;
    std::unique_ptr<snapreader::SnapFlow> flow_;
    std::unique_ptr<CUIButton> m_btnSelect, m_btnFinish, m_btnNext, m_btnSkip;
    std::unique_ptr<CUILabel> m_lblResultCaption, m_lblResult, m_lblHint, m_lblHotKey;
    std::unique_ptr<platform::ui::HotKeyCtrl> hotKey_;
    std::unique_ptr<platform::ui::Static> picture_;
    int m_nState = 0;
};
