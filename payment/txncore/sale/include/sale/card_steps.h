#pragma once

// The terminal steps of a card flow: swipe, PIN, chip data and the large-amount
// identity input.

#include <string>

#include "sale/host.h"

namespace txncore::sale {

// The track-key and input-key texts the terminal link and the terminal share:
// rows "TrackKey" and "InputKey" of Ter_information, else the shipped values.
std::string TrackKeyText(SaleHost& host);
std::string InputKeyText(SaleHost& host);

int CardReadMode(std::uint32_t transType);
// Card number from track 2: after the two length digits, up to the last '='
// (at most 24 characters); empty when the track holds none.
std::string CardNoFromTrack2(const std::string& track2);
std::string MaskFirst6Last4(const std::string& cardNo);

int CardSwipeEncWithRetries(SaleHost& host, TxnOrderRecord& order, const TermIdentityEx& id,
                            SaleContext& ctx);
int CardSwipeWithRetries(SaleHost& host, TxnOrderRecord& order, const TermIdentityEx& id, SaleContext& ctx);
int CardSwipeIcWithRetries(SaleHost& host, TxnOrderRecord& order, const TermIdentityEx& id, SaleContext& ctx);
int GetPinEncWithRetries(SaleHost& host, TxnOrderRecord& order, const TermIdentityEx& id, SaleContext& ctx);
int GetPinWithRetries(SaleHost& host, TxnOrderRecord& order, const TermIdentityEx& id, SaleContext& ctx);
int ReadIcCardData(SaleHost& host, TxnOrderRecord& order, const TermIdentityEx& id, SaleContext& ctx);
int FinishIcTransaction(SaleHost& host, TxnOrderRecord& order, const TermIdentityEx& id, SaleContext& ctx);

// 1 done or not needed; -1 argument error; -2 an input failed.
int CollectLargeAmountIdentity(SaleHost& host, int& flag, std::uint8_t keyMode, const TermIdentityEx* id,
                               SaleContext* ctx, const std::uint8_t* feature);
int TerminalInputErrorText(SaleHost& host, int result);

// Wipes the tracks and PIN block once the request has gone.
void WipeCardSecrets(SaleContext& ctx);

}  // namespace txncore::sale
