#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/plugin_abi.h"
#include "commonui/ui_button.h"
#include "commonui/ui_label.h"
#include "commonui/ui_picture.h"
#include "countertill/auto_combo.h"
#include "countertill/cart.h"
#include "countertill/cart_edit.h"
#include "countertill/list_chooser.h"
#include "countertill/order_road.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/gdi.h"
#include "platform/ui/grid.h"
#include "quicktill_kit/mfec_tooltip.h"

struct HostContext;

// The goods grid: the cart's cells and hidden columns in the layer's grid.
class CCartGridView : public platform::ui::Grid {
public:
    explicit CCartGridView(CartGrid& cart) : m_cart(cart) {}
    void Refresh();

private:
    CartGrid& m_cart;
};

// The counter cashier's modal window: goods searched into a cart, counted,
// discounted and totalled; Enter and Esc never close it.
class CCounterTillUIDlg : public platform::ui::Dialog {
public:
    static constexpr int kTemplateId = 33566;
    explicit CCounterTillUIDlg(platform::ui::Window* parent);
    ~CCounterTillUIDlg() override;

    int m_nOpenCount = 0;
    bool m_bShowT0Tip = false;
    bool m_bRestored = true, m_bMaximized = false;
    bool m_bAskNoGoods = true;
    bool m_bLayoutReady = false;
    std::array<char, 3> m_shortcutRemark{};
    std::string m_strSearchText;

    // The dialogs and roads that other parts of the plug-in supply; each
    // returns true for OK. Unset, the discounts run their dialogs and the
    // others show nothing and change nothing.
    std::function<bool()> m_itemDiscountDialog;   // g_strItemMarketPrice / g_strItemPrice in and out
    std::function<bool()> m_wholeDiscountDialog;  // reads g_strGoodsSum, sets g_strOrderRate
    std::function<void()> m_payRoad, m_saveRoad, m_downloadDialog, m_shortcutDialog;
    // The settings dialog's start-up: writes the default keys when missing.
    std::function<void()> m_shortcutDefaults;

    void AddGoods();
    void IncreaseQuantity();
    void DecreaseQuantity();
    void DeleteSelectedRow();
    void ClearCart();
    void RoundOffTotal();
    void OnItemDiscount();
    void OnWholeOrderDiscount();
    void RegisterHotKeys();
    void UnregisterHotKeys();
    bool HotKeysOn() const { return m_bHotKeysOn; }
    void OnHotKey(int id);
    // After the payment form or the saved-order dialog returned.
    void RefreshT0Labels();

    // The order and payment roads (pay_road.cpp); m_payRoad and m_saveRoad,
    // when set, stand in for OnPay and OnSaveOrder.
    void BuildOrder(std::string& totalNum, std::string& goodsKinds, std::string& orderJson);
    int PrepareOrderForPayment();
    int SaveOrder();
    void OnPay();
    void OnSaveOrder();
    // The saved-order dialog (CSaveIndentUIDlg unless a test puts its own); unset, the saved
    // order is shown nowhere and the cart stays.
    SavedOrderDialog m_savedOrderDialog;
    const CounterRoad& road() const { return m_road; }

    CartGrid& cart() { return m_cart; }
    const CCartGridView& grid() const { return m_grid; }
    CAutoCombox1& searchBox() { return m_cboSearch; }
    CListItemChooses& chooser() { return m_chooser; }
    const CMFECToolTip& toolTip() const { return m_toolTip; }
    bool startupDone() const { return m_bStartupDone; }
    // The T+0 picture's one check after the window opened has run (and its
    // picture, when it showed, has closed).
    bool t0PictureChecked() const { return m_bT0Checked; }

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
    void SkinButtons();
    void SetupToolTips();
    void ReadWindowState();
    void ShowT0Labels();
    void CheckContract();
    bool PreTranslate(const platform::ui::Message& msg);
    void OnSizing(unsigned edge, platform::ui::Rect& r);
    void LayoutControls(bool record);
    void OnSearchEditUpdate();
    void OnSearchSelEndCancel();
    void OnSearchDropDown();
    void OnSearchCloseUp();
    void OpenNoGoodsCashier();
    void SwitchToQuickTill();
    void OnReturn();
    void RunStateCheck(bool network);
    void FocusSearch();
    bool OwnsWindow(platform::ui::Hwnd hwnd) const;
    void ShowCart();
    int Ask(const std::string& text, const std::string& caption, unsigned flags);
    platform::ui::Rect ChildRect(int id) const;
    HostContext* Context() const;
    bool QueryPayable(double& payable);
    void EnableRoadControls(bool enable);

    CounterRoad m_road;

    CartGrid m_cart;
    CCartGridView m_grid{m_cart};
    CAutoCombox1 m_cboSearch;
    CListItemChooses m_chooser{this};
    CMFECToolTip m_toolTip;
    std::vector<std::unique_ptr<platform::ui::Window>> m_controls;
    std::array<CUILabel*, 3> m_lblT0{};
    CUIPicture* m_picNetwork = nullptr;
    CUIPicture* m_picTerminal = nullptr;
    std::array<platform::ui::LogFont, 8> m_fonts{};
    struct Anchor {
        int id;
        char h, v;  // 'L'eft, 'R'ight, 'S'tretch; 'T'op, 'B'ottom, 'S'tretch
        int left, top, right, bottom;  // distances to the client edges
    };
    std::vector<Anchor> m_anchors;
    void SetUpCellEditing();
    CartEditState m_edit;  // the three edit flags and the value before the edit
    bool m_bHotKeysOn = false;
    bool m_bStartupDone = false;
    bool m_bT0Checked = false;
    bool m_bClosing = false;
};

// ShowForm's work: the host's record and a copy of its pay-way list kept,
// the window run modally over `parent`. `prepare` (tests) sees the window
// before it runs.
void RunCounterForm(platform::ui::Window* parent, HostContext* ctx, const PayWayList* list, int count,
                    bool t0Tip, const std::function<void(CCounterTillUIDlg&)>& prepare = {});
