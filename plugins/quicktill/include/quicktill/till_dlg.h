#pragma once

#include <array>
#include <vector>
#include <memory>
#include <string>

#include "commonui/ui_button.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/grid.h"
#include "quicktill_kit/mfec_tooltip.h"
#include "quicktill_kit/order_builder.h"
#include "quicktill/amount_rows.h"

struct HostContext;

// Sent by the shortcut settings to give buttons and labels their key names:
// wParam the control id, the GBK caption as the message text.
constexpr std::uint32_t WM_CASHIER_SETCAPTION = 2027;

// The amount grid (control 1149): the rows of its model in the layer's grid,
// the header row fixed, widths in twips.
class CAmountGrid : public platform::ui::Grid {
public:
    explicit CAmountGrid(AmountRows& rows) : m_rows(rows) {}
    void SetColumnWidths(const std::array<int, 5>& twips);
    const std::array<int, 5>& ColumnWidths() const { return m_widths; }
    // Shows the model's cells and selection.
    void Refresh();

private:
    AmountRows& m_rows;
    std::array<int, 5> m_widths{555, 2025, 1020, 1455, 2115};
};

// The quick cashier's modal window: amounts typed, one row each, the total
// kept below the limit; the pay buttons by the pay ways the host reports.
class CFastCounterTillUIDlg : public platform::ui::Dialog {
public:
    static constexpr int kTemplateId = 5000;
    explicit CFastCounterTillUIDlg(platform::ui::Window* parent);
    ~CFastCounterTillUIDlg() override;

    bool m_bMaximized = false;
    std::string m_strAppendValue;
    std::string m_strGoodsID, m_strGoodsName;  // the placeholder goods of the rows
    int m_nOpenCount = 0;
    bool m_bT0Enabled = false;

    void OnContinue();
    void IncreaseQuantity();
    void DecreaseQuantity();
    void DeleteSelectedRow();
    void ResetRows();
    void RecalcTotal();
    void OnSetCaption(unsigned id, const std::string& text);
    // A click on the network (1476) or terminal (1475) picture: the check on a
    // worker behind the modal wait dialog, then the picture repainted.
    void CheckNetwork();
    void CheckTerminal();
    // The order of the rows (texts, block, goods records, scratch rows); false
    // with a message when the store refused the scratch rows or the serial.
    bool BuildOrder();
    // The collection through the payment form with the pay way preselected:
    // 0 when the form was reached, -1 when it was refused before.
    int PayThroughPaymentForm(int payWay);
    const BuiltOrder* order() const { return m_order.get(); }
    std::string m_strFee = "0.00";
    bool m_bCardholderPaysFee = false;

    // The keyboard roads (a pay button pressed without the mouse, or its hot
    // key): the road's checks, the order, then the plug-in's own dialog.
    void PayByBankCard();
    void PayInCash();
    void PayByQuickCard();
    // 201 the card read on the terminal, 202 a card or phone number typed.
    void PayByStoredValue(int mode);
    void PayByWallet(bool weChat);
    // While the window is active it holds the hot keys of the profile.
    void RegisterHotKeys();
    void UnregisterHotKeys();
    void OnHotKey(int id);
    // The payment-form code of a pay button (0 for other controls).
    static int PayFormCode(int buttonId);

    const std::string& networkPicture() const { return m_strNetworkPicture; }
    const std::string& terminalPicture() const { return m_strTerminalPicture; }

    const AmountRows& rows() const { return m_rows; }
    const CAmountGrid& grid() const { return m_grid; }
    const CMFECToolTip& toolTip() const { return m_toolTip; }
    // The start-up's later steps (the e-contract check, timer 10001) have run.
    bool startupDone() const { return m_bContractChecked && m_bT0Checked; }
    std::string totalText() const;

    platform::ui::LResult WindowProc(const platform::ui::Message& msg) override;

protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override;
    void OnPaint() override;
    void OnTimer(std::uintptr_t id) override;
    void OnSize(unsigned type, int cx, int cy) override;
    std::optional<platform::ui::Brush> OnCtlColor(platform::ui::Dc& dc, platform::ui::Window* child,
                                                  unsigned ctlColor) override;
    bool OnCommand(unsigned id, unsigned code, platform::ui::Hwnd control) override;

private:
    void CreateControls();
    void ReadWindowState();
    void ApplyShortcuts();
    void OpenShortcutSettings();
    void AddToolTips();
    void CheckContract();
    bool PreTranslate(const platform::ui::Message& msg);
    void OnSizing(unsigned edge, platform::ui::Rect& r);
    // The anchored controls: distances measured once (record), then kept (place).
    void LayoutControls(bool record);
    void PlaceEntryPanel(int cx);
    platform::ui::Rect ChildRect(int id) const;
    void Place(int id, const platform::ui::Rect& r);
    void EnablePayButtons();
    void RunCheck(bool network);
    void ShowT0Labels();
    // The keyboard roads' checks: the terminal being updated (a box), the fee
    // of the bank card into `total`, a total above the limit or no rows.
    bool TerminalUpdating();
    bool FeeTotal(const std::string& amount, std::string& total);
    bool RefusedTotal(const std::string& total);
    void AfterBankCardPaid(const std::string& total);
    void KeysBackAfterModal();
    void OnAmountChanged();
    void SwitchToCounter();
    void OpenDemo();
    void Hint(const std::string& text);
    HostContext* Context() const;

    AmountRows m_rows;
    CAmountGrid m_grid{m_rows};
    platform::ui::Edit m_editAmount;
    platform::ui::Static m_lblTotalCaption, m_lblTotal, m_lblYuanSign, m_lblUnit, m_lblCashier, m_lblEntry,
        m_lblTips;
    std::array<platform::ui::Static, 5> m_lblT0;  // 5028 to 5032
    platform::ui::Static m_picNetwork, m_picTerminal;
    CUIButton m_btnContinue, m_btnBank, m_btnCash, m_btnQuickCard, m_btnStored, m_btnStoredCard, m_btnStoredNoCard,
        m_btnWeixin, m_btnAlipay, m_btnMember, m_btnShortcut, m_btnCounter, m_btnBack, m_btnDemo, m_btnT0;
    std::array<platform::ui::Static, 6> m_panels;  // 5006, 5008, 5010, 5011, 5020, 1148
    platform::ui::Image m_inputBg;
    std::string m_strNetworkPicture, m_strTerminalPicture;
    std::unique_ptr<BuiltOrder> m_order;
    platform::ui::Image m_networkImage, m_terminalImage;
    CMFECToolTip m_toolTip;
    platform::ui::Rect m_reference{};  // the client rectangle the entry panel is scaled from
    struct Anchor {
        int id;
        int a, b, c, d;  // the distances kept, by the control's rule
    };
    std::vector<Anchor> m_anchors;
    int m_nEditGap = -1;
    bool m_bFiltering = false;
    bool m_bContractChecked = false, m_bT0Checked = false;
    bool m_bClosing = false;
};

// Whether the window's start-up offers the e-contract: not for a pre-generated
// merchant not yet used, nor without the bank-card pay way.
bool ContractCheckApplies(const HostContext& ctx);
