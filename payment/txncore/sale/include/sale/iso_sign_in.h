#pragma once

// The ISO 8583 sign-ins of the prepaid-card, offline and card-in roads ("4005"):
// a 0800 message in the host envelope, its keys loaded and kept.

#include <cstdint>
#include <string>
#include <vector>

#include "sale/host.h"

namespace txncore::sale {

// The 24-byte envelope key block the payment core shares with the front end:
// the row "IsoEnvelopeKey" (48 hex digits) of Ter_information, else the shipped
// value. Its first 8 bytes are the envelope's second key too.
std::vector<std::uint8_t> IsoEnvelopeKeyBlock(SaleHost& host);

enum class IsoForm { Prepaid, Offline, SignPack };

// 1 signed in; -1 refused, no keys or keys refused; -2 post failed; -3 not
// JSON; -4/-5/-6 echo checks; -7 not hexadecimal.
int IsoSignIn(IsoForm form, SaleHost& host, TxnOrderRecord& order, const TermIdentityEx& id, SaleContext& ctx,
              int timeoutSeconds);
int IsoSignInWithRetries(SaleHost& host, TxnOrderRecord& order, const TermIdentityEx& id, SaleContext& ctx);
int SendSignPackWithRetries(SaleHost& host, TxnOrderRecord& order, const TermIdentityEx& id,
                            SaleContext& ctx);

int CheckPrepaidSignInDate(SaleHost& host, char* keyText, int& keyLength);
int SendPrepaidKeysToTerminal(SaleHost& host, const char* keyText, const int& keyLength);
void ClearPrepaidSignIn(SaleHost& host);
void ClearPrepaidSignIn16(SaleHost& host);

// Hex rows: `size` characters read into bytes at the start of the zero-filled buffer.
void ReadTerParamHex(SaleHost& host, const char* name, std::uint8_t* buffer, int size);
void WriteTerParamHex(SaleHost& host, const char* name, const std::uint8_t* bytes, int count);

}  // namespace txncore::sale
