#include <sqlite3.h>

#include <memory>
#include <mutex>

#include "core_state.h"
#include "platform/paths.h"
#include "txncore/records.h"
#include "txncore/session.h"
#include "txncore/store_folder.h"
#include "txncore/utilities.h"

namespace txncore {

namespace {

struct Session {
    std::mutex m;  // the names, windows and folder
    std::string softVer, hardVer;
    CallerWindows windows;
    std::filesystem::path storeDir;

    std::mutex storeLock;
    CLocalParamDb settings{StoreForm::PaymentCore};
    CLocalParamDb terminal{StoreForm::PaymentCore};

    std::mutex objectsLock;
    std::unique_ptr<TxnOrderRecord> order;
    std::unique_ptr<SaleContext> context;
    std::unique_ptr<TermIdentityEx> identity;
};

Session& S() {
    static Session* s = new Session;  // outlives threads that end after exit starts
    return *s;
}

// The settings store comes with the installation; a missing one is made with
// its table so that the address and serial number can be kept.
void EnsureSettingsTable(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.string().c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) ==
        SQLITE_OK)
        (void)sqlite3_exec(
            db, "CREATE TABLE IF NOT EXISTS Env_info(Param_name TEXT,Param_type TEXT,Param_val TEXT);",
            nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

}  // namespace

std::string SoftVer() {
    std::lock_guard<std::mutex> g(S().m);
    return S().softVer;
}

std::string HardVer() {
    std::lock_guard<std::mutex> g(S().m);
    return S().hardVer;
}

CallerWindows Windows() {
    std::lock_guard<std::mutex> g(S().m);
    return S().windows;
}

void SetWindows(const CallerWindows& w) {
    std::lock_guard<std::mutex> g(S().m);
    S().windows = w;
}

std::filesystem::path ModuleDirectory() {
    return platform::ModuleDir(reinterpret_cast<const void*>(&ModuleDirectory));
}

std::filesystem::path StoreDirectory() {
    {
        std::lock_guard<std::mutex> g(S().m);
        if (!S().storeDir.empty()) return S().storeDir;
    }
    return detail::DefaultStoreDirectory();
}

std::filesystem::path detail::DefaultStoreDirectory() {
    return StoreFolderFor(ModuleDirectory());
}

std::recursive_mutex& TerminalPortLock() {
    static auto* m = new std::recursive_mutex;
    return *m;
}

std::recursive_mutex& DisplayLock() {
    static auto* m = new std::recursive_mutex;
    return *m;
}

std::recursive_mutex& PostingLock() {
    static auto* m = new std::recursive_mutex;
    return *m;
}

TxnOrderRecord* GlobalOrder() {
    std::lock_guard<std::mutex> g(S().objectsLock);
    return S().order.get();
}

SaleContext* GlobalContext() {
    std::lock_guard<std::mutex> g(S().objectsLock);
    return S().context.get();
}

TermIdentityEx* GlobalIdentity() {
    std::lock_guard<std::mutex> g(S().objectsLock);
    return S().identity.get();
}

int AllocTxnObjects() {
    std::lock_guard<std::mutex> g(S().objectsLock);
    try {
        S().order = std::make_unique<TxnOrderRecord>();
        S().identity = std::make_unique<TermIdentityEx>();
        S().context = std::make_unique<SaleContext>();
    } catch (...) {
        return -1;
    }
    return 0;
}

int DeleteOtherValues() {
    std::lock_guard<std::mutex> g(S().objectsLock);
    S().order.reset();
    S().identity.reset();
    S().context.reset();
    return 0;
}

namespace detail {

void WithSettingsStore(const std::function<void(CLocalParamDb&)>& work) {
    std::lock_guard<std::mutex> g(S().storeLock);
    work(S().settings);
}

void WithTerminalStore(const std::function<void(CLocalParamDb&)>& work) {
    std::lock_guard<std::mutex> g(S().storeLock);
    work(S().terminal);
}

void SetVersionNames(const std::string& softVer, const std::string& hardVer) {
    std::lock_guard<std::mutex> g(S().m);
    S().softVer = softVer;
    S().hardVer = hardVer;
}

void SetStoreDirectory(const std::filesystem::path& dir) {
    std::lock_guard<std::mutex> g(S().m);
    S().storeDir = dir;
}

void OpenStores(const std::filesystem::path& dir, bool terminalStoreToo) {
    const auto settingsFile = dir / kEnvStoreFile;
    EnsureSettingsTable(settingsFile);
    std::lock_guard<std::mutex> g(S().storeLock);
    // Opening again (a second start-up) replaces the connections.
    S().settings.Close();
    (void)S().settings.Open(settingsFile.string());
    if (terminalStoreToo) {
        S().terminal.Close();
        (void)S().terminal.Open((dir / kTerminalStoreFile).string());
    }
}

void CloseStores() {
    std::lock_guard<std::mutex> g(S().storeLock);
    S().settings.Close();
    S().terminal.Close();
}

std::string VersionName(const char (&field)[32]) {
    for (std::size_t i = 0; i < sizeof field; ++i)
        if (field[i] == '\0') return std::string(field, i);
    return "default";
}

}  // namespace detail
}  // namespace txncore
