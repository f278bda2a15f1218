#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "base/kept_worker.h"
#include "commonui/ui_button.h"
#include "commonui/ui_label.h"
#include "platform/joining_thread.h"
#include "platform/ui/dialog.h"
#include "remitdesk/card_job.h"

// The modal dialog in which a payout is paid by bank card on the terminal, or
// its voucher printed again. The job runs on a worker; the dialog hears from
// it by messages and is locked while it runs.
class CShowprintdlg : public platform::ui::Dialog {
public:
    static constexpr int kPay = 8116, kCancel = 8117, kStatus = 8039, kResult = 8040, kHint = 13141;
    static constexpr std::uint32_t kJobDone = platform::ui::WM_USER + 0x3C0,
                                   kJobLabel = platform::ui::WM_USER + 0x3C1,
                                   kJobWaiting = platform::ui::WM_USER + 0x3C2;

    explicit CShowprintdlg(platform::ui::Window* parent);
    // With the caller's title (the other plug-ins that carry the dialog).
    CShowprintdlg(const std::string& title, platform::ui::Window* parent);
    ~CShowprintdlg() override;

    // Also on a window made beforehand (CreateHidden), whose controls were
    // laid out before the order was known.
    void SetData(const std::string& orderNo, const std::string& orderText, const std::string& amount,
                 int mode);
    void SetAutoClose(bool on) { autoClose_ = on; }
    // Before DoModal: the bank-card sale only (see CardJob::SetSaleOnly).
    void SetSaleOnly(bool on);
    // Before DoModal: the job runs on the caller's kept worker, not on a
    // thread of its own. The worker must outlive the dialog; a wait for the
    // job also waits for the worker's other jobs.
    void SetWorker(KeptWorker* worker) { kept_ = worker; }
    // A job the dialog's end left running (an exit ends the dialog as
    // cancelled whatever the terminal does) is waited for, and its result
    // taken as the dialog takes it (m_bPaid); a wait for the terminal is given
    // up. Done as the window goes, so m_bPaid holds when DoModal returns.
    void FinishJob();
    bool m_bAutoStart = false;
    bool m_bPaid = false;

    // ---- for tests and the demo ----
    int mode() const { return mode_; }
    const std::string& amount() const { return amount_; }
    bool running() const { return running_; }
    int lastResult() const { return lastResult_; }
    int jobs() const { return jobs_; }
    CUIButton& PayButton() { return pay_; }
    CUIButton& CancelButton() { return cancel_; }
    std::string ResultText() const { return resultText_; }
    std::string StatusText() const { return statusText_; }
    const remit::CardJob& Job() const { return *job_; }

    platform::ui::LResult WindowProc(const platform::ui::Message& msg) override;

protected:
    bool OnInitDialog() override;
    void OnShowWindow(bool show, unsigned status) override;
    // OnPaint fills the whole client: the erase's fill would only be painted over.
    bool OnEraseBkgnd(platform::ui::Dc&) override { return true; }
    void OnPaint() override;
    bool OnCommand(unsigned id, unsigned code, platform::ui::Hwnd control) override;
    void OnOK() override { StartJob(); }
    void OnCancel() override;
    void OnDestroy() override;

private:
    void StartJob();
    void ShowData();
    void JoinJob();
    void JobDone(int result);
    void Close();
    void Notice(bool needTerminal);
    void SetResult(const std::string& text);
    void SetStatus(const std::string& text);

    std::string orderNo_, orderText_, amount_;
    int mode_ = 1;
    bool autoClose_ = true;
    bool saleOnly_ = false;
    bool running_ = false;
    bool waiting_ = false;
    bool closed_ = false;  // the close's notice is out; the hide that follows sends none
    bool finishing_ = false;  // FinishJob waits: the job's words reach nothing
    int lastResult_ = 0;
    remit::Pauses pauses_;
    int jobs_ = 0;
    std::string resultText_, statusText_;
    CUIButton pay_, cancel_;
    CUILabel status_, result_, hint_, way_, due_, amountLabel_, card_, info_, thanks_;
    CUILabel hint8134_, hint8135_, hint8136_;
    std::atomic<int> jobResult_{0};  // the worker's, read after its join
    std::unique_ptr<remit::CardJob> job_;
    KeptWorker* kept_ = nullptr;
    platform::JoiningThread worker_;  // last: joined before the controls go
};
