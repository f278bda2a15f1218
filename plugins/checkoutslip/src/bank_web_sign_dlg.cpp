#include "checkoutslip/bank_web_sign_dlg.h"


using namespace platform::ui;

CBankWebSignDlg::CBankWebSignDlg(Window* parent) : Dialog(parent) {
    SetTemplate("银行卡支付协议", WS_POPUP | WS_CAPTION | WS_SYSMENU, Size{360, 120});
}

CBankWebSignDlg::~CBankWebSignDlg() {
    DestroyWindow();
}

bool CBankWebSignDlg::OnInitDialog() {
    m_text.Create("请先签署银行卡支付协议后再使用银行卡支付。", WS_CHILD | WS_VISIBLE, {20, 40, 340, 70}, this, 1000);
    return true;
}
