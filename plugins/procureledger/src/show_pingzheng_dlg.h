#pragma once

#include <string>

#include "commonui/ui_button.h"
#include "commonui/ui_picture.h"
#include "platform/ui/dialog.h"
#include "platform/ui/image.h"
#include "procureledger/voucher.h"

// One stored procurement order as the transaction voucher (mode 1: saved as
// an image or printed) or as the purchaser card (mode 0, without caption).
// The voucher is drawn by its own routine, so saving and printing take that
// drawing, never the screen.
class CShowPingZhengDlg : public platform::ui::Dialog {
public:
    CShowPingZhengDlg(platform::ui::Window* parent, std::string programDir);

    // 1 the voucher (780 pixels wide, with caption), 0 the card (381 x 293, no caption).
    void SetMode(int mode);
    void SetOrderNo(const std::string& orderNo) { orderNo_ = orderNo; }
    int Mode() const { return mode_; }
    const procure::VoucherTexts& Voucher() const { return voucher_; }
    const procure::PurchaserTexts& Purchaser() const { return purchaser_; }
    // The voucher as saved and printed.
    platform::ui::Image VoucherImage() const;

    void OnSave();
    void OnPrint();

protected:
    bool OnInitDialog() override;
    void OnShowWindow(bool show, unsigned status) override;
    void OnPaint() override;
    bool OnEraseBkgnd(platform::ui::Dc& dc) override;
    bool OnCommand(unsigned id, unsigned code, platform::ui::Hwnd control) override;
    void OnClose() override { EndDialog(platform::ui::IDOK); }

private:
    std::string programDir_;
    int mode_ = 1;
    std::string orderNo_;
    procure::VoucherTexts voucher_;
    procure::PurchaserTexts purchaser_;
    platform::ui::Image seal_, cardBack_;
    CUIButton ok_;      // 1: 保存 or 确定
    CUIButton print_;   // 100: 打印
    CUIPicture seal_picture_;  // 1006
};
