#pragma once
// The IC road: txncore.so from the control's folder, bound by name, run once
// with the order of the trade.

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/module.h"

namespace brisko {

class CtellixCtrl;

class TxncoreBinder {
public:
    explicit TxncoreBinder(std::filesystem::path folder);
    ~TxncoreBinder();
    TxncoreBinder(const TxncoreBinder&) = delete;
    TxncoreBinder& operator=(const TxncoreBinder&) = delete;

    // 0 ready, -1 library missing, -2 a required export missing, -3 the core refused to start.
    int Load();
    void FillFromOrder(CtellixCtrl& ctrl);
    // The core's result, -1 not loaded, -2 no buffers, -1000 a kind the road does not take.
    int Run();
    // The order's JSON members in their order; a value that begins with '{'
    // goes in as JSON only when it parses as JSON.
    std::string BuildOrderJson() const;
    // "http://host:port/cgi-bin/entrans" from the host setting ("host" or "host:port").
    static std::string FrontEndUrlFor(const std::string& hostSetting);

    std::string Operator, FrontEndUrl, InstitutionNo, MerchantNo, TerminalNo;
    std::string BusinessCode = "B2&2";
    std::string AmountText, Currency = "156";
    char OrderBuffer[96] = {};
    std::string OrderJson;
    char ReplyBuffer[257] = {};
    std::uint8_t LargeAmountFlag = 0;
    std::string AddonDomain, OrigTraceNo;
    int TradeKind = -1;
    bool Loaded = false;
    int LoadResult = -1;

private:
    using SaleFn = int (*)(const char*, const char*, const char*, const char*, const char*, const char*, const char*,
                           const char*, const char*, const char*, char*, int);
    using ReprintFn = int (*)(const char*, const char*, const char*, const char*, const char*, const char*,
                              const char*, const char*, char*);
    using QueryFn = int (*)(const char*, const char*, const char*, const char*, const char*, const char*, char*);
    using ReleaseFn = int (*)();

    std::filesystem::path folder_;
    platform::Module lib_;
    SaleFn sale_ = nullptr;
    ReprintFn reprint_ = nullptr;
    QueryFn query_ = nullptr;
    ReleaseFn release_ = nullptr;  // set once the core was started
};

}  // namespace brisko
