#include <cstdlib>

#include "platform/named_mutex.h"
#include "platform/paths.h"
#include "termfleet/termfleet_dlg.h"
#include "txncore/store_folder.h"

int main() {
    platform::NamedMutex single("termfleet");
    if (!single.valid() || single.alreadyExisted()) return 0;
    (void)single.Wait(std::chrono::milliseconds(0));
    // brisko.sqlite is the payment core's, in its store folder, wherever we were started from.
    CTermfleetDlg dlg(termfleet::ReadServerAddress(platform::ProgramDir().string()),
                      txncore::StoreFolderFor(platform::ProgramDir()));
    dlg.DoModal();
    if (dlg.WorkerRunning()) {
        // Closing the window ends the program at once, even mid-update; the
        // terminal's port is handed back first.
        dlg.ReleasePortForExit();
        std::_Exit(0);
    }
    return 0;
}
