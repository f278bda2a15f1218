// The bank-card exports of txncore.so. No exception crosses the boundary.

#include "core_host.h"
#include "sale/dialup.h"
#include "sale/model_road.h"
#include "sale/query_flow.h"
#include "sale/reprint.h"
#include "sale/sale_flow.h"
#include "sale/void_flow.h"
#include "sale/voucher.h"

#define SALE_EXPORT extern "C" __attribute__((visibility("default")))

using namespace txncore::sale;

SALE_EXPORT int do_brisko_sale(const char* userName, const char* callerSerial, const char* institutionNo,
                               const char* frontEndUrl, const char* sysParams, char* bankCode3,
                               int* bankCodeLength, char* cardNo20, int largeAmountFlag) noexcept {
    try {
        SaleArgs a;
        a.userName = userName;
        a.callerSerial = callerSerial;
        a.institutionNo = institutionNo;
        a.frontEndUrl = frontEndUrl;
        a.sysParams = sysParams;
        a.bankCode3 = bankCode3;
        a.bankCodeLength = bankCodeLength;
        a.cardNo20 = cardNo20;
        a.largeAmountFlag = largeAmountFlag;
        return RunBankCardSale(CoreHost(), a);
    } catch (...) {
        return -5;
    }
}

SALE_EXPORT int do_briskodpos_printticket(const char* text) noexcept {
    try {
        return PrintTicketOnDefaultPrinter(text);
    } catch (...) {
        return -99;
    }
}

SALE_EXPORT int do_brisko_void(const char* userName, const char* callerSerial, const char* institutionNo,
                               const char* frontEndUrl, const char* sysParams, char* bankCode3,
                               int* bankCodeLength, char* cardNo20) noexcept {
    try {
        VoidArgs a;
        a.userName = userName;
        a.callerSerial = callerSerial;
        a.institutionNo = institutionNo;
        a.frontEndUrl = frontEndUrl;
        a.sysParams = sysParams;
        a.bankCode3 = bankCode3;
        a.bankCodeLength = bankCodeLength;
        a.cardNo20 = cardNo20;
        return RunBankCardVoid(CoreHost(), a);
    } catch (...) {
        return -5;
    }
}

SALE_EXPORT int do_brisko_query(const char* userName, const char* callerSerial, const char* institutionNo,
                                const char* frontEndUrl, const char* merchantNo, char* bankCode3,
                                int* bankCodeLength) noexcept {
    try {
        return RunBalanceQuery(CoreHost(), userName, callerSerial, institutionNo, frontEndUrl, merchantNo,
                               bankCode3, bankCodeLength);
    } catch (...) {
        return -5;
    }
}

SALE_EXPORT int do_brisko_reprint(const char* userName, const char* callerText, const char* institutionNo,
                                  const char* frontEndUrl, const char* orderNo, const char* merchantNo,
                                  char* bankCode3, int* bankCodeLength) noexcept {
    try {
        return RunReprint(CoreHost(), userName, callerText, institutionNo, frontEndUrl, orderNo, merchantNo,
                          bankCode3, bankCodeLength);
    } catch (...) {
        return -1;
    }
}

SALE_EXPORT int do_briskodpos_sale(const char* userName, const char* callerSerial, const char* institutionNo,
                                   const char* frontEndUrl, const char* sysParams, char* bankCode2,
                                   int* codeLength, char* field15) noexcept {
    try {
        DialupArgs a{userName,  callerSerial, institutionNo, frontEndUrl,
                     sysParams, bankCode2,    codeLength,    field15};
        return RunDialupSale(CoreHost(), a);
    } catch (...) {
        return -3;
    }
}

SALE_EXPORT int do_briskodpos_void(const char* userName, const char* callerSerial, const char* institutionNo,
                                   const char* frontEndUrl, const char* sysParams, char* resultCode3,
                                   int* codeLength, char* field15) noexcept {
    try {
        DialupArgs a{userName,  callerSerial, institutionNo, frontEndUrl,
                     sysParams, resultCode3,  codeLength,    field15};
        return RunDialupVoid(CoreHost(), a);
    } catch (...) {
        return -3;
    }
}

SALE_EXPORT int tans_QSY(const char* userName, const char* callerSerial, const char* institutionNo,
                         const char* frontEndUrl, const char* sysParams, char* bankCode3, int* bankCodeLength,
                         char* cardNo20, int largeAmountFlag) noexcept {
    try {
        SaleArgs a;
        a.userName = userName;
        a.callerSerial = callerSerial;
        a.institutionNo = institutionNo;
        a.frontEndUrl = frontEndUrl;
        a.sysParams = sysParams;
        a.bankCode3 = bankCode3;
        a.bankCodeLength = bankCodeLength;
        a.cardNo20 = cardNo20;
        a.largeAmountFlag = largeAmountFlag;
        return RunModelSale(CoreHost(), a);
    } catch (...) {
        return -5;
    }
}

SALE_EXPORT int reprint_other(const char* institutionNo, const char* merchantNo, const void* /*unused*/,
                              const char* orderBlock, const char* outOrderNo, char* resultBlock) noexcept {
    try {
        return RunReprintOther(CoreHost(), institutionNo, merchantNo, orderBlock, outOrderNo, resultBlock);
    } catch (...) {
        return -1;
    }
}
