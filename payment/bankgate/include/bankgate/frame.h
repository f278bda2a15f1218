#pragma once

#include <string>

#include "base/host_context.h"

namespace bankgate {

// The library's application object: the state of the bank sale in progress.
struct CbankgateApp {
    std::string currentOrderNo;  // offline order number of the sale in progress
    std::string addonDomain;     // additional-field text of that sale's order
};

CbankgateApp& App();
// The library's one sale record, built with the host record's defaults.
HostContext& CurrentSale();
// Copies the leading part of the caller's record (up to the OS code text); the
// later members keep their values.
void AssignCurrentSale(const HostContext& from);

// What happens when the library is loaded; false when txncore.so is present but
// does not start.
bool InitInstance();
// True after InitInstance returned false: the payment library is then not used.
bool LoadRefused();

// The registry switch of the daily log.
int ReadLogFlag(bool& needsDefault);
int WriteLogFlagDefault();
bool LogEnabled();
void SetLogSwitch(int value);  // tests
void WriteDailyLog(const std::string& content, const std::string& title);

// Settings under the log switch's key, with their defaults.
std::string FrontEndHost();  // "FrontEndHost", default 127.0.0.1

// Eight characters from the volume serial of the drive that holds the host program.
std::string MakeTillNumber();
std::string TillNumberFromSerial(unsigned serial);

// 1 loaded and started, 0 loaded but init_brisko failed, -1 not loaded.
int LoadPaymentLibrary();
// The export `name` of txncore.so, or nullptr when it is not loaded or lacks it.
void* PaymentExport(const char* name);
bool CreateOfflineOrderNo(std::string& out);

}  // namespace bankgate
