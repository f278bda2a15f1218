#pragma once

#include <atomic>

#include "commonui/ui_button.h"
#include "platform/joining_thread.h"
#include "platform/ui/dialog.h"
#include "platform/ui/image.h"
#include "platform/ui/web_view.h"

// The bank-card e-contract window: the agreement page filled with the
// merchant's name, the QR code of the phone's signing page, and a question to
// the front end each second (8014) whether the signature has arrived. The
// bank-card page pays only when it reports the agreement signed.
class CBankWebSignDlg : public platform::ui::Dialog {
public:
    static constexpr int kTemplateId = 5068;
    explicit CBankWebSignDlg(platform::ui::Window* parent);
    ~CBankWebSignDlg() override;
    bool signedAgreement() const { return m_bSigned; }
    // The agreement page as the view shows it.
    const platform::ui::WebView& page() const { return m_browser; }
    // The filled agreement page in the program directory.
    static constexpr const char* kPageFile = "cashier_web_signtemp.htm";

    platform::ui::LResult WindowProc(const platform::ui::Message& msg) override;

protected:
    bool OnInitDialog() override;
    void OnPaint() override;
    void OnTimer(std::uintptr_t id) override;
    void OnOK() override {}
    bool OnCommand(unsigned id, unsigned code, platform::ui::Hwnd control) override;

private:
    void WritePage();

    bool m_bSigned = false;
    CUIButton m_btnAgree, m_btnCancel;
    platform::ui::Image m_qr;
    platform::ui::WebView m_browser;  // control 1437
    platform::JoiningThread m_query;  // one 8014 at a time; joined before the window goes
};
