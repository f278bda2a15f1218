#pragma once

#include <memory>
#include <string>

#include "bind/terminal_binding.h"
#include "commonui/ui_button.h"
#include "commonui/ui_label.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"

// The binding dialog (template 145): ties this workstation to a merchant account.
// The opener sets the preset texts and the re-bind flag, runs it modally (the
// result carries no meaning) and then reads m_bBound, GetAuth and m_nSendFlag.
class CIndexbindlg : public platform::ui::Dialog {
public:
    explicit CIndexbindlg(platform::ui::Window* parent = nullptr, bind::BindServices services = {});
    ~CIndexbindlg() override;

    bool m_bBound = false;
    std::string m_strPresetUser;
    std::string m_strPresetPassword;
    std::string m_strClientAuthCode;
    int m_nSendFlag = 0;
    int m_bRebind = 0;

    std::string GetAuth() const { return m_strAuth; }
    int IpLimit() const { return ipLimit_; }

    // The commands, for the message map and for tests.
    void OnBind();
    void OnCancelBind();
    void OnFindMerchantId();
    void OnMakeTerminalNo();
    void OnAgreementClick();

    // Whether the data download runs after a binding (tests of the dialog turn it off).
    static void SetRunDataDownload(bool run);

    static constexpr int kUser = 1045, kPassword = 1046, kWebId = 1047, kTermNo = 1049, kAgreementBox = 1004,
                         kAgreementLabel = 1048, kFindWebId = 1044, kMakeTermNo = 1050;

protected:
    bool OnInitDialog() override;
    void OnOK() override { OnBind(); }
    void OnCancel() override { OnCancelBind(); }
    bool OnCommand(unsigned id, unsigned code, platform::ui::Hwnd control) override;
    void OnPaint() override;
    bool OnEraseBkgnd(platform::ui::Dc&) override { return true; }

private:
    class Prompts;
    std::string text(int id) const;
    void setText(int id, const std::string& value);

    bind::BindServices services_;
    std::string m_strAuth;
    int ipLimit_ = 1;
    CUIButton m_btnOk, m_btnCancel, m_btnFind, m_btnMake;
    CUILabel m_lblAgreement;
    CUILabel labels_[6];
    platform::ui::Edit edits_[4];
    platform::ui::Button m_chkAgreement;
};
