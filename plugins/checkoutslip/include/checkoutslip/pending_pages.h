#pragma once

#include "checkoutslip/pay_page.h"

// The QR-wallet, wallet and prepaid-card pages come with their own work; until
// then each pay way's tab shows this page, which says so and takes no
// payment. It keeps the flags the form reads of those pages (all clear), so
// the form's rules for them already run.
class CPendingPayPage : public CPayPage {
public:
    CPendingPayPage(platform::ui::Window* tabStrip, int pageId, const char* title);
    ~CPendingPayPage() override;
    bool HoldsForm() const override { return m_bPaying || m_bPaid; }
    void ForwardCancel() override;

    int pageId() const { return m_nPageId; }
    // The WeChat and Alipay pages' flags, and their timer 10098.
    bool m_bPaying = false, m_bPaid = false, m_bStarted = false;
    int m_nPayMode = 0;
    bool timerRunning() const { return m_bTimer; }
    void StopTimer();
    void RestartTimer();

protected:
    bool OnInitDialog() override;
    void OnTimer(std::uintptr_t id) override;
    void OnResultState(int) override {}

private:
    int m_nPageId;
    std::string m_strTitle;
    bool m_bTimer = false;
};
