#pragma once

#include <cstdint>
#include <string>

#include "base/plugin_abi.h"
#include "countertill/order_road.h"
#include "commonui/ui_button.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/grid.h"

// What the viewer's goods page sends the window that opened it in pay mode:
// wParam the "d&s&a" text (its copy in Message::text), lParam the page.
inline constexpr std::uint32_t WM_PAY_SAVED_ORDER = 0x403;

// The order just saved from the cart: its head and goods lines as stored,
// the totals, and "立即付款", which opens it in the order detail viewer
// (pay mode) and pays it through the payment form when the viewer asks.
// It always ends with IDOK; the window reads the paid flag afterwards.
class CSaveIndentUIDlg : public platform::ui::Dialog {
public:
    static constexpr int kTemplateId = 33656;
    static constexpr int kHeadGrid = 25600, kGoodsGrid = 25601, kPayButton = 25612, kReturnButton = 25611;
    explicit CSaveIndentUIDlg(platform::ui::Window* parent);
    ~CSaveIndentUIDlg() override;

    // Set by the window before DoModal.
    std::string m_strOrderNo, m_strOrderTime;
    std::string m_strTotal;      // the cart total: "SUBMONEY"
    std::string m_strAmountDue;  // with the fee where one applies
    std::string m_strFee = "0.00";
    std::string m_strSaving, m_strDiscountRate;
    OrderInfoBlock m_orderInfo{};  // its goods records stay the window's until DoModal returns
    std::string m_strPospJson;

    // Read by the window afterwards.
    std::uint8_t m_bPaid = 0;
    int m_nPayWay = -1;

    platform::ui::Grid& headGrid() { return m_head; }
    platform::ui::Grid& goodsGrid() { return m_goods; }
    // While "立即付款" runs (the viewer and the payment form over it).
    bool paying() const { return m_bOpening; }

    platform::ui::LResult WindowProc(const platform::ui::Message& msg) override;

protected:
    bool OnInitDialog() override;
    void OnOK() override { EndDialog(platform::ui::IDOK); }
    void OnCancel() override { EndDialog(platform::ui::IDOK); }
    void OnPaint() override;
    void OnDestroy() override;
    bool OnCommand(unsigned id, unsigned code, platform::ui::Hwnd control) override;
    std::optional<platform::ui::Brush> OnCtlColor(platform::ui::Dc& dc, platform::ui::Window* child,
                                                  unsigned ctlColor) override;

private:
    void LayOutGrids();
    void FillGoods();
    void FillHead();
    void OpenInViewer();
    void PaySavedOrder(const std::string& text, platform::ui::Hwnd goodsPage);
    platform::ui::Rect ChildRect(int id) const;

    platform::ui::Window* m_owner;
    platform::ui::Grid m_head, m_goods;
    platform::ui::Static m_picture, m_lblSaved, m_lblEnter, m_lblTotal, m_lblSaving, m_lblRate, m_frameTop,
        m_frameBottom;
    CUIButton m_btnReturn, m_btnPay;
    void (*m_pfnCloseViewer)(int) = nullptr;  // the viewer's Close while its library is loaded
    bool m_bOpening = false, m_bPayRunning = false;
};

// The window's saved-order step: the dialog filled from `view`, run modally
// over `parent`, its paid flag and pay-way code reported.
SavedOrderOutcome RunSaveIndentDialog(platform::ui::Window* parent, const SavedOrderView& view);
