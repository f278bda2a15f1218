#pragma once

// Records that cross the boundary between the payment core and the terminal
// link library: both sides build against this header.

#include <cstddef>
#include <cstdint>
#include <string>

#include "txncore/records.h"  // TermIdentityEx and the pass-through and offline records

extern "C" {

struct TermIdentity {
    char termNo[8];
    char type[4];
    char version[4];
    unsigned char apFte[32];
    std::int32_t status;  // 1 filled, -1 no terminal port
    unsigned char offlineCapable;
};

struct TermIdentityDpos {
    char merchantNo[30];
    char termNo[30];
    char version[30];
    char field[30];
    char deviceType[30];
    std::int32_t status;
};

}  // extern "C"

static_assert(offsetof(TermIdentity, status) == 48, "TermIdentity layout");
static_assert(offsetof(TermIdentityDpos, status) == 152, "TermIdentityDpos layout");

using txncore::OfflineTermReply;
using txncore::OfflineTermRequest;
using txncore::PassThroughReply;
using txncore::PassThroughRequest;
using txncore::TermIdentityEx;
