#pragma once

// What the bank-card road needs of the rest of the payment core: the bound
// terminal link, posting to the front end, the stores, the caller's windows,
// the error state and the clock. The exports bind it to the core; tests give
// their own.

#include <cstdint>
#include <string>

#include "platform/clock.h"
#include "txncore/records.h"

namespace txncore::sale {

// The terminal link's exports that the card road calls. A missing entry is a
// command the bound library lacks.
struct PadApi {
    int (*sendbeep)(int) = nullptr;
    int (*sendtowellcome)() = nullptr;
    int (*sendgettrack)(int, int, int, const unsigned char*, const char*, char*, char*, char*,
                        char*) = nullptr;
    int (*sendgettrack_IC)(int, int, int, const unsigned char*, const char*, char*, char*, char*, char*,
                           char*) = nullptr;
    int (*sendgettrack_Enc)(int, int, int, const void*, char*) = nullptr;
    int (*sendgetICdata)(int, unsigned char*, int*, unsigned char*) = nullptr;
    int (*sendgettrack_IC_finish)(int, const unsigned char*, int, const unsigned char*) = nullptr;
    int (*sendgetpin)(int, int, unsigned char*) = nullptr;
    int (*sendgetpin_Enc)(int, int) = nullptr;
    int (*sendgetmac)(const unsigned char*, int, unsigned char*) = nullptr;
    int (*sendsavetpktak)(const unsigned char*) = nullptr;
    int (*sendsavetpktak_Enc)(const unsigned char*) = nullptr;
    int (*sendprint)(const char*, int) = nullptr;
    int (*sendeprint)(int, int, const char*, int) = nullptr;
    int (*sendprint_Enc)(const unsigned char*, int, int, const char*, int, const char*, int, const void*,
                         char*) = nullptr;
    int (*sendtip)(int, const char*, const char*, const char*, const char*) = nullptr;
    int (*sendtip_Enc)(int, const unsigned char*, int, int, const char*, const char*, const char*,
                       const char*, int*) = nullptr;
    int (*SendGetOtherInfo)(const char*, int, const unsigned char*, const char*, int, char*) = nullptr;
    int (*SendGetOtherInfo_Enc)(const char*, int, const char*, const char*, int) = nullptr;
    int (*sendCreatePack_Enc)(const unsigned char*, int, int*, unsigned char*, int*) = nullptr;
    int (*findport)(int, int*) = nullptr;
    int (*endcomport)() = nullptr;
    // The dial-up terminal.
    int (*GetTerInf_dpos)(void* identity) = nullptr;  // TermIdentityDpos
    int (*findcomport_dpos)() = nullptr;
    int (*initcomport)(int) = nullptr;
    int (*initcomport_dpos)(int) = nullptr;
    int (*exitcomport_dpos)() = nullptr;
    int (*sendtranscmd_com_dpos)(const char*, const char*, int, int, const char*, const char*, int,
                                 const char*, const char*, char*, char*, char*, char*, char*, char*, char*,
                                 char*, char*, char*, char*, char*, char*, char*, char*) = nullptr;
};

// The dial-up terminal's identity as the terminal link fills it.
struct DialupIdentity {
    char merchantNo[30];
    char termNo[30];
    char version[30];
    char field[30];
    char deviceType[30];
    std::int32_t status;
};

// Posting results of the front end (1 success, negative failures).
inline constexpr int kPostOk = 1;

class SaleHost {
public:
    virtual ~SaleHost() = default;

    virtual const PadApi& pad() = 0;

    // One posting: 1 and the reply text, or a negative code. Serialised by the
    // core's posting lock; callable from the notification thread.
    virtual int post(int timeoutSeconds, const std::string& url, const std::string& body,
                     std::string& reply) = 0;
    // The "1111" envelope: sealed text; 1 and the opened text, or a negative code.
    virtual std::string sealEnvelope(const std::string& json) = 0;
    virtual int openEnvelope(const std::string& text, std::string& json) = 0;
    virtual std::string nextSerialNo() = 0;
    virtual std::string hardVersion() = 0;
    virtual std::string softVersion() = 0;

    // Event log of the store (GBK texts; the log path masks secrets) and the
    // caller's message and card-number windows.
    virtual void log(const std::string& text, const char* title) = 0;
    virtual void progress(const std::string& text) = 0;
    virtual void showCardNumber(const std::string& masked) = 0;

    // Rows of Ter_information as GBK text; empty when missing.
    virtual std::string readParam(const char* name) = 0;
    virtual void writeParam(const char* name, const std::string& value) = 0;
    virtual void addIcResult(const std::string& orderNo, const std::string& result,
                             const std::string& text) = 0;
    // "0" debit, "1"/"2" credit; empty when the BIN is unknown.
    virtual std::string findCardType(const std::string& cardNo) = 0;

    virtual void sleepMs(std::uint32_t ms) = 0;
    // How long a pause of `ms` lasts on this host (tests shorten them); the
    // waits that end on a signal use it for their limits.
    virtual std::uint32_t pauseMs(std::uint32_t ms) { return ms; }
    virtual std::uint32_t tickCount() = 0;
    virtual platform::CalendarTime localNow() = 0;
    virtual platform::CalendarTime utcNow() = 0;

    // The flow state and error report read by GetPayError.
    virtual void setFlowState(int state) = 0;
    virtual void resetPayError(SaleContext& ctx) = 0;
    virtual void publishError(const TxnOrderRecord& order, const SaleContext& ctx) = 0;

    // The start of a card flow: pre-flight check, order text, terminal.
    virtual void preflight() = 0;
    virtual void parseSysParams(const std::u16string& text, TxnOrderRecord& order) = 0;
    virtual int connectTerminal(TxnOrderRecord& order, TermIdentityEx& id, SaleContext& ctx) = 0;
    virtual void exitComPort() = 0;

    // The front-end address of the settings store, and the caller's result block.
    virtual std::string frontEndUrl() { return {}; }
    // The terminal port the last pre-flight check read from "ComPort" (0: none).
    virtual int rememberedComPort() { return 0; }
    virtual int payBackInfo(const SaleContext&, char*) { return -1; }

    // The dial-up road's error state.
    virtual void resetTermTxnResult(TermTxnResult& r) = 0;
    virtual void publishReplyError(const TxnOrderRecord& order, const TermTxnResult& r) = 0;
};

}  // namespace txncore::sale
