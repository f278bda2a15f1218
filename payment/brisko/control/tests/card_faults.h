#pragma once
// What the control's fault and kill tables share: a fault placed on one of the
// host's request types, the host's own count of what it granted, and the
// control's waits scaled so that a silent peer costs seconds.
#include <initializer_list>

#include "card_flow_fixture.h"

namespace brisko::test {

struct HostFault {
    int type;  // the host's request type; 0 none
    sim::BankHostFault fault;
    std::size_t cutAfter;
    const char* result;  // the card reply's result code
    bool silent;
    std::chrono::milliseconds delay{0};  // the answer held back
};

constexpr HostFault kNoFault{0, sim::BankHostFault::None, 0, "000", false};

inline HostFault Fault(int type, sim::BankHostFault f, std::size_t cut = 0) {
    return {type, f, cut, "000", false};
}
inline HostFault Silent(int type) {
    return {type, sim::BankHostFault::None, 0, "000", true};
}
// Answered a second after the control's reply wait ran out: scaled below, a
// sale or void waits 1.2 s and an order query 2 s (so a sale's query still
// hears the host, which answers one link at a time).
inline HostFault AfterTheWait(int type) {
    const bool query = type == 14 || type == 114;
    return {type, sim::BankHostFault::None, 0, "000", false, std::chrono::milliseconds(query ? 3000 : 2200)};
}

struct FaultFlow : CardFlow {
    void SetUp() override {
        setEnv("SUITE_BRISKO_WAIT_SCALE", "0.02");
        CardFlow::SetUp();
    }
    void place(const HostFault& f) {
        if (!f.type) return;
        sim::BankHostScript s;
        s.fault = f.fault;
        s.cutAfter = f.cutAfter;
        s.result = f.result;
        s.silent = f.silent;
        s.delay = f.delay;
        host.script(f.type, s);
    }
    // Requests of these types the host granted, whether or not the answer
    // arrived whole (the replies carry no MAC: a garbled field goes unnoticed).
    int granted(std::initializer_list<int> types) const {
        int n = 0;
        for (const auto& r : host.requests())
            for (int t : types) n += r.type == t && r.answerResult == "000";
        return n;
    }
    static constexpr const char* kOrderMac = "A7B3C9D1";  // the order's MAC for the full-encryption forms
};

}  // namespace brisko::test
