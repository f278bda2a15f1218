#pragma once

// The relay's window: a captionless picture window with the status line and
// the exit button, which counts down to closing once the update has ended.

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/image.h"
#include "termfleet/tms_relay.h"

class CUIButton;
class CUILabel;

class CTermfleetDlg : public platform::ui::Dialog {
public:
    static constexpr int kStatusLabel = 1001;
    static constexpr int kTitleLabel = 1002;
    static constexpr int kHintLabel = 1003;
    static constexpr int kExitButton = 2;
    static constexpr std::uint32_t kShowTextMessage = 0x8000 + 101;  // WM_APP + 101

    // `storeDir` holds brisko.sqlite (empty: the working folder; the program
    // passes the payment core's store folder).
    CTermfleetDlg(termfleet::TmsServerAddress server, std::filesystem::path storeDir = {});
    ~CTermfleetDlg() override;

    bool WorkerRunning() const { return running_; }
    // Gives the port back when the program ends while the update still runs.
    void ReleasePortForExit();

    CUIButton* exitButton() const { return exit_.get(); }
    CUILabel* statusLabel() const { return status_.get(); }
    int countdown() const { return countdown_; }

    // The worker's procedure: the update with the server address.
    int DlgStartUpdate();

protected:
    bool OnInitDialog() override;
    void OnPaint() override;
    void OnTimer(std::uintptr_t id) override;
    platform::ui::LResult WindowProc(const platform::ui::Message& msg) override;
    void OnDestroy() override;
    // Escape closes only when the exit button may.
    void OnCancel() override;

private:
    termfleet::TmsServerAddress server_;
    termfleet::TmsStore store_;
    std::unique_ptr<termfleet::TmsRelay> relay_;
    platform::ui::Image background_;
    std::unique_ptr<CUIButton> exit_;
    std::unique_ptr<CUILabel> status_;
    std::unique_ptr<platform::ui::Static> title_, hint_;
    std::unique_ptr<platform::ui::Button> ok_;
    std::thread worker_;
    std::atomic<bool> running_{false};
    int countdown_ = 5;
};
