#include "checkoutslip/pending_pages.h"

using namespace platform::ui;

namespace {
constexpr std::uintptr_t kQueryTimer = 10098;
}

CPendingPayPage::CPendingPayPage(Window* tabStrip, int pageId, const char* title)
    : CPayPage(tabStrip, title), m_nPageId(pageId), m_strTitle(title) {}

CPendingPayPage::~CPendingPayPage() {
    DestroyWindow();
}

bool CPendingPayPage::OnInitDialog() {
    AddStatic(-1, "支付方式 :", Du(35, 6, 39, 12));
    AddStatic(-1, m_strTitle.c_str(), Du(79, 6, 120, 12));
    AddStatic(1103, "该支付方式暂未开通", Du(35, 74, 186, 12));
    return true;
}

void CPendingPayPage::ForwardCancel() {
    // These pages end the form through their own exit only (none here yet).
}

void CPendingPayPage::StopTimer() {
    KillTimer(kQueryTimer);
    m_bTimer = false;
}

void CPendingPayPage::RestartTimer() {
    SetTimer(kQueryTimer, 1);
    m_bTimer = true;
}

void CPendingPayPage::OnTimer(std::uintptr_t id) {
    if (id != kQueryTimer) {
        Default();
        return;
    }
    // The first tick after a restart: the trade query belongs to the page's own work.
    KillTimer(kQueryTimer);
}
