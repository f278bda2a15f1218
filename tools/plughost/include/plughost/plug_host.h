#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/host_context.h"
#include "mainwnd/plugin_module.h"
#include "mainwnd/setter_table.h"
#include "platform/event.h"
#include "platform/ui/messages.h"

// The plug-in test host: a plug-in library in a temporary program directory,
// a host context and host values as the main window fills them, a host window
// that records what the plug-in sends it, and the main window's own setter
// sequences (one table drives both).
class PlugHost {
public:
    // Copies `library` (and `extraFiles`) into a fresh program directory.
    explicit PlugHost(const std::filesystem::path& library, const std::vector<std::filesystem::path>& extraFiles = {});
    ~PlugHost();
    PlugHost(const PlugHost&) = delete;
    PlugHost& operator=(const PlugHost&) = delete;

    const std::filesystem::path& programDir() const { return dir_; }
    HostContext& context() { return *ctx_; }
    HostValues& values() { return values_; }
    PayWayList& payWays() { return payWays_; }
    platform::Event& terminalEvent() { return event_; }
    platform::ui::Hwnd hostWindow() const;

    // Loads the library by its file name from the program directory.
    bool Load(const std::string& file);
    PluginModule& module() { return module_; }
    // The main window's first call of the module code: bind the exports and run
    // the configuration setters; then the setters of every call.
    void Configure(int code);
    void EveryCall(int code);

    // Runs `callback` inside a modal loop of the host window, as a plug-in's
    // Show runs while the host waits.
    void RunModal(const std::function<void()>& callback);
    // Messages the plug-in posted or sent to the host window, in order.
    std::vector<platform::ui::Message> received() const;
    // What the fake main window does on WM_HOST_OPENMODULE (wParam the code),
    // besides recording it; the main window hides a ledger's page for codes 6
    // and 9 through its ShowOrHideWindow 0 (AnswerLedgerBack).
    void SetOpenModuleAnswer(std::function<void(int code)> answer);
    // Answers code `code` by calling the bound ShowOrHideWindow with 0.
    void AnswerLedgerBack(int code);

    // Where the main window shows the ledgers' pages.
    static constexpr int kLedgerX = 2, kLedgerY = 159, kLedgerWidth = 871, kLedgerHeight = 409;

private:
    struct Window;
    std::filesystem::path dir_;
    // Kept for the process when the host goes (see the destructor).
    std::unique_ptr<HostContext> ctx_ = std::make_unique<HostContext>();
    HostValues values_;
    PayWayList payWays_;
    platform::Event event_{platform::Event::Reset::Manual, true};
    PluginModule module_;
    std::unique_ptr<Window> window_;
};
