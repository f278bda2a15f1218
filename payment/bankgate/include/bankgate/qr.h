#pragma once

#include <string>

namespace bankgate {

// The outcome of one QR call, written into the caller's output as five fields.
struct QrSaleResult {
    char resultCode[11];
    char returnCode[100];
    char message[512];
    char orderNo[100];
    char replyText[512];
};

QrSaleResult& QrResult();
// Appends the five "%04d"-prefixed fields; nothing when either pointer is null.
void WriteQrResultText(const QrSaleResult* r, char* output);

// A payment code for the log: a few leading and trailing characters, stars between.
std::string MaskCode(const std::string& code);

int PayWeChatByCustomerCode(std::string amount, std::string code, std::string orderNo, std::string addon,
                            QrSaleResult* r);
int PayWeChatByShownCode(std::string amount, std::string orderNo, std::string addon, QrSaleResult* r);
int PayAlipayByCustomerCode(std::string amount, std::string code, std::string orderNo, std::string addon,
                            QrSaleResult* r);
int PayAlipayByShownCode(std::string amount, std::string orderNo, std::string addon, QrSaleResult* r);
int QueryTradeS(std::string orderNo, QrSaleResult* r);
int QueryTradeSAL(std::string orderNo, QrSaleResult* r);

// The entry behind QRSaleEx and QRSale.
int QrSaleEntry(const char* input, char* output, const char* orderNo, const char* orderReply);

}  // namespace bankgate
