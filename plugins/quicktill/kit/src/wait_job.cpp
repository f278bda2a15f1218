#include "quicktill_kit/wait_job.h"

#include "commonui/waitfor_dlg.h"
#include "platform/joining_thread.h"

void RunBehindWaitDialog(platform::ui::Window* parent, const std::string& gifPath, const std::function<void()>& job) {
    CWaitfordlg wait(parent);
    wait.SetGifPath(gifPath);
    platform::JoiningThread worker([&](const platform::StopFlag&) {
        try {
            job();
        } catch (...) {
        }
        wait.EndWait();
    });
    wait.DoModal();
    worker.Join();
}
