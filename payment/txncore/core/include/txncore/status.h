#pragma once

// What every step of a card flow reports: terminal parameters in the terminal
// store, rows of the event log, texts in the caller's windows, and the error
// state that the host reads with GetPayError.

#include <string>

namespace txncore {

struct SaleContext;
struct TxnOrderRecord;
struct TermTxnResult;

// Ter_information of brisko.sqlite; texts are GBK here and UTF-8 in the store.
// A missing row reads as empty and is created empty. `size` includes the
// terminator. Nothing is done without a name or buffer.
void ReadTerParam(const char* name, char* out, int size);
std::string ReadTerParam(const char* name);
void WriteTerParam(const char* name, const char* value);
void WriteTerParamInt(const char* name, int value);

// Env_info of Se.sqlite (the settings store). Empty when missing or unreadable.
std::string ReadEnvParam(const char* name);
void WriteEnvParam(const char* name, const char* value);

// One row of the event log (Log2 of brisko.sqlite): text and title
// ("信息", "警告", "提示", "information"). Secrets are masked by the store.
void LogToStore(const char* text, const char* title);

// "for_brisko_msg" / "for_brisko_card" and the caller's message / card number
// window (posted to the window's UI thread).
void ShowProgressMsg(const char* text);
void ShowPromptMsg(const char* text);
void ShowCardNumber(const char* maskedCardNo);

// The error state (flow state, bank response code, front-end response code,
// message) that GetPayError reports.
int FlowState();
void SetFlowState(int state);
// Sets the whole state at once; the message is cut to 511 bytes.
void SetPayError(int state, const char* bankCode, const char* frontEndCode, const char* message);
// Clears the error state and the answer fields of the context.
void ResetPayError(SaleContext& context);
// When the flow state is not 0: the codes and message from the context
// (StepCode, HostAnswerCode, ErrorText), logged and shown.
void SetPayErrorFromRecord(const TxnOrderRecord* order, const SaleContext& context);
// The same from a dial-up result record.
void SetPayErrorFromReply(const TxnOrderRecord* order, const TermTxnResult& result);
// Empties the answer fields of a dial-up result and resets the error state.
void ResetTermTxnResult(TermTxnResult& result);

// The 319-byte result block of a finished flow; 0, or -1 when either is missing.
inline constexpr int kPayBackInfoSize = 319;
int SetPayBckInfo(const SaleContext* context, char* block);

inline void TraceLine(const char*) {}
inline void TraceLineConst(const char*) {}

}  // namespace txncore
