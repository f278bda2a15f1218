#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace sim {

// The stand-in payment form seen from a test: copied into a program folder as
// checkoutslip.so, scripted there and read back. Its calls, in order:
//   SetParam      "NAME=value"; "ORDERINFO" gives "ORDERINFO=" and the block
//                 as its ShowPayForm record below, read at the time of the call
//   SetParamdll   "NAME=set" or "NAME=null"
//   ShowPayForm   lines joined by '\n': "block=" the block's text fields
//                 "/"-joined (number, type, source, kinds, total, market price,
//                 count), one "goods=" line per record of the block's goods
//                 array (fields "/"-joined in record order), then "SQL=" the
//                 last order-row text handed in; all copied while the form
//                 shows, so the cashier must own the records until it returns
//   GetPayResult  "" ; returns the scripted result (none: 0), writes the
//                 scripted out-text as the pay-way number when paid
class StubCheckoutSlip {
public:
    enum class Form { Whole, WithoutGetPayResult, NotALibrary };
    struct Call {
        std::string exportName;
        std::string args;
    };

    explicit StubCheckoutSlip(std::filesystem::path programDir, Form form = Form::Whole);

    // The result GetPayResult returns (1 paid, 0 not) and the pay way it writes.
    void ScriptResult(int paid, int payWay = 1);
    void ClearScript();

    std::vector<Call> Calls() const;
    std::vector<Call> Calls(const std::string& exportName) const;
    void ClearCalls();
    // Of SetParam calls: their names in order, each followed by a blank; the
    // value given to `name` ("(none)" when it was not set).
    static std::string ParamNames(const std::vector<Call>& calls);
    static std::string ParamValue(const std::vector<Call>& calls, const std::string& name);

    const std::filesystem::path& dir() const { return dir_; }
    std::filesystem::path library() const { return dir_ / "checkoutslip.so"; }

private:
    std::filesystem::path dir_;
};

}  // namespace sim
