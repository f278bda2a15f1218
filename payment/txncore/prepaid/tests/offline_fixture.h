#pragma once

// The terminal's offline mode through txncore.so: the download, upload and
// switch entries and the terminal's next stored transaction.

#include <map>
#include <string>

#include "prepaid_fixture.h"

namespace prepaidt {

using SixFn = int (*)(C, C, C, C, C, C);
using ChangeFn = int (*)(C, C, C);

inline constexpr C kTerm = "12345678";  // the simulated terminal's number

inline std::string Str(const sim::Bytes& b) {
    return std::string(b.begin(), b.end());
}

class Offline : public PrepaidLibrary {
public:
    void SetUp() override {
        PrepaidLibrary::SetUp();
        keysOfToday();
        // The suite shares one store and one terminal: each test starts from a
        // fresh store's offline state, whatever ran before it in this process.
        pad().clearScripts();
        setTer("OKN", "");
        setTer("Batchoff", "");
    }
    int down() {
        const std::string u = url();
        return fn<SixFn>("do_offlinedown")("t1", "E001", kMerch, "t4", kInst, u.c_str());
    }
    int up() {
        const std::string u = url();
        return fn<SixFn>("do_offlinupdate")("t1", "E001", kMerch, "t4", kInst, u.c_str());
    }
    // The terminal's next stored transaction.
    void stored(const std::map<std::string, std::string>& tags) {
        sim::TerminalScript s;
        s.tags["<CNO"] = sim::Bytes{'6', '2', '2', '2', '0', '2', '1', '2', '3', '4', '5', '6', '7', '8', '9', '0', '1', '2'};
        s.tags["<UID"] = sim::Bytes{'U', 'I', 'D', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '1'};
        s.tags["<OKA"] = sim::Bytes{'0', '0', '0', '0', '0', '2'};
        for (const auto& [tag, value] : tags) s.tags[tag] = sim::Bytes(value.begin(), value.end());
        pad().script("1038", s);
    }
    sim::Bytes mac(const std::string& text) { return pad().expectedMac(sim::Bytes(text.begin(), text.end())); }
};

}  // namespace prepaidt
