// The exports of orderledger.so: the host sets its parameters, then opens
// the ledger with ShowOrderLedgerForm (the download, then the list) and hides
// or shows the list with ShowOrHideWindow.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "all_indent_dlg.h"
#include "base/daily_log.h"
#include "base/host_context.h"
#include "base/plugin_abi.h"
#include "indent_download_dlg.h"
#include "order_opener.h"
#include "platform/ui/window.h"

// C linkage keeps the exported names unmangled for lookup by name, and default visibility exports
// them even in a build that hides symbols.
#define LEDGER_API extern "C" __attribute__((visibility("default")))

namespace ui = platform::ui;

namespace {

// One per loaded library.
struct ModuleState {
    // Borrowed from the host and kept between calls, so the record has to outlive its use here.
    HostContext* ctx = nullptr;
    // A copy of the host's list; a later call that passes null leaves the previous copy in place.
    PayWayList payWays;
    std::unique_ptr<CAllIndentDlg> list;  // goes with the library: its code lives here
    std::unique_ptr<OrderOpener> opener;
    ui::Hwnd hostWindow = 0;
    std::string appendValue;
    int checkPos = 0;
    int limitIp = 1;
    std::string webNo;
    void* txnModule = nullptr;
    void* terminalEvent = nullptr;
};

// Built on the first call and shared by all exports, so parameters may be set before any window
// exists.
ModuleState& State() {
    static ModuleState state;
    return state;
}

// Runs anew for each download, which therefore gets the host record's present values; the list is
// given the values from the time it was created.
orders::Settings SettingsFrom(const HostContext& ctx) {
    orders::Settings s;
    s.url = ctx.m_strUrl;
    s.downUrl = ctx.m_strDownUrl;
    s.programDir = ctx.m_strAppDir;
    s.merchNo = ctx.m_strMerchNo;
    s.termNo = ctx.m_strTermNo;
    s.userName = ctx.m_strUserId;
    return s;
}

}  // namespace

// Unknown names are ignored. A null value counts as empty text, which atoi turns into 0, so
// LIMITIP with null replaces the default 1 by 0.
LEDGER_API void SetParam(const char* name, const char* value) {
    if (!name) return;
    ModuleState& m = State();
    const std::string text = value ? value : "";
    if (std::strcmp(name, "APENDVALUE") == 0) m.appendValue = text;
    else if (std::strcmp(name, "CHECKPOS") == 0) m.checkPos = std::atoi(text.c_str());
    else if (std::strcmp(name, "LIMITIP") == 0) m.limitIp = std::atoi(text.c_str());
    else if (std::strcmp(name, "WEBNO") == 0) m.webNo = text;
}

// Keeps the bare handle without taking ownership; the result is 0 whether or not the name is
// known.
LEDGER_API int SetParamdll(const char* name, void* handle) {
    if (!name) return 0;
    ModuleState& m = State();
    if (std::strcmp(name, "DLL") == 0) m.txnModule = handle;
    else if (std::strcmp(name, "EVENT") == 0) m.terminalEvent = handle;
    return 0;
}

LEDGER_API void ShowOrderLedgerForm(std::uint64_t parent, HostContext* ctx, PayWayList* payWays, int x, int y,
                                    int width, int height) {
    // Exceptions must not cross the C interface into the host, so whatever is thrown ends at the
    // catch below.
    try {
        ModuleState& m = State();
        if (!ctx) return;
        m.ctx = ctx;
        g_pubdata = ctx;  // the request heads read the host record
        if (payWays) m.payWays = *payWays;
        ui::Window* host = ui::FromHandle(parent);
        // The list is created once; later calls reuse it and only download, show and move it
        // again.
        if (!m.list) {
            m.hostWindow = parent;
            m.list = std::make_unique<CAllIndentDlg>(host, parent, SettingsFrom(*ctx));
            if (!m.list->CreateModeless()) {
                // Dropping the failed window lets the next call try again, since creation depends
                // on the pointer being empty.
                m.list.reset();
                return;
            }
            // The opener gets a function instead of a finished context, so parameters set after
            // this point are still picked up whenever it is called.
            m.opener = std::make_unique<OrderOpener>([] {
                const ModuleState& s = State();
                OpenerContext c;
                c.ctx = s.ctx;
                c.payWays = &s.payWays;
                c.hostWindow = s.hostWindow;
                c.listWindow = s.list ? s.list->GetSafeHwnd() : 0;
                c.appendValue = s.appendValue;
                c.checkPos = s.checkPos;
                c.limitIp = s.limitIp;
                c.txnModule = s.txnModule;
                c.terminalEvent = s.terminalEvent;
                return c;
            });
            // These go through State() and capture nothing. They have to be set before OpenOrder
            // is called further down.
            m.list->openOrder = [](const OrderToOpen& order) { State().opener->Open(order); };
            m.list->payOrder = [](const std::string& amounts, ui::Hwnd page) { State().opener->Pay(amounts, page); };
        }
        orders::Request today;
        if (!m.webNo.empty()) {
            today.orderNo = m.webNo;
            WriteLog("订单管理模块 接收到网页消息", m.webNo.c_str());
        }
        {
            // DoModal holds the call until the download window closes, and the block destroys that
            // window before the list appears. Its result is not looked at: the list is shown after
            // a failed or stopped download too.
            CIndentDownloadDlg download(host, SettingsFrom(*ctx), today);
            download.DoModal();
        }
        m.list->ShowWindow(ui::SW_SHOW);
        m.list->MoveWindow(x, y, width, height, true);
        if (!m.webNo.empty()) {
            WriteLog("web click down,OrderNo", m.webNo.c_str());
            m.list->SetPendingWebOrder(m.webNo);
            // The pending number has to be set first: -1 is no grid row, so the web order is what
            // gets opened, here for paying.
            m.list->OpenOrder(-1, true);
        }
        // The number serves one call; left in place, it would limit the next download to that
        // order and open it again.
        m.webNo.clear();
    } catch (...) {
    }
}

LEDGER_API void ShowOrHideWindow(int command) {
    ModuleState& m = State();
    // Does nothing before the list has been created or once its window is gone; commands other
    // than show and hide are ignored.
    if (!m.list || !m.list->IsWindow()) return;
    if (command == ui::SW_SHOW || command == ui::SW_HIDE) m.list->ShowWindow(command);
}

// The window and the module state stay until the library goes.
LEDGER_API void DeleteMem() {}
