#pragma once

// The terminal steps of a card flow: swipe, PIN, chip data and the large-amount
// identity input.

#include <atomic>
#include <string>

#include "sale/host.h"

namespace txncore::sale {

// The track-key and input-key texts the terminal link and the terminal share:
// rows "TrackKey" and "InputKey" of Ter_information, else the shipped values.
// The track key is one text for every road (sale, prepaid, pass-through): an
// older store's row "TckKey" moves to "TrackKey" at the first read.
inline constexpr const char* kTrackKeyRow = "TrackKey";
inline constexpr const char* kOldTrackKeyRow = "TckKey";
inline constexpr const char* kTrackKeyDefault = "TK20150601";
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

// The card read that runs on a thread of its own while its starter watches the
// amount. The result is written before the busy flag falls back to false.
struct CardReadJob {
    int mode = 0;
    std::int64_t amount = 0;
    const TermIdentityEx* identity = nullptr;
    char track1[256] = {}, track2[256] = {}, track3[256] = {}, cardNo[64] = {};
    std::atomic<int> result{0};
    std::atomic<bool> busy{false};
};
void CardReadWorker(SaleHost& host, CardReadJob& job);

// Wipes the tracks and PIN block once the request has gone.
void WipeCardSecrets(SaleContext& ctx);

}  // namespace txncore::sale
