#pragma once

// The library's globals behind the public accessors; only the core's sources
// and its white-box tests see them.

#include <filesystem>
#include <functional>
#include <mutex>
#include <string>

#include "txncore/local_param_db.h"
#include "txncore/padlink_entries.h"
#include "txncore/session.h"

namespace txncore::detail {

// Runs `work` on the settings / terminal store under the store lock. The
// stores are shared by the flows, the notice threads and the keep-alive thread.
void WithSettingsStore(const std::function<void(CLocalParamDb&)>& work);
void WithTerminalStore(const std::function<void(CLocalParamDb&)>& work);

// Start-up steps, shared by the plain and the text form.
void SetVersionNames(const std::string& softVer, const std::string& hardVer);
void SetStoreDirectory(const std::filesystem::path& dir);
// The folder of the plain start-up: txncore::StoreFolderFor the module's folder.
std::filesystem::path DefaultStoreDirectory();
// Opens Se.sqlite (and brisko.sqlite when asked) in the store folder; failures
// are not reported (later reads come back empty).
void OpenStores(const std::filesystem::path& dir, bool terminalStoreToo);
void CloseStores();

// Loads padlink.so from `dir` and binds the 48 (or the text form's 15) entry
// points: 0, -21 when the library cannot be loaded.
int LoadPadlink(const std::filesystem::path& dir, bool textForm);
// Whether a padlink.so other than the one in `dir` is loaded now.
bool PadlinkLoadedElsewhere(const std::filesystem::path& dir);
// Forgets the entry points and unloads the library.
void UnloadPadlink();
// For tests: entry points without a loaded library.
void SetPadlinkForTests(const PadlinkEntries& entries);

// A name of 32 bytes as the start record carries it: up to its first zero, or
// "default" when the 32 bytes hold no zero.
std::string VersionName(const char (&field)[32]);

// Waits for the customer-display threads that are still running.
void JoinDisplayThreads();

}  // namespace txncore::detail

namespace txncore {
// The error state as GetPayError / GetPayError_char report it.
// Bodies of the exports of the checks, the keep-alive and the display.
int CheckPosBusiness(unsigned char* out, int length);
int DoCheck(const char* kind, int* flag);
int CheckPosFormTms();
int StartKeepAlive();
int StopKeepAlive();
bool KeepAliveRunning();
int ShowCustomerDisplayMoney(int lamp, const char* amount);
int ReadPayError(char* bankCode5, char* frontEndCode5, char* message512);
std::string PayErrorText();
}  // namespace txncore
