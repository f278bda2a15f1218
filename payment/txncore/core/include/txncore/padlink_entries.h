#pragma once

// The entry points of padlink.so that the payment core binds by name at
// start-up. An entry point that the loaded library lacks (or every one, before
// start-up or after release) is nullptr: each step checks its own first.

#include <string>

#include "padlink/padlink.h"

// X(name) for each of the 48 bound exports, in the order they are bound.
#define TXNCORE_PADLINK_ENTRIES(X)                                                                           \
    X(initcomport)                                                                                           \
    X(initcomport_dpos) X(endcomport) X(findport) X(tellixInit) X(findcomport) X(findcomport_posp)           \
        X(exitcomport) X(GetTerInf) X(GetTerInf_Ex) X(do_save) X(do_change) X(do_update)                     \
            X(sendinitterminal_Landi) X(sendPassThrough_Landi) X(sendprint_Landi) X(sendgettrack_Landi)      \
                X(sendsavetpktak) X(sendbeep) X(sendgettrack) X(sendget_ICtrack) X(sendgetpin) X(sendgetmac) \
                    X(sendeprint) X(sendprint) X(sendtip) X(sendtowellcome) X(GetTerInf_dpos)                \
                        X(findcomport_dpos) X(sendtranscmd_com_dpos) X(exitcomport_dpos) X(init_CustDisPlay) \
                            X(send_CDSetMoney) X(exitcomport_CD) X(sendsavetpktak_Enc) X(sendgetpin_Enc)     \
                                X(sendgettrack_Enc) X(sendtip_Enc) X(sendCreatePack_Enc) X(sendprint_Enc)    \
                                    X(sendgetpin_Enc_new) X(sendgetmac_Enc) X(SendGetOtherInfo)              \
                                        X(SendGetOtherInfo_Enc) X(sendgettrack_IC) X(sendgetICdata)          \
                                            X(sendgettrack_IC_finish) X(listenComAlive)

// The 15 that the text-form start-up binds.
#define TXNCORE_PADLINK_TEXT_FORM_ENTRIES(X)                                                                 \
    X(findcomport)                                                                                           \
    X(exitcomport) X(GetTerInf) X(sendsavetpktak) X(sendbeep) X(sendgettrack) X(sendgetpin) X(sendgetmac)    \
        X(sendeprint) X(sendprint) X(sendtip) X(GetTerInf_dpos) X(findcomport_dpos) X(sendtranscmd_com_dpos) \
            X(exitcomport_dpos)

namespace txncore {

struct PadlinkEntries {
#define TXNCORE_PADLINK_MEMBER(name) decltype(&::name) name = nullptr;
    TXNCORE_PADLINK_ENTRIES(TXNCORE_PADLINK_MEMBER)
#undef TXNCORE_PADLINK_MEMBER
};

inline constexpr int kPadlinkBoundCount = 48;
inline constexpr int kPadlinkTextFormCount = 15;

// The bound entry points of this process.
const PadlinkEntries& Padlink();

// Names of the exports that the last start-up did not find in padlink.so
// (also written to the event log, one row each).
std::string MissingPadlinkExports();  // blank-separated

// Closes the terminal port through padlink's exitcomport / exitcomport_dpos
// when they are bound; 1.
int CallExitComPort();
int CallExitComPortDpos();

}  // namespace txncore
