#pragma once

#include <string>

#include "base/plugin_abi.h"

struct HostContext;
namespace platform {
class Event;
}

// What the exports fill and every page reads: one record per loaded library
// (the form is shown once per load, so it starts from these values each time).
struct PayResult {
    bool paid = false;          // set by the page that completed a payment
    bool reportedPaid = false;  // the paid flag as the form closed
    int payWay = -1;            // 0 bank card, 1 cash, 2 member card, 4 prepaid, 5 wallet
};

// Who shows the pages: the payment form, or the quick cashier's stored-value
// frame (no hot keys, the order links 60 pixels further left with id 35342,
// the chooser without its own footer and its button 1 relabelled "重刷").
enum class PageHost { PayForm, CashierFrame };

struct HostParameters {
    std::string savedOrderFlag;   // "SAVEINDENT": "Y" for a saved order
    std::string totalAmount;      // "MONEY": subtotal plus card fee
    std::string cardFee;          // "FACT"
    std::string subtotal;         // "SUBMONEY"
    std::string orderMessage;     // "JSON": the front-end order message
    std::string orderRow;         // "SQL": the order row's column values (kOrderRowMembers)
    std::string entryCodeText;    // "ENTER": 1 quick, 2 counter, 3 saved order, 4 exhibition
    std::string orderNumber;      // "ORDER"
    bool siblingProduct = false;  // "QFTEXISTS" == "TRUE"
    int checkPos = 0;             // "CHECKPOS": kept, unused
    OrderInfoBlock orderInfo{};   // "ORDERINFO"
    std::string pospJson;         // "POSPJSON"
    int limitFlag = 1;            // "LIMITIP": 0 hides the card and wallet pay ways
    std::string preselectedPayWay;  // "SETSELPAYWAY"
    void* paymentLibrary = nullptr;             // "DLL": the host's txncore module
    platform::Event* terminalEvent = nullptr;   // "EVENT"
    HostContext* hostContext = nullptr;         // ShowPayForm
    std::string storePath;                      // program directory + "client.db"
    PayResult result;
    bool prepaidKeyFlag = false;  // read by the prepaid pages
    PageHost pageHost = PageHost::PayForm;
};

HostParameters& Params();
inline bool InCashierFrame() { return Params().pageHost == PageHost::CashierFrame; }
// Back to the initial values (tests that keep the library loaded).
void ResetParams();

// Stores a parameter by its exact (case-sensitive) name; others are ignored.
void StoreParam(const char* name, const char* value, const void* block);
void StoreHandle(const char* name, void* handle);
// The reported paid flag; writes the pay-way code only when it is true.
bool ReadPayResult(int* payWay);
// A page's payment is made: the paid flag and its pay way are set together
// (on the worker that made it), since an exit drops the page's later steps.
void ReportPaid(int payWay);

// An export of the host's payment library, bound now; nullptr when the
// library or the export is missing. With `missingLog` a miss writes that
// text to the daily log under `tag`.
void* TxnExport(const char* name, const char* tag = nullptr, const char* missingLog = nullptr);
template <class Fn>
Fn TxnFn(const char* name, const char* tag = nullptr, const char* missingLog = nullptr) {
    return reinterpret_cast<Fn>(TxnExport(name, tag, missingLog));
}

// The payment core's exports as the pages call them.
extern "C" {
using PfnNoArgs = int (*)();
using PfnGetPayError = int (*)(char* code8, char* second8, char* text512);
using PfnChangeHwn = int (*)(std::uint64_t cardWindow, std::uint64_t messageWindow, std::uint64_t third);
using PfnPospSale = int (*)(const char*, const char*, const char*, const char*, const char*, const char*,
                            const char*, const char*, const char*, const char*, char*, int);
using PfnPospReverse = int (*)(const char*, const char*, const char*, const char*, const char*, const char*,
                               const char*, const char*, const char*, const char*, char*);
using PfnPospReprint = int (*)(const char*, const char*, const char*, const char*, const char*, const char*,
                               const char*, const char*, char*);
using PfnBriskoSale = int (*)(const char*, const char*, const char*, const char*, const char*, char*, int*, char*,
                              int);
using PfnBriskodposSale = int (*)(const char*, const char*, const char*, const char*, const char*, char*, int*,
                                  char*);
using PfnBriskoReprint = int (*)(const char*, const char*, const char*, const char*, const char*, const char*,
                                 char*, int*);
using PfnOfflineCreateOrder = int (*)(char* buffer30);
using PfnPrintTicket = int (*)(const char* text);
using PfnT0Query = int (*)(const char*, const char*, const char*, const char*, char*);
}
