#pragma once

#include "commonui/ui_button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/rich_text.h"

// The external-payment service agreement (template 5068): "同意" asks the
// front end to record the signature (8013) and closes once it has; "取消"
// closes unsigned.
class CRemitdeskWebSignDlg : public platform::ui::Dialog {
public:
    static constexpr int kTemplateId = 5068;
    static constexpr int kAgree = 5048, kCancel = 5049, kText = 5051;
    explicit CRemitdeskWebSignDlg(platform::ui::Window* parent);
    ~CRemitdeskWebSignDlg() override;

    bool m_bSigned = false;
    static const std::string& AgreementText();

protected:
    bool OnInitDialog() override;
    void OnPaint() override;
    void OnOK() override {}
    bool OnCommand(unsigned id, unsigned code, platform::ui::Hwnd control) override;

private:
    platform::ui::RichEdit m_text;
    CUIButton m_btnAgree, m_btnCancel;

    void SendSignState();
};
