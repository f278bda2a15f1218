#include "snapreader/snapreader_app.h"

#include <chrono>

#include "platform/named_mutex.h"
#include "platform/paths.h"
#include "platform/ui/app.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/resources.h"
#include "snapreader/snapreader_dlg.h"
#include "xml/xml_config.h"

int CSnapreaderApp::InitInstance(const std::vector<std::string>& args) {
    if (args.empty() || args[0].empty()) return 0;
    platform::ui::InitUi();
    platform::NamedMutex single("snapreader");
    if (single.valid() && single.alreadyExisted()) {
        platform::ui::MessageBox(0, "程序已经启动", "温馨提示", platform::ui::MB_ICONWARNING);
        return 0;
    }
    if (single.valid()) (void)single.Wait(std::chrono::milliseconds(0));
    // The pictures' table beside the program, when one was put there.
    (void)platform::ui::LoadResourceTable(platform::ProgramDir() / "image" / "snapreader.tsv");
    const std::string path = (platform::ProgramDir() / xml::kSnapReaderXml).string();
    CSnapreaderDlg dlg(path, args[0]);
    dlg.DoModal();
    return 0;
}
