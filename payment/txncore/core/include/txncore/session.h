#pragma once

// The process-wide state of the payment core that the start-up sets and the
// release undoes: the caller's version names and windows, the store folder,
// the two payment stores and the four locks.

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>

namespace txncore {

class CLocalParamDb;
struct TxnOrderRecord;
struct SaleContext;
struct TermIdentityEx;

// A window of the host (a handle of the platform's window layer); 0 for none.
using WindowHandle = std::uint64_t;

// The version names of the start record ("SoftVer", "HardVer" of every request).
std::string SoftVer();
std::string HardVer();

struct CallerWindows {
    WindowHandle pinEcho = 0;
    WindowHandle cardNumber = 0;
    WindowHandle message = 0;
};
CallerWindows Windows();
void SetWindows(const CallerWindows& w);

// The folder of the payment stores: txncore::StoreFolderFor the folder of
// txncore.so (two levels above a folder named ...bin only where padlink.so lies).
std::filesystem::path StoreDirectory();
// The folder of txncore.so itself.
std::filesystem::path ModuleDirectory();

// Locks shared by the flows and the library's threads. They live as long as
// the library, so a thread still inside one when the host releases the core
// never meets a destroyed lock.
std::recursive_mutex& TerminalPortLock();  // keep-alive thread and do_Check
std::recursive_mutex& DisplayLock();       // customer-display threads
std::recursive_mutex& PostingLock();       // one front-end transfer at a time

// The global transaction objects of the cashier-API family (empty until
// AllocTxnObjects; freed by DeleteOtherValues and by the release).
TxnOrderRecord* GlobalOrder();
SaleContext* GlobalContext();
TermIdentityEx* GlobalIdentity();
// 0 when all three exist, -1 when making one fails (those made before stay).
int AllocTxnObjects();
// Frees the three and clears them; 0.
int DeleteOtherValues();

}  // namespace txncore
