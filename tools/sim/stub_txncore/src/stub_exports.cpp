// The stand-in payment core. Each export records its call and answers from the
// script beside the library (see stub_script.h); an export without a script
// line returns 0 and leaves its out-arguments alone.

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include <chrono>
#include <thread>

#include "platform/event.h"
#include "platform/paths.h"
#include "platform/ui/messages.h"
#include "stub_script.h"
#include "txncore/exports.h"
#include "txncore/local_param_db.h"

namespace {

// Records the call and returns the scripted answer for it, if any.
std::optional<sim::stub::ScriptLine> Call(const char* name, const std::string& args) {
    return sim::stub::RecordCall(reinterpret_cast<const void*>(&Call), sim::stub::kScriptFile,
                                 sim::stub::kCallsFile, name, args);
}

// The message window of the last do_EChangeHWN: where the core writes its texts.
std::atomic<std::uint64_t> g_messageWindow{0};

// With a "progress" line scripted, a failed sale writes its text into the
// message window as the core does (posted, from the caller's worker).
void ShowFailureText() {
    if (!sim::stub::HasScriptLine(reinterpret_cast<const void*>(&Call), sim::stub::kScriptFile, "progress")) return;
    const auto s = Call("progress", "");
    // The stub links no UI library (it also serves programs without one): the
    // host's own copy, when it has one.
    using Post = decltype(&platform::ui::PostTextMessage);
    static const auto post = reinterpret_cast<Post>(
        dlsym(RTLD_DEFAULT, "_ZN8platform2ui15PostTextMessageEmjRKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEEml"));
    if (const std::uint64_t w = g_messageWindow.load(); s && w && post) (void)post(w, platform::ui::WM_SETTEXT, s->out, 0, 0);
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
    g_messageWindow = messageWindow;
    return Result(
        Call("do_EChangeHWN", Num(cardNumberWindow) + "|" + Num(messageWindow) + "|" + Num(pinEchoWindow)));
}

#ifndef STUB_WITHOUT_CHECK_POS_BUSINESS
// Out-text: the bytes of the buffer (\xHH for binary ones), at most `length`.
TXNCORE_API int checkPosBusiness(unsigned char* out, int length) {
    auto s = Call("checkPosBusiness", std::to_string(length));
    if (s && out && length > 0) std::memcpy(out, s->out.data(), std::min<std::size_t>(s->out.size(), length));
    return Result(s);
}
#endif

TXNCORE_API int checkPosFormTms() {
    return Result(Call("checkPosFormTms", ""));
}
// With a watched terminal event the terminal jobs also record whether the
// event was held (not set) and how many keep-alive stops are not yet started again.
namespace {
std::atomic<platform::Event*> g_watched{nullptr};
std::atomic<int> g_keepAliveDown{0};
std::string Watch() {
    platform::Event* e = g_watched.load();
    if (!e) return {};
    return std::string(e->IsSet() ? "|free" : "|held") + "|ka=" + std::to_string(g_keepAliveDown.load());
}
}  // namespace

TXNCORE_API void StubWatchTerminal(platform::Event* event) {
    g_watched = event;
    g_keepAliveDown = 0;
}

TXNCORE_API int StartLitAliv() {
    --g_keepAliveDown;
    return Result(Call("StartLitAliv", ""));
}
TXNCORE_API int StopLitAliv() {
    ++g_keepAliveDown;
    return Result(Call("StopLitAliv", ""));
}

#ifndef STUB_WITHOUT_DO_CHECK
// Out-text: the value written into the flag, in decimal (none: left alone).
TXNCORE_API int do_Check(const char* kind, int* flag) {
    auto s = Call("do_Check", Text(kind));
    if (s && flag && !s->out.empty()) *flag = std::atoi(s->out.c_str());
    return Result(s);
}
#endif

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

// ---- the bank-card roads of the host's payment dialog ----

// Out-text: the card number written into the 33-byte buffer.
TXNCORE_API int do_brisko_sale(const char* userName, const char* callerSerial, const char* institutionNo,
                               const char* frontEndUrl, const char* sysParams, char* bankCode3,
                               int* bankCodeLength, char* cardNo20, int largeAmountFlag) {
    (void)bankCode3;
    (void)bankCodeLength;
    auto s = Call("do_brisko_sale", Text(userName) + "|" + Text(callerSerial) + "|" + Text(institutionNo) + "|" +
                                        Text(frontEndUrl) + "|" + Text(sysParams) + "|" +
                                        std::to_string(largeAmountFlag) + Watch());
    CopyOut(s, cardNo20, 33);
    return Result(s);
}

// The dial-up terminal sale of the member card; out-text: the card number.
TXNCORE_API int do_briskodpos_sale(const char* userName, const char* callerSerial, const char* institutionNo,
                                   const char* frontEndUrl, const char* sysParams, char* bankCode3,
                                   int* bankCodeLength, char* cardNo33) {
    (void)bankCode3;
    (void)bankCodeLength;
    auto s = Call("do_briskodpos_sale", Text(userName) + "|" + Text(callerSerial) + "|" + Text(institutionNo) + "|" +
                                            Text(frontEndUrl) + "|" + Text(sysParams) + Watch());
    CopyOut(s, cardNo33, 33);
    return Result(s);
}

TXNCORE_API int do_brisko_reprint(const char* userName, const char* callerText, const char* institutionNo,
                                  const char* frontEndUrl, const char* orderNo, const char* merchantNo,
                                  char* bankCode3, int* bankCodeLength) {
    (void)bankCode3;
    (void)bankCodeLength;
    return Result(Call("do_brisko_reprint", Text(userName) + "|" + Text(callerText) + "|" + Text(institutionNo) +
                                                "|" + Text(frontEndUrl) + "|" + Text(orderNo) + "|" +
                                                Text(merchantNo) + Watch()));
}

TXNCORE_API int do_briskodpos_printticket(const char* text) {
    return Result(Call("do_briskodpos_printticket", Text(text)));
}

// The order argument is the host's order-info block: its first 32 bytes (the
// order number) and the 12-digit total at byte 52 are written.
static std::string OrderBlock(const char* block) {
    if (!block) return "(null)";
    return std::string(block, strnlen(block, 32)) + "/" + std::string(block + 52, strnlen(block + 52, 14));
}

// Every text field of the block, "/"-joined (number, type, source, kinds,
// total, market price, count); written only when the script has a line for
// "RecordBlocks", after the order text.
static std::string BlockFields(const char* block) {
    if (!sim::stub::HasScriptLine(reinterpret_cast<const void*>(&Call), sim::stub::kScriptFile, "RecordBlocks"))
        return {};
    if (!block) return "|(null)";
    static const int offsets[][2] = {{0, 32}, {32, 5}, {37, 5}, {42, 10}, {52, 14}, {66, 14}, {80, 12}};
    std::string out;
    for (const auto& f : offsets)
        out += (out.empty() ? "|" : "/") + std::string(block + f[0], strnlen(block + f[0], std::size_t(f[1])));
    return out;
}

// The cashier control's IC road: as the core does, a progress text and the
// card number go into brisko.sqlite beside the library while the trade runs;
// the trade then lasts SIM_STUB_TXNCORE_HOLD_MS (0 unless set).
static void CashierProgress() {
    txncore::CLocalParamDb db(txncore::StoreForm::CashierControl);
    if (db.Open((platform::ModuleDir(reinterpret_cast<const void*>(&CashierProgress)) / "brisko.sqlite").string()) ==
        0) {
        (void)db.SetTerParam("for_brisko_msg", u8"请刷卡");  // the store keeps UTF-8
        (void)db.SetTerParam("for_brisko_card", "6217990000001234");
        db.Close();
    }
    if (const char* hold = std::getenv("SIM_STUB_TXNCORE_HOLD_MS"))
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(hold)));
}

