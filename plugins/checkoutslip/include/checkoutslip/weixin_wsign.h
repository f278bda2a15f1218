#pragma once

#include "commonui/ui_button.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/rich_text.h"

struct HostContext;

// The service agreement of the WeChat (kind 1) or Alipay (kind 2) QR
// payments, accepted once before the first one: "同意" records the acceptance
// at the front end (8013) and closes; "取消" closes without a request.
class CWeixinWSign : public platform::ui::Dialog {
public:
    static constexpr int kTemplateId = 5066;
    explicit CWeixinWSign(platform::ui::Window* parent);
    ~CWeixinWSign() override;

    int m_nKind = 1;
    int m_bAccepted = 0;

    // Request 8013 for the kind; 1 when the front end answered "RetCode" "00".
    static int SetSignState(const HostContext& ctx, int kind);
    // The agreement text shown for a kind (lines end with CR LF).
    static const std::string& AgreementText(int kind);

protected:
    bool OnInitDialog() override;
    void OnPaint() override;
    void OnOK() override {}
    bool OnCommand(unsigned id, unsigned code, platform::ui::Hwnd control) override;

private:
    platform::ui::RichEdit m_text;
    platform::ui::Static m_title;
    CUIButton m_btnAgree, m_btnCancel;
};
