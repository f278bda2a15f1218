#pragma once

#include <array>
#include <atomic>
#include <future>
#include <string>
#include <thread>

#include "commonui/ui_button.h"
#include "commonui/ui_label.h"
#include "expodesk/booth_download.h"
#include "expodesk/expo_keys.h"
#include "hotkeys/hotkey_ext.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"

struct HostContext;

// The amount of one booth (template 8006): typing filtered as it happens,
// OK only for a non-zero amount.
class CZWPayDlg : public platform::ui::Dialog {
public:
    explicit CZWPayDlg(platform::ui::Window* parent);
    void SetBoothNo(const std::string& text) { m_strBoothNo = text; }
    void SetBoothName(const std::string& text) { m_strBoothName = text; }
    // The accepted amount after IDOK, else empty.
    const std::string& GetAmount() const { return m_strAmount; }
    platform::ui::Edit& amountEdit() { return m_editAmount; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnPaint() override;
    bool OnCommand(unsigned id, unsigned code, platform::ui::Hwnd control) override;

private:
    void OnAmountChange();
    std::string m_strBoothNo, m_strBoothName, m_strAmount;
    CUIButton m_btnOk, m_btnCancel;
    CUILabel m_lblNoCaption, m_lblNameCaption, m_lblAmountCaption, m_lblNo, m_lblName;
    platform::ui::Edit m_editAmount;
    bool m_bFiltering = false;
};

// The hot-key settings (template 8020): thirteen keys in the profile's
// "ZHotKey" section, the three bytes of ShortcutRemark.dat, the cashier
// window's hot keys and captions.
class CTYSShortcutDlg : public platform::ui::Dialog {
public:
    static constexpr std::uint32_t kCaptionMessage = 2027;
    CTYSShortcutDlg(platform::ui::Window* parent, std::string programDir);
    ~CTYSShortcutDlg() override;

    CHotKeyExt& field(int position) { return m_keys[std::size_t(position)]; }
    // Fills the fields from the profile; registers positions 1 to 10 on the
    // parent when the register flag is set; sets it.
    void LoadHotKeys();
    bool registerFlag() const { return m_bRegister; }

protected:
    bool OnInitDialog() override;
    void OnOK() override { OnSave(); }
    void OnCancel() override;
    void OnPaint() override;
    bool OnCommand(unsigned id, unsigned code, platform::ui::Hwnd control) override;
    std::optional<platform::ui::Brush> OnCtlColor(platform::ui::Dc& dc, platform::ui::Window* child,
                                                  unsigned ctlColor) override;

private:
    void OnSave();
    void OnKeyboardKind();
    void UpdateCashierCaptions();
    bool PreTranslate(const platform::ui::Message& msg);
    platform::ui::Window* m_parent;
    std::string m_programDir;
    std::string m_remark = "000";
    bool m_bRegister = false;
    std::array<CHotKeyExt, kExpoKeyCount> m_keys;
    std::array<platform::ui::Static, kExpoKeyCount> m_labels;
    platform::ui::Static m_lblHelp, m_lblCashierGroup, m_lblFormGroup, m_lblFunction, m_lblKey, m_lblNote;
    platform::ui::Button m_radioDesktop, m_radioLaptop, m_checkMaximise;
    platform::ui::Button m_btnOk, m_btnCancel;
};

// The booth download (template 8004): the worker fetches, the 100 ms timer
// closes the dialog once it has ended. Esc and the close box ask it to stop;
// the dialog goes only after the worker has.
class CZWDownLoad : public platform::ui::Dialog {
public:
    CZWDownLoad(platform::ui::Window* parent, BoothSource source, std::string storePath);
    ~CZWDownLoad() override;
    BoothDownloadOutcome outcome() const { return m_outcome; }
    int runState() const { return m_nRunState.load(); }

protected:
    bool OnInitDialog() override;
    void OnOK() override { OnStop(); }
    void OnCancel() override { OnStop(); }
    void OnTimer(std::uintptr_t id) override;
    bool OnCommand(unsigned id, unsigned code, platform::ui::Hwnd control) override;
    platform::ui::LResult WindowProc(const platform::ui::Message& msg) override;

private:
    void OnStop();
    void Join();
    BoothSource m_source;
    std::string m_storePath;
    std::atomic<int> m_nRunState{kRunning};
    std::atomic<bool> m_bWorkerDone{false};
    std::future<void> m_workerEnd;  // ready with the worker's end, for a wait that does not pump
    BoothDownloadOutcome m_outcome = BoothDownloadOutcome::Failed;
    std::thread m_worker;
    CUIButton m_btnStop;
    CUILabel m_lblStatus, m_lblPercent;
    platform::ui::ProgressBar m_progress;
};
