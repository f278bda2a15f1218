#pragma once

// The order-state notification ("1004") on its own thread, and the print-state
// upload ("3001", message code "0018").

#include <json/value.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "sale/host.h"

namespace txncore::sale {

// What the notification thread and the flow share. The thread keeps its own
// copy of what it sends and a reference to this block, so it never touches the
// flow's records, however long it runs.
class NotifyBlock {
public:
    std::atomic<bool> running{false};
    std::atomic<int> result{0};  // 0 nothing to report, 1 a prompt arrived, -1 failed

    // The thread's last step: not running any more, and the waiting flow told.
    void finish();
    // Waits up to `ms` for finish(); true when the thread no longer runs.
    bool waitFinished(std::uint32_t ms) const;

    void appendPrompt(const std::string& text);
    void setError(const std::string& text);
    // Into the context: result, prompt text appended, error text when set.
    void copyTo(SaleContext& ctx) const;

private:
    mutable std::mutex mu_;
    mutable std::condition_variable finished_;
    std::string prompt_;
    std::string error_;
    bool errorSet_ = false;
};

inline constexpr int kNotifyPostSeconds = 30;

// TransStatus, PaymentType, TransKind and PayChannel of a sale context or a
// dial-up result record (the fields have the same widths in both).
using OrderStates = std::array<std::string, 4>;
template <class Record>
OrderStates OrderStatesOf(const Record& r) {
    return {ReadFixed(r.TransStatus), ReadFixed(r.PaymentType), ReadFixed(r.TransKind),
            ReadFixed(r.PayChannel)};
}
// The order-state notification's request ("1004"; "3004" for prepaid cards).
Json::Value OrderStateRequest(SaleHost& host, const char* transType, const std::string& serial,
                              const TxnOrderRecord& order, const std::string& termNo,
                              const OrderStates& states);

// 1 started; -2 a notification still runs on this block; -1 no thread.
int StartOrderNotifyThread(SaleHost& host, const TxnOrderRecord& order, const TermIdentityEx& id,
                           const SaleContext& ctx, const std::shared_ptr<NotifyBlock>& block);
// The prepaid-card form ("3004").
int StartPrepaidOrderNotifyThread(SaleHost& host, const TxnOrderRecord& order, const TermIdentityEx& id,
                                  const SaleContext& ctx, const std::shared_ptr<NotifyBlock>& block);
// Polls every 500 ms, at most 61 times, while the thread runs; a poll's wait
// ends as soon as the thread finishes.
void WaitForOrderNotify(SaleHost& host, const NotifyBlock& block);
// Joins every notification thread that is still running (the library's release).
void JoinOrderNotifyThreads();

// 1 uploaded; -1 merchant number not 15 characters; -2 all postings failed.
int UploadPrintState(SaleHost& host, const TxnOrderRecord& order, const TermIdentityEx& id, SaleContext& ctx);
// The pass-through form: 1; -1 merchant number not 15 characters; -10 order
// number over 20 characters; -2 all postings failed.
int UploadPospPrintState(SaleHost& host, PospTxnRecord& rec, const TermIdentityEx& id);

}  // namespace txncore::sale
