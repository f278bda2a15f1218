#pragma once

#include <chrono>
#include <functional>

#include "platform/export.h"
#include "platform/ui/types.h"

namespace platform::ui {

// The system's PostQuitMessage: asks the UI thread to leave its loops. The
// request stays pending for the rest of the process: the modal loops that run
// when it arrives end (their dialogs give -1), and every modal dialog or
// message loop started afterwards ends at once the same way, so a program
// that decides to quit in the middle of its start-up runs no further window.
// Any thread may call it.
PLATFORM_API void PostQuitMessage(int code);
PLATFORM_API bool IsQuitPending();
PLATFORM_API int PendingQuitCode();

// The modal runs on the UI thread's stack inside the one of the dialog `base`
// (all of them when it runs none): dialogs' DoModal, shown or hidden, and the
// system's message, file and print boxes.
PLATFORM_API int ModalRunsAbove(Hwnd base);
// Ends them innermost first, as EndDialog(IDCANCEL) (a box as its Cancel);
// each returns to its caller once the runs inside it have unwound.
PLATFORM_API void EndModalRunsAbove(Hwnd base);

// A loop of a module's own that runs the events while it waits (a request
// behind a busy cover, a worker's end): counted with the modal runs while it
// lives, so that an exit that comes inside it frees no library until the loop
// has returned. EndModalRunsAbove marks it ended; the loop then stops running
// the events as soon as what it waits for allows. UI thread only.
class PLATFORM_API PumpRun {
public:
    PumpRun();
    ~PumpRun();
    PumpRun(const PumpRun&) = delete;
    PumpRun& operator=(const PumpRun&) = delete;
    bool ended() const { return ended_; }
    void End() { ended_ = true; }

private:
    bool ended_ = false;
};

// A window's end that waits for its worker, which may still need the UI
// thread (a box, a send): runs the events as a PumpRun until `doneWithin`
// holds. `doneWithin(t)` waits up to t for the worker's end and says whether
// it came; it is asked at once, then after each turn for up to 1 ms. An exit
// that ended the run asks again on every turn: each turn then waits 10 ms,
// still serving the worker's box without spinning. UI thread only.
PLATFORM_API void PumpUntil(const std::function<bool(std::chrono::milliseconds)>& doneWithin);

}  // namespace platform::ui
