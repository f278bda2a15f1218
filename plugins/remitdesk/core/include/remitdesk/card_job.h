#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "base/host_context.h"
#include "base/plugin_abi.h"
#include "platform/event.h"
#include "remitdesk/settings.h"

// The card payment and reprint of a payout order on the payment terminal,
// through the payment core txncore.so, without window code: the dialog runs
// it on a worker and hears from it through the hooks (which post to it).
namespace remit {

struct CardJobHooks {
    // The order number for the address report (before the core is loaded).
    std::function<void(const std::string& orderNo)> reportOrder;
    // A text for the status (8039) or result (8040) label.
    std::function<void(int label, const std::string& text)> setLabel;
    // The job waits for the terminal (true) or has it / gave up (false).
    std::function<void(bool waiting)> waiting;
};

// Result codes of a job: 0 success, 1 the core failed or an export was
// missing, -1 the library or the terminal event was unusable, or an exception.
class CardJob {
public:
    static constexpr int kStatusLabel = 8039, kResultLabel = 8040;

    CardJob(const HostContext& ctx, platform::Event* terminal, CardJobHooks hooks, Pauses pauses);

    void SetOrder(const std::string& orderNo, const std::string& orderText, const std::string& amount);
    // The windows the core writes its step and result texts into.
    void SetLabelWindows(std::uint64_t status, std::uint64_t result);
    // Ends a wait for the terminal (not a sale under way).
    void Cancel() { cancel_ = true; }
    void ResetCancel() { cancel_ = false; }
    // The bank-card sale alone, as another plug-in carries it: no pass-through
    // road, no large-amount check, and without a terminal event no wait for one.
    void SetSaleOnly(bool on) { saleOnly_ = on; }

    // Reads the terminal type from brisko.sqlite, then pays (mode 1) or reprints (2).
    int Run(int mode);
    int Pay();
    int Reprint();

    bool passThrough() const { return passThrough_; }
    const std::string& orderJson() const { return orderJson_; }
    int largeFlag() const { return large_; }
    const std::string& orderNo() const { return orderNo_; }

private:
    bool TakeTerminal();
    void ReadTerminalKind();

    const HostContext& ctx_;
    platform::Event* terminal_;
    CardJobHooks hooks_;
    Pauses pauses_;
    std::string orderNo_, orderText_, amount_;
    std::uint64_t statusWnd_ = 0, resultWnd_ = 0;
    std::atomic<bool> cancel_{false};
    bool passThrough_ = false;
    bool saleOnly_ = false;
    // Computed once per dialog, by the first payment attempt.
    std::string orderJson_, fen_;
    int large_ = 0;
    OrderInfoBlock block_{};
};

}  // namespace remit
