#include "checkoutslip/host_parameters.h"

#include <cstdlib>
#include <cstring>

#include "base/daily_log.h"
#include "platform/module.h"

HostParameters& Params() {
    static HostParameters p;
    return p;
}

void ResetParams() {
    Params() = HostParameters{};
}

namespace {
std::string Text(const char* v) {
    return v ? std::string(v) : std::string();
}
}  // namespace

void StoreParam(const char* name, const char* value, const void* block) {
    if (!name) return;
    HostParameters& p = Params();
    const std::string n(name);
    // First exact match wins; the names are compared case-sensitively.
    if (n == "SAVEINDENT") p.savedOrderFlag = Text(value);
    else if (n == "MONEY") p.totalAmount = Text(value);
    else if (n == "FACT") p.cardFee = Text(value);
    else if (n == "SUBMONEY") p.subtotal = Text(value);
    else if (n == "JSON") p.orderMessage = Text(value);
    else if (n == "SQL") p.orderRow = Text(value);
    else if (n == "ENTER") p.entryCodeText = Text(value);
    else if (n == "ORDER") p.orderNumber = Text(value);
    else if (n == "QFTEXISTS") p.siblingProduct = Text(value) == "TRUE";
    else if (n == "CHECKPOS") p.checkPos = std::atoi(Text(value).c_str());
    else if (n == "ORDERINFO") {
        if (block) std::memcpy(&p.orderInfo, block, sizeof p.orderInfo);
    } else if (n == "POSPJSON") p.pospJson = Text(value);
    else if (n == "LIMITIP") p.limitFlag = std::atoi(Text(value).c_str());
    else if (n == "SETSELPAYWAY") p.preselectedPayWay = Text(value);
}

void StoreHandle(const char* name, void* handle) {
    if (!name) return;
    const std::string n(name);
    if (n == "DLL") Params().paymentLibrary = handle;
    else if (n == "EVENT") Params().terminalEvent = static_cast<platform::Event*>(handle);
}

bool ReadPayResult(int* payWay) {
    const PayResult& r = Params().result;
    if (r.reportedPaid && payWay) *payWay = r.payWay;
    return r.reportedPaid;
}

void ReportPaid(int payWay) {
    Params().result.payWay = payWay;
    Params().result.paid = true;
}

void* TxnExport(const char* name, const char* tag, const char* missingLog) {
    void* fn = platform::FindExport(Params().paymentLibrary, name);
    if (!fn && missingLog) WriteLog(tag, missingLog);
    return fn;
}
