// The exports of procureledger.so: the host opens the ledger with ShowDialog
// and hides or shows its page with ShowOrHideWindow.
#include <cstdint>
#include <memory>

#include "base/host_context.h"
#include "base/plugin_abi.h"
#include "beihx_datadown_dlg.h"
#include "beihx_show_dlg.h"
#include "platform/ui/window.h"

#define PROCURE_API extern "C" __attribute__((visibility("default")))

namespace ui = platform::ui;

namespace {

// One per process: the page and the host record of the first ShowDialog.
struct ModuleState {
    HostContext* ctx = nullptr;
    std::unique_ptr<CBeihxShowDlg> page;
};

// The page goes with the library: its window's code lives here, so it must
// not outlive an unload.
ModuleState& State() {
    static ModuleState state;
    return state;
}

procure::Settings SettingsFrom(const HostContext& ctx) {
    procure::Settings s;
    s.url = ctx.m_strUrl;
    s.programDir = ctx.m_strAppDir;
    s.merchNo = ctx.m_strMerchNo;
    s.userName = ctx.m_strUserId;
    return s;
}

}  // namespace

PROCURE_API void SetParam() {}

PROCURE_API void ShowDialog(std::uint64_t parent, HostContext* ctx, PayWayList* /*payWays*/, int x, int y, int width,
                            int height) {
    try {
        ModuleState& m = State();
        ui::Window* host = ui::FromHandle(parent);
        if (!m.page) {
            if (!ctx) return;
            m.ctx = ctx;
            g_pubdata = ctx;  // the request heads read the host record
            m.page = std::make_unique<CBeihxShowDlg>(host, SettingsFrom(*ctx));
            if (!m.page->CreateHidden()) {
                m.page.reset();
                return;
            }
        }
        {
            CBeihxDataDownDlg download(host, SettingsFrom(*m.ctx));
            download.DoModal();
        }
        m.page->MoveWindow(x, y, width, height, true);
        m.page->ShowWindow(ui::SW_SHOW);
    } catch (...) {
    }
}

PROCURE_API void ShowOrHideWindow(int command) {
    ModuleState& m = State();
    if (!m.page || !m.page->IsWindow()) return;
    if (command == ui::SW_SHOW || command == ui::SW_HIDE) m.page->ShowWindow(command);
}
