#include <mutex>

#include "core_state.h"
#include "platform/module.h"
#include "txncore/padlink_entries.h"
#include "txncore/status.h"

namespace txncore {

namespace {

// The file name of the terminal link library in the store folder.
constexpr const char* kPadlinkFile = "padlink.so";

struct Binding {
    std::mutex m;
    platform::Module module;
    PadlinkEntries entries;
    std::string missing;
};

Binding& B() {
    static Binding* b = new Binding;
    return *b;
}

template <class Fn>
void Bind(platform::Module& m, const char* name, Fn& slot, std::string& missing) {
    slot = m.FindAs<Fn>(name);
    if (slot) return;
    if (!missing.empty()) missing += ' ';
    missing += name;
}

}  // namespace

const PadlinkEntries& Padlink() {
    return B().entries;
}

std::string MissingPadlinkExports() {
    std::lock_guard<std::mutex> g(B().m);
    return B().missing;
}

int CallExitComPort() {
    if (auto f = Padlink().exitcomport) f();
    return 1;
}

int CallExitComPortDpos() {
    if (auto f = Padlink().exitcomport_dpos) f();
    return 1;
}

namespace detail {

int LoadPadlink(const std::filesystem::path& dir, bool textForm) {
    std::string missing;
    {
        std::lock_guard<std::mutex> g(B().m);
        Binding& b = B();
        PadlinkEntries fresh;
        b.missing.clear();
        // Loaded already (a second host of the process, or the other form):
        // only the table is bound again, so no thread runs into unloaded code.
        const auto file = dir / kPadlinkFile;
        if (!(b.module.loaded() && b.module.path() == file) &&
            b.module.Load(file) != platform::ModuleError::Ok) {
            b.module.Free();
            return -21;
        }
#define TXNCORE_BIND(name) Bind(b.module, #name, fresh.name, missing);
        if (textForm) {
            TXNCORE_PADLINK_TEXT_FORM_ENTRIES(TXNCORE_BIND)
        } else {
            TXNCORE_PADLINK_ENTRIES(TXNCORE_BIND)
        }
#undef TXNCORE_BIND
        b.entries = fresh;
        b.missing = missing;
    }
    // Start-up still succeeds; the step that needs the entry point reports it.
    if (!missing.empty()) LogToStore(("padlink缺少入口函数: " + missing).c_str(), "警告");
    return 0;
}

bool PadlinkLoadedElsewhere(const std::filesystem::path& dir) {
    std::lock_guard<std::mutex> g(B().m);
    return B().module.loaded() && B().module.path() != dir / kPadlinkFile;
}

void UnloadPadlink() {
    std::lock_guard<std::mutex> g(B().m);
    // Cleared first: a later call finds no entry point instead of unloaded code.
    B().entries = PadlinkEntries{};
    B().module.Free();
}

void SetPadlinkForTests(const PadlinkEntries& entries) {
    std::lock_guard<std::mutex> g(B().m);
    B().entries = entries;
}

}  // namespace detail
}  // namespace txncore
