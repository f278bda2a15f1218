#include "link_store.h"

#include <mutex>
#include <string>

#include "platform/paths.h"
#include "txncore/local_param_db.h"
#include "txncore/store_folder.h"

namespace padlink {

namespace {
std::mutex gDirLock;
std::filesystem::path gDir;
}  // namespace

std::filesystem::path StoreDirectory() {
    {
        std::lock_guard<std::mutex> g(gDirLock);
        if (!gDir.empty()) return gDir;
    }
    // The payment core's store folder, by the same rule: the host's working
    // folder must not decide where the terminal store lies.
    return txncore::StoreFolderFor(platform::ModuleDir(reinterpret_cast<const void*>(&StoreDirectory)));
}

void SetStoreDirectory(const std::filesystem::path& dir) {
    std::lock_guard<std::mutex> g(gDirLock);
    gDir = dir;
}

void WriteLinkParam(const char* name, const char* value) {
    if (!name || !value) return;
    txncore::CLocalParamDb db(txncore::StoreForm::TerminalLink);
    if (db.Open((StoreDirectory() / txncore::kTerminalStoreFile).string()) != 0) return;
    (void)db.SetTerParam(txncore::CLocalParamDb::AnsiToUtf8(name).c_str(),
                         txncore::CLocalParamDb::AnsiToUtf8(value).c_str());
    db.Close();
}

std::string ReadLinkParam(const char* name) {
    txncore::CLocalParamDb db(txncore::StoreForm::TerminalLink);
    const auto path = StoreDirectory() / txncore::kTerminalStoreFile;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return {};  // reading creates nothing
    if (db.Open(path.string()) != 0) return {};
    char buf[txncore::kStoreValueMax + 1] = {};
    const int r = db.GetTerParam(name, buf, txncore::kStoreValueMax);
    db.Close();
    return r == 0 ? std::string(buf) : std::string();  // the row is ASCII
}

void RememberActivePort(int port) {
    WriteLinkParam("LastActiviteCom", std::to_string(port).c_str());
}

}  // namespace padlink
