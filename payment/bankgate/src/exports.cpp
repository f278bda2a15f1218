#include "bankgate/exports.h"

#include "bankgate/frame.h"
#include "bankgate/qr.h"

namespace {

// The library's start when it is loaded. A loader cannot be told to refuse the
// library here, so a refused start makes the exports refuse their work instead.
__attribute__((constructor)) void StartLibrary() {
    (void)bankgate::InitInstance();
}

}  // namespace

BANKGATE_API int bankall(const char* input, char* output) {
    bankgate::WriteDailyLog(input ? input : "", "intput");
    return -1;
}

BANKGATE_API int QRSaleEx(const char* input, char* output, const char* orderNo, const char* orderReply,
                          const HostContext* context) {
    if (context) bankgate::AssignCurrentSale(*context);
    return bankgate::QrSaleEntry(input, output, orderNo, orderReply);
}

BANKGATE_API int QRSale(const char* input, char* output) {
    return QRSaleEx(input, output, nullptr, nullptr, nullptr);
}
