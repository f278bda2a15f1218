#include "platform/ui/quit.h"

#include <QApplication>
#include <QDialog>

#include <QEventLoop>
#include <QPointer>

#include <algorithm>
#include <atomic>
#include <vector>

#include "internal.h"
#include "platform/ui/app.h"
#include "platform/ui/dialog.h"

namespace platform::ui {

namespace {
std::atomic<bool> g_quitPending{false};
std::atomic<int> g_quitCode{0};
// A modal run on the stack: a dialog's DoModal (its loop and window), a
// system box's exec (its widget only) or a module's own pump.
struct ModalRun {
    QEventLoop* loop;
    Dialog* dialog;
    QPointer<QDialog> box;
    PumpRun* pump;
};
std::vector<ModalRun> g_modalRuns;  // UI thread only, innermost last

// The runs inside the one of the dialog `base`; all when it runs none.
std::size_t FirstRunAbove(Hwnd base) {
    for (std::size_t i = g_modalRuns.size(); i-- > 0;)
        if (base && g_modalRuns[i].dialog && g_modalRuns[i].dialog->GetSafeHwnd() == base) return i + 1;
    return 0;
}
}  // namespace

namespace detail {

void RegisterModalLoop(void* loop, Dialog* dialog) {
    g_modalRuns.push_back({static_cast<QEventLoop*>(loop), dialog, nullptr, nullptr});
}

void UnregisterModalLoop(void* loop) {
    g_modalRuns.erase(std::remove_if(g_modalRuns.begin(), g_modalRuns.end(),
                                     [loop](const ModalRun& r) { return r.loop && r.loop == loop; }),
                      g_modalRuns.end());
}

void ExitModalLoops(int code) {
    for (const ModalRun& r : g_modalRuns)
        if (r.loop) r.loop->exit(code);
}

int ExecModal(QDialog& dialog) {
    g_modalRuns.push_back({nullptr, nullptr, &dialog, nullptr});
    const int result = dialog.exec();
    g_modalRuns.erase(std::remove_if(g_modalRuns.begin(), g_modalRuns.end(),
                                     [&dialog](const ModalRun& r) { return !r.loop && r.box == &dialog; }),
                      g_modalRuns.end());
    return result;
}

}  // namespace detail

PumpRun::PumpRun() {
    g_modalRuns.push_back({nullptr, nullptr, nullptr, this});
}

PumpRun::~PumpRun() {
    g_modalRuns.erase(std::remove_if(g_modalRuns.begin(), g_modalRuns.end(),
                                     [this](const ModalRun& r) { return r.pump == this; }),
                      g_modalRuns.end());
}

void PumpUntil(const std::function<bool(std::chrono::milliseconds)>& doneWithin) {
    using std::chrono::milliseconds;
    PumpRun run;
    for (milliseconds wait{0}; !doneWithin(wait); wait = milliseconds(run.ended() ? 10 : 1)) PumpMessages();
}

int ModalRunsAbove(Hwnd base) {
    return int(g_modalRuns.size() - FirstRunAbove(base));
}

void EndModalRunsAbove(Hwnd base) {
    const std::size_t first = FirstRunAbove(base);
    // A copy: a dialog's end may run code that opens or ends others.
    const std::vector<ModalRun> runs(g_modalRuns.begin() + std::ptrdiff_t(first), g_modalRuns.end());
    for (auto r = runs.rbegin(); r != runs.rend(); ++r) {
        const bool live = std::any_of(g_modalRuns.begin(), g_modalRuns.end(), [&](const ModalRun& m) {
            return m.loop == r->loop && m.dialog == r->dialog && m.box == r->box && m.pump == r->pump;
        });
        if (!live) continue;
        if (r->dialog) r->dialog->EndDialog(IDCANCEL);
        else if (r->box) r->box->done(QDialog::Rejected);
        else if (r->pump)
            r->pump->End();
    }
}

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