// Out-text: the 257-byte result block.
TXNCORE_API int POSP_Sale(const char* op, const char* url, const char* inst, const char* merch, const char* term,
                          const char* biz, const char* amount, const char* currency, const char* orderNo,
                          const char* orderText, char* result, int flag) {
    CashierProgress();
    auto s = Call("POSP_Sale", Text(op) + "|" + Text(url) + "|" + Text(inst) + "|" + Text(merch) + "|" + Text(term) +
                                   "|" + Text(biz) + "|" + Text(amount) + "|" + Text(currency) + "|" +
                                   OrderBlock(orderNo) + "|" + Text(orderText) + BlockFields(orderNo) + "|" +
                                   std::to_string(flag) + Watch());
    if (s && result) {
        std::memcpy(result, s->out.data(), std::min<std::size_t>(s->out.size(), 256));
        result[std::min<std::size_t>(s->out.size(), 256)] = '\0';
    }
    return Result(s);
}

TXNCORE_API int POSP_reverse(const char* op, const char* url, const char* inst, const char* merch,
                             const char* term, const char* biz, const char* amount, const char* currency,
                             const char* orderNo, const char* orderText, char* result) {
    (void)result;
    return Result(Call("POSP_reverse", Text(op) + "|" + Text(url) + "|" + Text(inst) + "|" + Text(merch) + "|" +
                                           Text(term) + "|" + Text(biz) + "|" + Text(amount) + "|" +
                                           Text(currency) + "|" + OrderBlock(orderNo) + "|" + Text(orderText) +
                                           BlockFields(orderNo)));
}

