#pragma once

#include <string>

struct HostContext;

// The bank-card e-contract: where the merchant signs on the phone, and what
// the front end knows of the signature (request 8014).

// The upload page's address: the web base followed by
// "clientSignUpload/upload.action?UserName=<user>&CYMerchNo=<merchant>&Flag=11",
// the values percent-encoded.
std::string SignUploadAddress(const HostContext& ctx);

struct SignState {
    bool found = false;  // an entry "11" was in ContractData
    std::string status;  // its Status, trimmed
};
// One 8014 exchange (30 s). `found` only for an answer that is JSON, has no
// refusing RetCode and holds an entry whose trimmed Flag is "11".
SignState QuerySignState(const HostContext& ctx);
