#include "platform/ui/quit.h"

#include <QApplication>
#include <QDialog>

#include <atomic>

#include "internal.h"
#include "platform/ui/app.h"

namespace platform::ui {

namespace {
std::atomic<bool> g_quitPending{false};
std::atomic<int> g_quitCode{0};
}  // namespace

void PostQuitMessage(int code) {
    g_quitCode = code;
    g_quitPending = true;
    detail::PostToUi([code] {
        // Modal loops that run now end as the system's do when they meet the
        // quit message; later ones see the pending request before they start.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* dlg = qobject_cast<QDialog*>(top); dlg && dlg->isVisible() && dlg->isModal()) dlg->done(-1);
        QCoreApplication::exit(code);
    });
}

bool IsQuitPending() {
    return g_quitPending;
}

int PendingQuitCode() {
    return g_quitCode;
}

}  // namespace platform::ui
