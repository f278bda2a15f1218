#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace sim {

// The stand-in txncore.so seen from a test: copied into a program folder,
// scripted there and read back. The library itself answers every export from
// the script file beside it and appends each call to the calls file.
class StubTxnCore {
public:
    struct Call {
        std::string exportName;
        std::string args;  // the export's arguments as the stub writes them
    };

    // Copies the stub as <dir>/txncore.so and starts with no script and no calls.
    explicit StubTxnCore(std::filesystem::path programDir);

    // The next call of `exportName` returns `result` and writes `out` into its
    // out-argument; script lines of one export are used in order, the last
    // one for every later call. A "progress" line's out-text is what a failed
    // tans_QSY writes into the message window of the last do_EChangeHWN.
    void Script(const std::string& exportName, int result, const std::string& out = {});
    void ClearScript();

    std::vector<Call> Calls() const;
    std::vector<Call> Calls(const std::string& exportName) const;
    void ClearCalls();

    const std::filesystem::path& dir() const { return dir_; }
    // Where the build keeps the stub library.
    static std::filesystem::path BuiltLibrary();

private:
    std::filesystem::path dir_;
};

}  // namespace sim
