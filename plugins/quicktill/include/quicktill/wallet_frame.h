#pragma once

#include <memory>
#include <string>

#include "checkoutslip/qr_pay_dlg.h"
#include "platform/module.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"

// The plug-in's WeChat or Alipay page for the keyboard road, in a small modal
// frame that stands in for the payment form: the page's close message ends
// it, and its paid flag tells the window whether the rows go.
class CWalletFrameDlg : public platform::ui::Dialog {
public:
    CWalletFrameDlg(platform::ui::Window* parent, bool weChat);
    ~CWalletFrameDlg() override;

    void SetAmountText(const std::string& amount) { m_strAmount = amount; }
    void SetOrderInsertHead(const std::string& rowText) { m_strInsertHead = rowText; }
    void SetOrderRequest(const std::string& request) { m_sOrderRequest = request; }

    bool paid() const { return m_page->m_bPaid; }
    CQrPayPage& page() { return *m_page; }
    const platform::Module& bankgate() const { return m_bankgate; }

    platform::ui::LResult WindowProc(const platform::ui::Message& msg) override;

protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override { m_page->ForwardCancel(); }

private:
    bool m_bWeChat;
    std::string m_strAmount, m_strInsertHead, m_sOrderRequest;
    platform::Module m_bankgate;   // before the page, which uses it to its end
    platform::ui::Static m_strip;  // the page's parent, as the form's tab strip is
    std::unique_ptr<CQrPayPage> m_page;
};
