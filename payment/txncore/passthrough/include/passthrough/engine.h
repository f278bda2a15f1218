#pragma once

// The pass-through engine: the terminal runs the bank exchange itself and the
// payment core relays each of its packets to the front end as 4001, cycle by
// cycle, until the terminal's control value 3 ends the run.

#include <cstddef>
#include <string>
#include <vector>

#include "passthrough/host.h"
#include "txncore/records.h"

namespace txncore::posp {

// The caller's result block.
inline constexpr std::size_t kResultBlockSize = 257;

// Results of RunPospPassThrough.
inline constexpr int kRunOk = 1;
inline constexpr int kRunReverse = 9;  // failed after the card may have been charged

// Sales whose packet went to the host, each until its caller is told the end:
// a process that dies in between leaves them here for the next trade to reverse.
inline constexpr const char* kSalesToReverseRow = "PospSalesToReverse";

// One such sale: its reversal's arguments in their order (operator, URL,
// institution, merchant, terminal, business code, amount, currency, order number).
using SaleToReverse = std::vector<std::string>;

void MarkSaleToReverse(sale::SaleHost& host, const PospTxnRecord& rec);
void UnmarkSaleToReverse(sale::SaleHost& host, const std::string& orderNo);
std::vector<SaleToReverse> SalesToReverse(sale::SaleHost& host);

// 1 success (or type 8 ended), 9 to be reversed, -1 command failed or no
// UnionPay success, -2 swipe failed, -4 / -5 the terminal echoed another order
// number / authorisation code, -7 relay failed. The terminal must be connected.
int RunPospPassThrough(PospHost& host, PospTxnRecord& rec);

// 1 card read; -1 none read; -99 the transaction type reads no card.
int SwipeForPassThrough(PospHost& host, PospTxnRecord& rec);

// Sends the record's relay data as 4001 and takes the answer back into the
// record. 0 relayed; 4-10 a field of the wrong length (nothing posted); -2, -3,
// -10, -6, -4, -5, -7, -11, -12, -13 the answer's failures.
int RelayPospToFrontEnd(PospHost& host, PospTxnRecord& rec);

// The text shown for a failed pass-through command; `result` is the terminal's
// answer code for -5. Sets the record's print state for printer answers.
std::string PassThroughFailureText(int commandResult, const PassThroughReply& rep, PospTxnRecord& rec);

// Fills the result block from the terminal's last answer (fixed places, no
// terminators, values cut to their width).
void FillResultBlock(const PassThroughReply& rep, char* block);

// The track tag that the Landi card command and the terminal link share.
std::string LandiTrackTag(sale::SaleHost& host);

// The card number as shown: 13 characters or more keep the first six and the
// last four, '*' between.
std::string MaskForDisplay(const std::string& cardNo);

}  // namespace txncore::posp
