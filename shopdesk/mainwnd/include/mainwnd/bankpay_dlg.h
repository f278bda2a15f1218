#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <string>

#include "base/plugin_abi.h"
#include "clientdb/records.h"
#include "commonui/create_static.h"
#include "commonui/ui_button.h"
#include "commonui/ui_edit.h"
#include "commonui/ui_label.h"
#include "platform/event.h"
#include "platform/joining_thread.h"
#include "platform/module.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"

struct HostContext;

// What the dialog works with: the host record, the payment core, the terminal
// event shared with every terminal job, and the window told of a new position.
struct BankpayEnv {
    HostContext* ctx = nullptr;
    platform::Module* txncore = nullptr;
    platform::Event* terminalEvent = nullptr;
    platform::ui::Hwnd settingsWindow = 0;  // gets WM_HOST_SNAPSETTINGS (0, 0)
};

// The bank-card payment window for an amount read from another cashier
// program's screen. Made once, shown for every sale, hidden by Cancel.
class CPsBankpayDlg : public platform::ui::Dialog {
public:
    static constexpr int kTemplateId = 183;
    static constexpr int kWidth = 438;
    static constexpr int kHeight = 399;
    static constexpr int kNoResult = 999999;

    CPsBankpayDlg(platform::ui::Window* parent, BankpayEnv env);
    ~CPsBankpayDlg() override;

    // Set by the main window before it shows the dialog.
    void SetSale(const std::string& outOrderNo, const std::string& amountText);
    // Creates the window when it has none, places it top-most and shows it.
    void ShowAt(int x, int y);

    // State read by the main window and by tests.
    bool paid() const { return m_bPaid; }
    bool orderCreated() const { return m_nOrderCreated != 0; }
    bool passThrough() const { return m_nPassThrough != 0; }
    bool busy() const { return m_worker.joinable(); }
    int lastResult() const { return m_nLastResult; }
    const std::string& orderNo() const { return m_strOrderNo; }
    const std::string& orderText() const { return m_strOrderText; }
    std::string controlText(int id) const;

    platform::ui::LResult WindowProc(const platform::ui::Message& msg) override;

protected:
    bool OnInitDialog() override;
    void OnShowWindow(bool show, unsigned status) override;
    void OnPaint() override;
    void OnOK() override {}
    void OnCancel() override;
    void OnDestroy() override;
    bool OnCommand(unsigned id, unsigned code, platform::ui::Hwnd control) override;
    std::optional<platform::ui::Brush> OnCtlColor(platform::ui::Dc& dc, platform::ui::Window* child,
                                                  unsigned ctlColor) override;

private:
    void CreateControls();
    void OnPay();
    void OnPrintTicket();
    void StartReprint();
    void SavePosition();
    void ReadRoad();
    void PrepareLocalOrder(double amount);
    void ShowAfterSale();
    void EnableButtons(bool one, bool two, bool three);

    // Worker side: no window is touched, texts and outcomes are posted.
    void PayThread();
    void ReprintThread();
    bool CreateOrder();
    bool CreateOfflineOrder();
    bool CreateFrontEndOrder();
    void CardSale();
    void PostText(int id, const std::string& text);
    void* Export(const char* name) const;

    BankpayEnv m_env;
    std::string m_strOutOrderNo, m_strAmount, m_strOrderNo, m_strOrderRequest;
    std::string m_strPrintData, m_strOrderText, m_strCardNo;
    clientdb::OfflineOrderHead m_head;
    OrderInfoBlock m_block{};
    std::string m_strGoodsId, m_strGoodsName;
    double m_dAmount = 0;
    int m_nOrderCreated = 0;
    bool m_bPaid = false;
    int m_nLastResult = kNoResult;
    int m_nPassThrough = 0;
    bool m_bMoved = false, m_bPlacing = false;
    int m_nLeft = 0, m_nTop = 0;
    std::atomic<bool> m_bEnding{false};  // the window is going: its worker takes no terminal

    CUIButton m_btnPay, m_btnCancel, m_btnTicket;
    std::array<CUILabel, 7> m_labels;
    CUIEdit m_editAmount;
    platform::ui::Static m_card, m_prompt, m_status, m_errorLine;
    std::array<std::unique_ptr<CCreateStatic>, 3> m_links;
    platform::JoiningThread m_worker;  // last: joined before the rest goes
};

// Messages of the dialog's workers.
constexpr std::uint32_t WM_BANKPAY_TEXT = 0x0400 + 0x3B1;  // text of control wParam
constexpr std::uint32_t WM_BANKPAY_DONE = 0x0400 + 0x3B2;  // wParam result state, lParam 1 reprint
