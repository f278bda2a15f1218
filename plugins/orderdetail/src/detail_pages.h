#pragma once

#include <memory>
#include <optional>
#include <thread>

#include "orderdetail/reprint.h"

#include <functional>
#include <string>
#include <vector>

#include "commonui/ui_button.h"
#include "commonui/waitfor_dlg.h"
#include "orderdetail/detail_rules.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/grid.h"
#include "platform/ui/web_view.h"

// A page of the detail window: a child dialog whose "确定" closes the window.
class CDetailPage : public platform::ui::Dialog {
public:
    explicit CDetailPage(platform::ui::Window* parent);
    ~CDetailPage() override;
    // The page's hot keys, registered while it shows (profile "ADDRESSHOTKY").
    void RegisterKeys();
    void UnregisterKeys();
    platform::ui::LResult WindowProc(const platform::ui::Message& msg) override;

protected:
    void OnOK() override {}
    void OnCancel() override {}
    bool OnEraseBkgnd(platform::ui::Dc& dc) override;
    std::optional<platform::ui::Brush> OnCtlColor(platform::ui::Dc& dc, platform::ui::Window* child,
                                                  unsigned ctlColor) override;
    void CloseDetailWindow();
    void MakeButton(CUIButton& b, int id, const char* text, const platform::ui::Rect& r, bool shown);
    std::string StorePath() const;
    // A label and its value in the table's cell n (two columns of seven).
    struct Field {
        const char* label;
        int labelId, valueId;
        std::string value;
        bool shown = true;
    };
    void AddFields(const std::vector<Field>& fields);
    struct PageKey {
        int id;
        const char *vk, *sk;
        unsigned defaultVk;
        std::function<void()> action;
    };
    std::vector<PageKey> keys_;
    void OnShowWindow(bool show, unsigned status) override;
    void OnDestroy() override { UnregisterKeys(); }
    void OnPaint() override;
    // While true the page's keys stay off, also when its tab comes back.
    virtual bool KeysHeld() const { return false; }
    bool tableBitmap_ = false;  // the label and value table 11011 under the fields

private:
    std::vector<std::unique_ptr<platform::ui::Static>> texts_;
};

// "基本信息": the head of the order as the store summarises it.
class CCBaseinfodlg : public CDetailPage {
public:
    explicit CCBaseinfodlg(platform::ui::Window* parent) : CDetailPage(parent) { tableBitmap_ = true; }
    const orderdetail::BaseInfo& Info() const { return info_; }

protected:
    bool OnInitDialog() override;
    bool OnCommand(unsigned id, unsigned code, platform::ui::Hwnd control) override;

private:
    orderdetail::BaseInfo info_;
    CUIButton ok_;
};

// "物流信息": the delivery data of the order.
class CWuliugldlg : public CDetailPage {
public:
    explicit CWuliugldlg(platform::ui::Window* parent) : CDetailPage(parent) { tableBitmap_ = true; }

protected:
    bool OnInitDialog() override;
    bool OnCommand(unsigned id, unsigned code, platform::ui::Hwnd control) override;

private:
    CUIButton ok_;
};

// "订单跟踪": the tracking grid, its header only.
class COrdertckdlg : public CDetailPage {
public:
    explicit COrdertckdlg(platform::ui::Window* parent) : CDetailPage(parent) {}
    platform::ui::Grid& Grid() { return grid_; }

protected:
    bool OnInitDialog() override;
    bool OnCommand(unsigned id, unsigned code, platform::ui::Hwnd control) override;

private:
    platform::ui::Grid grid_;
    CUIButton ok_, second_;
};

// The electronic sales voucher: the server's page of the order.
class CElectronicSignDlg : public CDetailPage {
public:
    explicit CElectronicSignDlg(platform::ui::Window* parent) : CDetailPage(parent) {}
    platform::ui::WebView& Browser() { return browser_; }
    const std::string& Address() const { return address_; }

protected:
    bool OnInitDialog() override;
    // "打印签购单": the browser's print command.
    bool OnCommand(unsigned id, unsigned code, platform::ui::Hwnd control) override;

private:
    platform::ui::WebView browser_;
    CUIButton print_;
    std::string address_;
};

// "购买商品信息": the goods lines with their totals; in pay mode "确认付款"
// hands the amounts to the caller's window, in view mode "重打印" prints the
// card voucher again on a worker the page joins when it posts back.
class CGoodinfodlg : public CDetailPage {
public:
    explicit CGoodinfodlg(platform::ui::Window* parent) : CDetailPage(parent) {}
    ~CGoodinfodlg() override;
    platform::ui::Grid& Grid() { return grid_; }
    double SubtotalSum() const { return subtotalSum_; }
    // "确认付款": WM_PAY_SAVED_ORDER with d&s&a to the SetHwnd window.
    void RequestPayment();
    // "重打印": false while one already runs.
    bool StartReprint();
    bool Reprinting() const { return worker_.joinable(); }
    // The wait window shown while a reprint runs; null otherwise.
    CWaitfordlg* WaitWindow() { return wait_.get(); }

protected:
    bool OnInitDialog() override;
    bool OnCommand(unsigned id, unsigned code, platform::ui::Hwnd control) override;
    platform::ui::LResult WindowProc(const platform::ui::Message& msg) override;
    std::optional<platform::ui::Brush> OnCtlColor(platform::ui::Dc& dc, platform::ui::Window* child,
                                                  unsigned ctlColor) override;
    bool KeysHeld() const override { return worker_.joinable(); }

private:
    void ReprintDone();
    void EnableButtons(bool enable);
    void Fill(const std::vector<clientdb::OrderLineRecord>& lines, const clientdb::ReceiptTotals& totals);
    platform::ui::Grid grid_;
    platform::ui::Static count_, saved_, discount_, total_;
    CUIButton ok_, reprint_, cancelPay_, confirmPay_;
    std::string orderNo_, amount_;
    double subtotalSum_ = 0;
    bool z1_ = false;
    std::optional<orderdetail::ReprintRecord> record_;  // view mode on a Z1 terminal
    std::thread worker_;
    std::unique_ptr<CWaitfordlg> wait_;
    orderdetail::ReprintOutcome outcome_;  // written by the worker before it posts
};
