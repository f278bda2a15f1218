/*
 * Binds the pass-through engine's host interface to the core: each call goes straight to the card
 * road's host, to an entry of the bound terminal link or to a core function. Nothing is kept
 * between calls, so one shared object serves all callers.
 */
#include "core_posp_host.h"

#include "core_host.h"
#include "txncore/padlink_entries.h"
#include "txncore/status.h"
#include "txncore/terminal.h"

namespace txncore::posp {

namespace {

class Host final : public PospHost {
public:
    sale::SaleHost& base() override { return sale::CoreHost(); }
    int passThrough(const PassThroughRequest& req, PassThroughReply& rep) override {
        // The entry is fetched at each call and tested before use, so a link without it answers
        // -100 instead of being called through null. The other link commands follow the same
        // pattern.
        const auto f = Padlink().sendPassThrough_Landi;
        return f ? f(&req, &rep) : kNoEntry;
    }
    int getTrack(const char* tsType, const char* amount, const unsigned char* keyMaterial, const char* trackKey,
                 char* t1, char* t2, char* t3, char* cardNo) override {
        const auto f = Padlink().sendgettrack_Landi;
        return f ? f(tsType, amount, keyMaterial, trackKey, t1, t2, t3, cardNo) : kNoEntry;
    }
    int print(const PassThroughRequest& req, PassThroughReply& rep) override {
        const auto f = Padlink().sendprint_Landi;
        return f ? f(&req, &rep) : kNoEntry;
    }
    int beep(int times) override {
        const auto f = Padlink().sendbeep;
        return f ? f(times) : kNoEntry;
    }
    int connectIcTerminal(TermIdentityEx& id) override { return ConnectIcTerminal(&id); }
    void exitComPort() override { CallExitComPort(); }
    void preflight() override { (void)PreflightCheck(); }
    void setFlowState(int state) override { SetFlowState(state); }
    void setPayError(int state, const std::string& bankCode, const std::string& frontEndCode,
                     const std::string& text) override {
        // These pointers last only as long as the caller's strings, so they are good for the
        // duration of this call.
        SetPayError(state, bankCode.c_str(), frontEndCode.c_str(), text.c_str());
    }
};

}  // namespace

PospHost& CorePospHost() {
    static Host host;  // no state of its own
    return host;
}

}  // namespace txncore::posp
