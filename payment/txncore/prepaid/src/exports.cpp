// The prepaid-card and offline exports of txncore.so. No exception crosses the boundary.

#include "core_prepaid_host.h"
#include "prepaid/flows.h"

#define PREPAID_EXPORT extern "C" __attribute__((visibility("default")))

namespace pp = txncore::prepaid;

namespace {

// Every family call starts here: the store is made owner-only before keys reach it.
pp::PrepaidHost& Host() {
    pp::ProtectTerminalStore();
    return pp::CorePrepaidHost();
}

}  // namespace

PREPAID_EXPORT int do_CardIn(int mode, int requestKind, const char* url, const char* amount, const char* merchantNo,
                             char* cardNoOut) noexcept {
    try {
        return pp::CardIn(Host(), mode, requestKind, url, amount, merchantNo, cardNoOut);
    } catch (...) {
        pp::DeleteStoredvalueVal();
        return -1;
    }
}

PREPAID_EXPORT int DeleteStoredvalueVal() noexcept {
    return pp::DeleteStoredvalueVal();
}

PREPAID_EXPORT int do_storedvalue_sale(const char* cardNo, const char* userName, const char* reference,
                                       const char* institutionNo, const char* url, const char* sysParams,
                                       const char* jsonParams, char* code3, int* codeLength) noexcept {
    try {
        pp::SaleArgs a;
        a.cardNo = cardNo;
        a.userName = userName;
        a.reference = reference;
        a.institutionNo = institutionNo;
        a.url = url;
        a.sysParams = sysParams;
        a.jsonParams = jsonParams;
        a.code3 = code3;
        a.codeLength = codeLength;
        return pp::StoredvalueSale(Host(), a);
    } catch (...) {
        pp::DeleteStoredvalueVal();
        return -5;
    }
}

PREPAID_EXPORT int do_unstoredvalue_sale(const char* userName, const char* voidReference, const char* stored,
                                         const char* institutionNo, const char* url, const char* sysParams,
                                         char* code3, int* codeLength, char* cardNo20) noexcept {
    try {
        pp::SaleArgs a;
        a.userName = userName;
        a.voidReference = voidReference;
        a.reference = stored;
        a.institutionNo = institutionNo;
        a.url = url;
        a.sysParams = sysParams;
        a.code3 = code3;
        a.codeLength = codeLength;
        a.cardNo20 = cardNo20;
        return pp::StoredvalueVoid(Host(), a);
    } catch (...) {
        pp::DeleteStoredvalueVal();
        return -5;
    }
}

PREPAID_EXPORT int do_storedvalue_quire(const char* userName, const char* reference, const char* institutionNo,
                                        const char* url, const char* sysParams) noexcept {
    try {
        return pp::StoredvalueQuery(Host(), userName, reference, institutionNo, url, sysParams);
    } catch (...) {
        return -5;
    }
}

PREPAID_EXPORT int do_storedvalue_changepasswd(const char* userName, const char* reference,
                                               const char* institutionNo, const char* merchantNo,
                                               const char* url) noexcept {
    try {
        return pp::StoredvalueChangePassword(Host(), userName, reference, institutionNo, merchantNo,
                                             url);
    } catch (...) {
        return -3;
    }
}

PREPAID_EXPORT int do_offlinedown(const char* text1, const char* deviceCode, const char* merchantNo,
                                  const char* text4, const char* institutionNo, const char* url) noexcept {
    try {
        return pp::OfflineDownload(Host(), text1, deviceCode, merchantNo, text4, institutionNo, url);
    } catch (...) {
        return pp::kOfflineNoAnswer;
    }
}

PREPAID_EXPORT int do_offlinupdate(const char* text1, const char* deviceCode, const char* merchantNo,
                                   const char* text4, const char* institutionNo, const char* url) noexcept {
    try {
        return pp::OfflineUpload(Host(), text1, deviceCode, merchantNo, text4, institutionNo, url);
    } catch (...) {
        return pp::kOfflineNoAnswer;
    }
}

PREPAID_EXPORT int do_offchange(const char* switchCode, const char* deviceCode, const char* merchantNo) noexcept {
    try {
        return pp::OfflineChange(Host(), switchCode, deviceCode, merchantNo);
    } catch (...) {
        return -1;
    }
}
