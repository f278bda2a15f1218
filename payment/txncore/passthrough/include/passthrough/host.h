#pragma once

// What the pass-through road needs beyond the card road's host: the terminal
// link's pass-through, Landi track and print commands, the connection of the
// pass-through terminal and the error state. The exports bind it to the core;
// tests give their own.

#include <string>

#include "sale/host.h"
#include "txncore/records.h"

namespace txncore::posp {

// Result of a command the bound terminal link lacks.
inline constexpr int kNoEntry = -100;

class PospHost {
public:
    virtual ~PospHost() = default;

    // Posting, stores, windows, clock and the print-state upload's host.
    virtual sale::SaleHost& base() = 0;

    // The terminal link's commands (kNoEntry when the link lacks one).
    virtual int passThrough(const PassThroughRequest& req, PassThroughReply& rep) = 0;
    virtual int getTrack(const char* tsType, const char* amount, const unsigned char* keyMaterial,
                         const char* trackKey, char* t1, char* t2, char* t3, char* cardNo) = 0;
    virtual int print(const PassThroughRequest& req, PassThroughReply& rep) = 0;
    virtual int beep(int times) = 0;

    // 1 connected; 99 only a terminal of the older kind; else negative.
    virtual int connectIcTerminal(TermIdentityEx& id) = 0;
    virtual void exitComPort() = 0;
    virtual void preflight() = 0;

    // The error state that GetPayError reports.
    virtual void setFlowState(int state) = 0;
    virtual void setPayError(int state, const std::string& bankCode, const std::string& frontEndCode,
                             const std::string& text) = 0;
};

}  // namespace txncore::posp
