#pragma once

#include <memory>

#include "detail_pages.h"
#include "platform/ui/dialog.h"
#include "widgets/tab_page.h"

// The order detail window: a modal window with a tab strip over the pages of
// one order.
class CAddmaindlg : public platform::ui::Dialog {
public:
    explicit CAddmaindlg(platform::ui::Window* parent);
    ~CAddmaindlg() override;

    CUITabpage& Tabs() { return tabs_; }
    CCBaseinfodlg& BasePage() { return base_; }
    CGoodinfodlg& GoodsPage() { return goods_; }
    CWuliugldlg& LogisticsPage() { return logistics_; }
    COrdertckdlg& TrackingPage() { return tracking_; }
    // The fifth tab's page; null without a voucher kind.
    CElectronicSignDlg* VoucherPage() { return voucher_.get(); }

protected:
    platform::ui::LResult WindowProc(const platform::ui::Message& msg) override;
    bool OnInitDialog() override;
    void OnPaint() override;
    void OnSize(unsigned type, int cx, int cy) override;

private:
    void BuildTabs();
    CUITabpage tabs_;
    CCBaseinfodlg base_;
    CGoodinfodlg goods_;
    CWuliugldlg logistics_;
    COrdertckdlg tracking_;
    std::unique_ptr<CElectronicSignDlg> voucher_;
    bool built_ = false;
};
