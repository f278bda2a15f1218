#pragma once

#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"

// The bank-card agreement signing window that the bank-card page runs when
// the merchant has not signed yet. Its web page comes with the signing pages;
// this stand-in says so and reports the agreement unsigned.
class CBankWebSignDlg : public platform::ui::Dialog {
public:
    explicit CBankWebSignDlg(platform::ui::Window* parent);
    ~CBankWebSignDlg() override;
    bool signedAgreement() const { return m_bSigned; }

protected:
    bool OnInitDialog() override;

private:
    bool m_bSigned = false;
    platform::ui::Static m_text;
};
