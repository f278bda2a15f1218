#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/dc.h"
#include "platform/ui/dialog.h"
#include "platform/ui/dib.h"
#include "platform/ui/window_place.h"
#include "snapreader/selection.h"
#include "snapreader/snap_flow.h"

class CUIButton;
class CUILabel;
class CPopMenuDlg;
namespace platform::ui {
class HotKeyCtrl;
}  // namespace platform::ui
namespace snapreader {
class PictureBox;
}

// The set-up dialog: the two steps over `snapreader::SnapFlow`, whose view it
// shows on its controls, and the selection mode over the frozen screen.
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
    int state() const { return m_sel.state(); }
    const snapreader::Selection& selection() const { return m_sel; }
    CPopMenuDlg* bar() const { return m_barMenu.get(); }
    // What the screen shows when a selection starts (tests and the screens
    // program hand in a picture); by default the primary screen.
    using Grabber = std::function<platform::ui::Dib24(int cx, int cy)>;
    void SetGrabber(Grabber grab) { grab_ = std::move(grab); }
    // The folder of the recognition's data ("": the current one).
    void SetDataPath(std::string path) { dataPath_ = std::move(path); }

    // The bar's and the menu's ways out of a finished rectangle.
    void ConfirmSelection();
    void CancelSelection();

protected:
    bool OnInitDialog() override;
    bool OnCommand(unsigned id, unsigned code, platform::ui::Hwnd control) override;
    void OnOK() override {}
    void OnCancel() override { OnFinish(); }
    void OnClose() override;
    void OnDestroy() override;
    void OnPaint() override;
    bool OnSetCursor(platform::ui::Hwnd wnd, unsigned hitTest, unsigned message) override;
    void OnMouseMove(unsigned flags, platform::ui::Point pt) override;
    void OnLButtonDown(unsigned flags, platform::ui::Point pt) override;
    void OnLButtonUp(unsigned flags, platform::ui::Point pt) override;
    void OnLButtonDblClk(unsigned flags, platform::ui::Point pt) override;
    void OnRButtonDown(unsigned flags, platform::ui::Point pt) override;

private:
    void OnSelectRegion();
    void OnFinish();
    void OnSkip();
    void OnNextStep();
    void End(bool ends);
    void HotKeyValues(unsigned& vk, unsigned& flags) const;
    void StartSelection();
    void ShowControls(bool shown);
    void BackToDialog();
    void Compose();
    void DimScreenCopy(platform::ui::MemoryDc& dc);

    std::string m_strCommandLine;
    std::unique_ptr<snapreader::SnapFlow> flow_;
    std::unique_ptr<CUIButton> m_btnSelect, m_btnFinish, m_btnNext, m_btnSkip;
    std::unique_ptr<CUILabel> m_lblResultCaption, m_lblResult, m_lblHint, m_lblHotKey;
    std::unique_ptr<platform::ui::HotKeyCtrl> hotKey_;
    std::unique_ptr<snapreader::PictureBox> picture_;
    std::unique_ptr<CPopMenuDlg> m_barMenu;
    snapreader::Selection m_sel;
    int m_nScreenCx = 0, m_nScreenCy = 0;
    // The screen as frozen, its dimmed copy and the picture being composed.
    std::unique_ptr<platform::ui::MemoryDc> m_pdcGrab, m_pdcDim, m_pdcCompose;
    platform::ui::Dib24 m_grab;
    platform::ui::WindowPlacement m_wpSaved;
    platform::ui::HCursor m_hCursor = 0;
    Grabber grab_;
    std::string dataPath_;
};

// The small bar beside a finished rectangle: confirm (1) and leave (2).
class CPopMenuDlg : public platform::ui::Dialog {
public:
    explicit CPopMenuDlg(CSnapreaderDlg* owner);
    ~CPopMenuDlg() override;
    // Made once, hidden; its client size is read then.
    bool Make();
    platform::ui::Size size() const { return size_; }

protected:
    bool OnInitDialog() override;
    bool OnCommand(unsigned id, unsigned code, platform::ui::Hwnd control) override;
    void OnPaint() override;
    void OnOK() override {}
    // Escape on the bar is the dialog's cancel, as the system routes it.
    void OnCancel() override;

private:
    CSnapreaderDlg* owner_;
    std::unique_ptr<CUIButton> confirm_, quit_;
    platform::ui::Size size_;
};
