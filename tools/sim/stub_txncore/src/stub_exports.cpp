// The stand-in payment core. Each export records its call and answers from the
// script beside the library (see stub_script.h); an export without a script
// line returns 0 and leaves its out-arguments alone.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "stub_script.h"
#include "txncore/exports.h"

namespace {

// Records the call and returns the scripted answer for it, if any.
std::optional<sim::stub::ScriptLine> Call(const char* name, const std::string& args) {
    return sim::stub::RecordCall(reinterpret_cast<const void*>(&Call), sim::stub::kScriptFile,
                                 sim::stub::kCallsFile, name, args);
}

int Result(const std::optional<sim::stub::ScriptLine>& s) {
    return s ? s->result : 0;
}

// Copies the scripted out-text into a caller buffer of `cap` bytes, terminated.
void CopyOut(const std::optional<sim::stub::ScriptLine>& s, char* buf, std::size_t cap) {
    if (!s || !buf || cap == 0) return;
    std::size_t n = std::min(s->out.size(), cap - 1);
    std::memcpy(buf, s->out.data(), n);
    buf[n] = '\0';
}

std::string Text(const char* p) {
    return p ? std::string(p) : std::string("(null)");
}
std::string Num(std::uint64_t v) {
    return std::to_string(v);
}

}  // namespace

// The record is written as "zero" when every byte is 0, else field by field.
TXNCORE_API int init_brisko(const PaySessionInit* init) {
    std::string args = "(null)";
    if (init) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(init);
        if (std::all_of(bytes, bytes + sizeof *init, [](unsigned char b) { return b == 0; })) {
            args = "zero";
        } else {
            args = std::string(init->softVer, strnlen(init->softVer, 32)) + "|" +
                   std::string(init->hardVer, strnlen(init->hardVer, 32)) + "|" + Num(init->pinEchoWindow) +
                   "|" + Num(init->cardNumberWindow) + "|" + Num(init->messageWindow);
        }
    }
    return Result(Call("init_brisko", args));
}

TXNCORE_API int Release_brisko() {
    return Result(Call("Release_brisko", ""));
}

// Out-text: the 5-byte code, then the message.
TXNCORE_API int GetPayError(char* bankCode5, char* frontEndCode5, char* message512) {
    auto s = Call("GetPayError", "");
    if (s && !s->out.empty()) {
        std::string code = s->out.substr(0, 5);
        std::string message = s->out.size() > 5 ? s->out.substr(5) : std::string();
        if (bankCode5) std::memcpy(bankCode5, code.data(), code.size());
        if (frontEndCode5) std::memcpy(frontEndCode5, code.data(), code.size());
        if (message512) CopyOut(sim::stub::ScriptLine{"", 0, message}, message512, 512);
    }
    return Result(s);
}

TXNCORE_API int do_EChangeHWN(std::uint64_t cardNumberWindow, std::uint64_t messageWindow,
                              std::uint64_t pinEchoWindow) {
    return Result(
        Call("do_EChangeHWN", Num(cardNumberWindow) + "|" + Num(messageWindow) + "|" + Num(pinEchoWindow)));
}

// Out-text: the bytes of the buffer (\xHH for binary ones), at most `length`.
TXNCORE_API int checkPosBusiness(unsigned char* out, int length) {
    auto s = Call("checkPosBusiness", std::to_string(length));
    if (s && out && length > 0) std::memcpy(out, s->out.data(), std::min<std::size_t>(s->out.size(), length));
    return Result(s);
}

TXNCORE_API int checkPosFormTms() {
    return Result(Call("checkPosFormTms", ""));
}
TXNCORE_API int StartLitAliv() {
    return Result(Call("StartLitAliv", ""));
}
TXNCORE_API int StopLitAliv() {
    return Result(Call("StopLitAliv", ""));
}

// Out-text: the value written into the flag, in decimal (none: left alone).
TXNCORE_API int do_Check(const char* kind, int* flag) {
    auto s = Call("do_Check", Text(kind));
    if (s && flag && !s->out.empty()) *flag = std::atoi(s->out.c_str());
    return Result(s);
}

TXNCORE_API int do_CDSetMoney(int lamp, const char* amount) {
    return Result(Call("do_CDSetMoney", std::to_string(lamp) + "|" + Text(amount)));
}

// The T+0 query: out-text is the answer (or failure) text of the 1024-byte buffer.
TXNCORE_API int do_T0Query(const char* merchNo, const char* termNo, const char* amount, const char* url,
                           char* answer1024) {
    auto s = Call("do_T0Query", Text(merchNo) + "|" + Text(termNo) + "|" + Text(amount) + "|" + Text(url));
    CopyOut(s, answer1024, 1024);
    return Result(s);
}