TXNCORE_API int POSP_RePrint(const char* op, const char* url, const char* inst, const char* merch,
                             const char* term, const char* biz, const char* voucher, const char* orderNo,
                             char* result) {
    (void)result;
    CashierProgress();
    return Result(Call("POSP_RePrint", Text(op) + "|" + Text(url) + "|" + Text(inst) + "|" + Text(merch) + "|" +
                                           Text(term) + "|" + Text(biz) + "|" + Text(voucher) + "|" +
                                           OrderBlock(orderNo) + BlockFields(orderNo) + Watch()));
}

TXNCORE_API int POSP_Signin(const char* op, const char* url, const char* inst, const char* merch,
                            const char* term, const char* biz, char* result) {
    (void)result;
    return Result(Call("POSP_Signin", Text(op) + "|" + Text(url) + "|" + Text(inst) + "|" + Text(merch) + "|" +
                                          Text(term) + "|" + Text(biz)));
}

TXNCORE_API int POSP_Query(const char* op, const char* url, const char* inst, const char* merch, const char* term,
                           const char* biz, char* result) {
    CashierProgress();
    auto s = Call("POSP_Query", Text(op) + "|" + Text(url) + "|" + Text(inst) + "|" + Text(merch) + "|" + Text(term) +
                                    "|" + Text(biz));
    CopyOut(s, result, 257);
    return Result(s);
}

TXNCORE_API int POSP_Sale_IC(const char* op, const char* url, const char* inst, const char* merch,
                             const char* term, const char* biz, const char* amount, const char* currency,
                             const char* orderNo, const char* orderText, char* result) {
    (void)result;
    return Result(Call("POSP_Sale_IC", Text(op) + "|" + Text(url) + "|" + Text(inst) + "|" + Text(merch) + "|" +
                                           Text(term) + "|" + Text(biz) + "|" + Text(amount) + "|" +
                                           Text(currency) + "|" + OrderBlock(orderNo) + "|" + Text(orderText)));
}

TXNCORE_API int PlusPos_DownOrder(const char* url, const char* inst, const char* merch, const char* term,
                                  const char* biz, const char* query, char* out) {
    (void)out;
    return Result(Call("PlusPos_DownOrder", Text(url) + "|" + Text(inst) + "|" + Text(merch) + "|" + Text(term) +
                                                "|" + Text(biz) + "|" + Text(query)));
}

// Out-text: the order number written into the 32-byte buffer.
TXNCORE_API int OfflineCreateOrder(char* buffer) {
    auto s = Call("OfflineCreateOrder", "");
    CopyOut(s, buffer, 32);
    return Result(s);
}

// ---- the stored-value and wallet roads of the payment form ----

// The card read (mode 0) or the no-card mode (1); out-text: the card number.
TXNCORE_API int do_CardIn(int mode, int requestKind, const char* url, const char* amount, const char* merchantNo,
                          char* cardNo30) {
    auto s = Call("do_CardIn", std::to_string(mode) + "|" + std::to_string(requestKind) + "|" + Text(url) + "|" +
                                   Text(amount) + "|" + Text(merchantNo));
    CopyOut(s, cardNo30, 30);
    return Result(s);
}

TXNCORE_API int do_storedvalue_sale(const char* cardNo, const char* userName, const char* reference,
                                    const char* institutionNo, const char* url, const char* sysParams,
                                    const char* jsonParams, char* code3, int* codeLength) {
    (void)code3;
    (void)codeLength;
    return Result(Call("do_storedvalue_sale", Text(cardNo) + "|" + Text(userName) + "|" + Text(reference) + "|" +
                                                  Text(institutionNo) + "|" + Text(url) + "|" + Text(sysParams) +
                                                  "|" + Text(jsonParams)));
}

// The wallet's card sale; out-text: the card number.
TXNCORE_API int tans_QSY(const char* userName, const char* callerSerial, const char* institutionNo,
                         const char* frontEndUrl, const char* sysParams, char* bankCode3, int* bankCodeLength,
                         char* cardNo33, int largeAmountFlag) {
    (void)bankCode3;
    (void)bankCodeLength;
    auto s = Call("tans_QSY", Text(userName) + "|" + Text(callerSerial) + "|" + Text(institutionNo) + "|" +
                                  Text(frontEndUrl) + "|" + Text(sysParams) + "|" + std::to_string(largeAmountFlag));
    CopyOut(s, cardNo33, 33);
    if (Result(s) != 1 && Result(s) != 2) ShowFailureText();
    return Result(s);
}
