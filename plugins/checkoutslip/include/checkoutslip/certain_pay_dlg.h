#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/plugin_abi.h"
#include "checkoutslip/bank_card_pay_dlg.h"
#include "checkoutslip/cash_pay_dlg.h"
#include "checkoutslip/member_card_pay_dlg.h"
#include "checkoutslip/more_pay_way_dlg.h"
#include "checkoutslip/pay_ways.h"
#include "checkoutslip/qr_pay_dlg.h"
#include "checkoutslip/stored_value_pages.h"
#include "checkoutslip/wallet_pay_dlg.h"
#include "commonui/create_static.h"
#include "commonui/ui_button.h"
#include "hotkeys/hotkey_ext.h"
#include "platform/module.h"
#include "platform/ui/dialog.h"
#include "platform/ui/tab_ctrl.h"

// The modal payment form: up to four pay-way tabs ordered by use, the page of
// the chosen pay way below them, the more button with its pop-up and a
// global hot key per pay way while the form has the input.
class CCertainPayDlg : public platform::ui::Dialog {
public:
    static constexpr int kTemplateId = 2071;
    explicit CCertainPayDlg(platform::ui::Window* parent);
    ~CCertainPayDlg() override;

    // Set by ShowPayForm before the form runs.
    PayWayList m_payWays;
    std::string m_strTotal, m_strSubtotal, m_strFee, m_strOrderMessage, m_strOrderRow, m_strOrderNo;
    int m_nEntryCode = 0;

    // What the tests read.
    const std::vector<PayWayRecord>& tabs() const { return m_tabs; }
    int currentPageId() const;
    CPayPage* PageOf(int pageId);
    platform::ui::TabCtrl& tabStrip() { return m_tab; }
    CMorePayWayDlg& popup() { return m_more; }
    CUIButton& moreButton() { return m_btnMore; }
    std::string labelText(int tabIndex) const;
    platform::ui::ColorRef labelColor(int tabIndex) const;
    bool bankgateLoaded() const { return m_bankgate.loaded(); }
    // A page asked the form to end (1025).
    bool endedByPage() const { return m_bEnded; }
    // The tab picture of a resource id (the skin's, or a drawn stand-in).
    static platform::ui::Image TabImage(int imageId);

    platform::ui::LResult WindowProc(const platform::ui::Message& msg) override;

protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override;
    void OnDestroy() override;
    void OnPaint() override;
    bool OnCommand(unsigned id, unsigned code, platform::ui::Hwnd control) override;

private:
    void BuildTabs();
    void CreateTabsAndPages();
    void OnTabChange();
    void ShowPage(int pageId);
    void RefreshTabImages();
    void OnMoreButton();
    void ChoosePayWay(int code);
    void RegisterPayHotKey(const PayWayRow* row, int hotKeyId, unsigned vk, unsigned flags);
    void RegisterDefaultHotKeys();
    void UnregisterAllHotKeys();
    void OnHotKey(int id);
    CPayPage* HoldingPage();
    CHotKeyExt* HotKeyControl(int controlId);
    std::string KeyText(int pageId);
    void HandOver(CPayPage& page, int pageId);
    platform::ui::Rect PageRect() const;
    void Log(const char* text);

    CUIButton m_btnMore;
    std::array<CHotKeyExt, 8> m_hotKeys;  // controls 2004..2010 and 2136
    platform::ui::TabCtrl m_tab;          // before the pages: their parent
    CCashPayDlg m_cash;
    CBankCardPayDlg m_bank;
    CMemberCardPayDlg m_member;
    CQShouYinPayDlg m_wallet;
    CMorePayWayDlg m_more;
    CPayshczktypedlg m_prepaidChooser;
    CPayshczkwkymdlg m_prepaidLookup;
    CWeixinDlg m_wechat;
    CAliPayDlg m_alipay;
    platform::Module m_bankgate;
    std::vector<PayWayRecord> m_tabs;
    std::vector<std::unique_ptr<CCreateStatic>> m_labels;
    std::map<int, int> m_tabIndex;  // page id -> tab
    bool m_bEnded = false;
};
