#pragma once

// The files that the stub library and its test kit share. Both live in the
// folder of the library (the program folder it was copied into):
//   txncore_stub.txt   one line per scripted answer: export, result, out-text,
//                      separated by tabs; several lines of one export answer
//                      its calls in order and the last one repeats.
//   txncore_calls.txt  one line per call: export, a tab, its arguments.
// Texts are escaped (\\ \t \n \r \xHH) so that any byte fits on one line.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim::stub {

inline constexpr const char* kScriptFile = "txncore_stub.txt";
inline constexpr const char* kCallsFile = "txncore_calls.txt";

std::string Escape(std::string_view raw);
std::string Unescape(std::string_view text);

struct ScriptLine {
    std::string exportName;
    int result = 0;
    std::string out;  // unescaped
};
std::vector<ScriptLine> ParseScript(std::string_view text);
std::string FormatScriptLine(const ScriptLine& line);

struct CallLine {
    std::string exportName;
    std::string args;  // unescaped
};
std::vector<CallLine> ParseCalls(std::string_view text);
std::string FormatCallLine(const CallLine& line);

// For a stand-in library: appends the call to `callsFile` and returns the
// scripted answer of `scriptFile`, both in the folder of the library that holds
// `anchor` (any function of it). The n-th call of an export takes its n-th
// script line, or its last one; nothing when it has none. Safe from any thread.
std::optional<ScriptLine> RecordCall(const void* anchor, const char* scriptFile, const char* callsFile,
                                     const char* exportName, const std::string& args);

// The test side's file work: a script line appended (throws when it cannot
// be written), the calls file read back, a file removed if it is there.
void AppendScriptFile(const std::string& path, const ScriptLine& line);
std::vector<CallLine> ReadCallsFile(const std::string& path);
void RemoveStubFile(const std::string& path);

// Whether the script beside the library has a line for `exportName` (an
// option a test switches on by scripting a name no export has). Records nothing.
bool HasScriptLine(const void* anchor, const char* scriptFile, const char* exportName);

}  // namespace sim::stub
