#pragma once

#include <string>

#include "base/host_context.h"

namespace bankgate {

// The parsed body of a bankall input.
struct BankallRequest {
    char field1[9];
    char field2[9];
    char transType[3];
    char amount[13];
    char check[4];
};

// The reply fields of bankall, in output order.
struct BankallResponse {
    char result[3];
    char zeros4[5];
    char cardNo[21];
    char zeros6[7];
    char amount[13];
    char message[40];  // at most 39 bytes, cut at a character
    char merchNo[16];
    char termNo[9];
    char zeros6b[7];
    char orderDate[7];
    char orderTime[7];
    char zeros12[13];
    char zeros6c[7];
    char zeros4b[5];
    char check[4];
    char unused[3];  // "00", never put out
};

void ResetBankallResponse(BankallResponse& r);
int SetCharToStc(BankallRequest& req, const std::string& body);
int SetReqChar(const BankallResponse& r, char* output);
int PosSale(BankallResponse& r);
int PosSignIn(BankallResponse& r);
// 1003 after a paid sale: card number, order date and time into the response.
int DownloadSaleOrder(const HostContext& sale, const std::string& orderNo, BankallResponse& r);

int BankallEntry(const char* input, char* output);

}  // namespace bankgate
