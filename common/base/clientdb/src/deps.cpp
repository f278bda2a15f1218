#include "deps.h"

#include "base/daily_log.h"
#include "base/debug_out.h"
#include "base/host_context.h"
#include "base/lookup_lists.h"
#include "platform/named_mutex.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace clientdb::deps {
namespace {

std::mutex g_hookLock;
LogHook g_hook;

// Each module that carries the store holds its own handle, made on first use.
platform::NamedMutex& StoreMutex() {
    static platform::NamedMutex m("buginfo");
    return m;
}

}  // namespace

void SetLogHook(LogHook hook) {
    std::lock_guard<std::mutex> g(g_hookLock);
    g_hook = std::move(hook);
}

void WriteLog(std::string_view tag, std::string_view text) {
    {
        std::lock_guard<std::mutex> g(g_hookLock);
        if (g_hook) {
            g_hook(tag, text);
            return;
        }
    }
    const std::string t(tag), x(text);
    ::WriteLog(t.c_str(), x.empty() ? nullptr : x.c_str());
}

void DebugOutLine(std::string_view text) {
    if (DebugOutputEnabled()) ::DebugOutLine(std::string(text));
}

std::string MerchantNo() {
    return g_pubdata ? g_pubdata->m_strMerchNo : std::string();
}

std::string AppDir() {
    if (g_pubdata && !g_pubdata->m_strAppDir.empty()) return g_pubdata->m_strAppDir;
    return (platform::ProgramDir() / "").string();
}

bool GbkToUtf8(std::string_view in, std::string& out) {
    auto r = platform::GbkToUtf8(in);
    if (!r.ok()) return false;
    out = std::move(r.text);
    return true;
}

bool Utf8ToGbk(std::string_view in, std::string& out) {
    auto r = platform::Utf8ToGbk(in);
    if (!r.ok()) return false;
    out = std::move(r.text);
    return true;
}

std::mutex& CityListLock() {
    return ::CityListLock();
}
std::vector<CityRecord>& CityList() {
    return ::CityList();
}
void ClearPageAddressTable() {
    ::PageAddressTable().clear();
}
void AppendPageAddress(UrlInfoRecord record) {
    ::PageAddressTable().push_back(std::move(record));
}

bool LockStoreMutex(std::chrono::milliseconds wait) {
    const platform::WaitResult r = StoreMutex().Wait(wait);
    // An abandoned mutex is held now: its holder died, SQLite's journal kept the file whole.
    return r == platform::WaitResult::Signaled || r == platform::WaitResult::Abandoned;
}

void UnlockStoreMutex() {
    (void)StoreMutex().Release();
}

}  // namespace clientdb::deps
