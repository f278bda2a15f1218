#include "behind_wait.h"

#include "base/host_context.h"
#include "base/public_data.h"
#include "platform/joining_thread.h"
#include "widgets/plugin_helpers.h"

void RunBehindWait(platform::ui::Window* owner, const std::function<void()>& exchange) {
    CPluginWaitfordlg wait(owner);
    if (g_pubdata) wait.SetGifPath(g_pubdata->m_strAppDir + "image/checking.gif");
    platform::JoiningThread worker([&](const platform::StopFlag&) {
        exchange();
        wait.EndWait();
    });
    wait.DoModal();
    worker.Join();
}
