#include "bankgate/exports.h"

#include "bankgate/bank.h"
#include "bankgate/frame.h"
#include "bankgate/qr.h"

namespace {

// The library's start when it is loaded. A loader cannot be told to refuse the
// library here: a payment library that did not start is left unused instead, so
// the bank operations fail as without it and the QR road works.
__attribute__((constructor)) void StartLibrary() {
    (void)bankgate::InitInstance();
}

}  // namespace

BANKGATE_API int bankall(const char* input, char* output) {
    return bankgate::BankallEntry(input, output);
}

BANKGATE_API int QRSaleEx(const char* input, char* output, const char* orderNo, const char* orderReply,
                          const HostContext* context) {
    if (context) bankgate::AssignCurrentSale(*context);
    return bankgate::QrSaleEntry(input, output, orderNo, orderReply);
}

BANKGATE_API int QRSale(const char* input, char* output) {
    return QRSaleEx(input, output, nullptr, nullptr, nullptr);
}
