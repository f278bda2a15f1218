#pragma once

#include <memory>
#include <string>

#include "checkoutslip/stored_value_pages.h"
#include "commonui/ui_label.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"

// The stored-value cashier frame: one of the pages kit's two stored-value
// pages, the card read on the terminal (201) or a card or phone number typed
// (202), shown as the frame's page; the page pays and closes the frame.
class CPayparentdlg : public platform::ui::Dialog {
public:
    static constexpr int kTemplateId = 5036, kFooter = 1343;
    static constexpr int kCardRead = 201, kCardTyped = 202;
    explicit CPayparentdlg(platform::ui::Window* parent);
    ~CPayparentdlg() override;

    void SetAmountText(const std::string& amount) { m_strAmount = amount; }
    void SetOrderRequest(const std::string& request) { m_sOrderRequest = request; }
    void SetOrderInsertHead(const std::string& rowText) { m_strInsertHead = rowText; }
    int m_nPayMode = 0;

    // Whether a payment page of the shown page took a payment.
    bool PaymentTaken() const;
    // The page shown (nullptr for another mode).
    CStoredValueOwner* page() const { return m_shown; }
    CPayshczktypedlg& chooser() { return m_chooser; }
    CPayshczkwkymdlg& lookup() { return m_lookup; }

    platform::ui::LResult WindowProc(const platform::ui::Message& msg) override;

protected:
    bool OnInitDialog() override;
    void OnShowWindow(bool show, unsigned status) override;
    void OnPaint() override;
    void OnOK() override {}
    void OnCancel() override;

private:
    std::string m_strAmount, m_sOrderRequest, m_strInsertHead;
    CUILabel m_footer;
    platform::ui::Static m_strip;  // the pages' parent, as the form's tab strip is
    CPayshczktypedlg m_chooser{&m_strip};
    CPayshczkwkymdlg m_lookup{&m_strip};
    CStoredValueOwner* m_shown = nullptr;
};
