#include "platform/ui/quit.h"

#include <QApplication>
#include <QDialog>

#include <QEventLoop>

#include <algorithm>
#include <atomic>
#include <vector>

#include "internal.h"
#include "platform/ui/app.h"

namespace platform::ui {

namespace {
std::atomic<bool> g_quitPending{false};
std::atomic<int> g_quitCode{0};
std::vector<QEventLoop*> g_modalLoops;  // UI thread only
}  // namespace

namespace detail {

void RegisterModalLoop(void* loop) {
    g_modalLoops.push_back(static_cast<QEventLoop*>(loop));
}

void UnregisterModalLoop(void* loop) {
    g_modalLoops.erase(std::remove(g_modalLoops.begin(), g_modalLoops.end(), static_cast<QEventLoop*>(loop)),
                       g_modalLoops.end());
}

void ExitModalLoops(int code) {
    for (QEventLoop* loop : g_modalLoops) loop->exit(code);
}

}  // namespace detail

void PostQuitMessage(int code) {
    g_quitCode = code;
    g_quitPending = true;
    detail::PostToUi([code] {
        // Modal loops that run now end as the system's do when they meet the
        // quit message; later ones see the pending request before they start.
        detail::ExitModalLoops(-1);  // the dialogs' own loops, shown or hidden
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* dlg = qobject_cast<QDialog*>(top); dlg && dlg->isVisible() && dlg->isModal())
                dlg->done(-1);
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
