#include "base/daily_log.h"
#include "fundsweep/collection.h"
#include "maindlg.h"
#include "pages.h"
#include "receipt_dlg.h"
#include "platform/ui/dc.h"
#include "platform/ui/messages.h"
#include "platform/ui/msgbox.h"
#include "remitdesk/settings.h"
#include "remitdesk_state.h"
#include "showprint_dlg.h"
#include "widgets/plugin_helpers.h"

namespace ui = platform::ui;

namespace {
constexpr std::uint32_t WM_HOST_SHOWORDER = 0x820;
}

CFundsweepskfkdlg2::CFundsweepskfkdlg2(CFundsweepmaindlg* main) : CFundsweepbasedlg(main, "付款结果"), main_(main) {
    SetTemplateFont("宋体", 10);
}

bool CFundsweepskfkdlg2::OnInitDialog() {
    SetBackgroundColor(ui::Rgb(255, 255, 255));
    const std::uint32_t child = ui::WS_CHILD | ui::WS_VISIBLE;
    steps_.Create("第一步：输入付款信息 > 第二步：确认账单并支付 > 第三步：付款成功/打印凭证", child,
                  {20, 5, 600, 25}, this, kSteps);
    steps_.SetBold(true);
    steps_.SetTextColor(ui::Rgb(0x74, 0x73, 0x71));
    steps_.SetCaption("第三步：付款成功/打印凭证", 0x136D92);
    link_.Create("", ui::WS_CHILD, {23, 98, 140, 111}, this, kLink);
    link_.SetFontHeight(12);
    link_.SetBold(true);
    link_.SetTextColors(0xFF4242, 0xFF0000, 0xFF0000, 0x000000);
    amountText_.Create("", child, {23, 120, 200, 136}, this, kAmount);
    timeText_.Create("", child, {23, 142, 240, 158}, this, kTime);
    reprint_.Create("重打印签购单", child, {23, 180, 133, 202}, this, kReprint);
    back_.Create("返回", child, {143, 180, 233, 202}, this, kBack);
    for (CUIButton* b : {&reprint_, &back_}) b->SetBitmaps(13038, 13037, 13035, 13036, false);
    reprint_.SetCaption("重打印签购单", 0);
    back_.SetCaption("返回", 0);
    zoom_.Create("点击放大", child, {500, 380, 580, 400}, this, kZoom);
    zoom_.SetTextColor(0xFF3737);
    zoom_.SetCaption("点击放大", 0);
    const std::string tel = remit::ServiceTel(main_->programDir());
    const std::string tips[] = {"温馨提示：", "1、此电子账单仅供核对之用", "2、如出现异常，请致客服电话：" + tel};
    for (int i = 0; i < 3; ++i) {
        tips_[i].Create(tips[i], child, {20, 380 + i * 20, 440, 396 + i * 20}, this, 13146 + i);
        tips_[i].SetTextColor(0x0000FF);
    }
    return true;
}

void CFundsweepskfkdlg2::SetResult(const std::string& name, const std::string& value) {
    if (name == "orderid") {
        orderNo_ = value;
        link_.SetWindowText(value);
        link_.SetCaption(value, 0);
        link_.ShowWindow(ui::SW_SHOW);
    } else if (name == "amount") {
        amount_ = value;
        amountText_.SetWindowText(" ￥" + value);
    }
    timeText_.SetWindowText(fund::NowText());
}

std::string CFundsweepskfkdlg2::QueryDetail(const std::string& orderNo) {
    // What an earlier collection left is not this order's: nothing of it stays.
    if (!main_->Gate().Run([this] {
            cardNo_.clear();
            payer_.clear();
        }))
        return {};
    fund::OrderDetail detail;
    std::string error;
    const int rc = fund::QueryDetail7013(orderNo, detail, error);
    if (rc != 0 && rc != fund::kNoUserData) {
        (void)main_->Gate().Run(
            [&] { ui::MessageBox(GetSafeHwnd(), error, "提示", ui::MB_OK | ui::MB_ICONERROR); });
        return {};
    }
    if (rc == fund::kNoUserData) return {};
    (void)main_->Gate().Run([&] {
        cardNo_ = detail.cardNo;
        payer_ = detail.payer;
    });
    return detail.cardNo;
}

void CFundsweepskfkdlg2::OnReprint() {
    CShowprintdlg dlg("资金归集重打签购单", this);
    dlg.SetSaleOnly(true);
    dlg.SetData(orderNo_.substr(0, fund::kOrderNoMax), "", amount_, 2);
    dlg.DoModal();
}

void CFundsweepskfkdlg2::OnZoom() {
    CFundsweephdfddlg dlg(main_, this);
    const CFundsweepskfkdlg1& pop = *main_->Popup();
    dlg.m_input = {amount_, pop.Value("rate"), pop.Value("useage"), pop.Value("remark"),
                   orderNo_, "", cardNo_, payer_};
    dlg.DoModal();
}

void CFundsweepskfkdlg2::OnBack() {
    main_->Entry()->ResetForm();
    main_->Tabs().SelectTab(0, 0, 0);
}

void CFundsweepskfkdlg2::OnOrderLink() {
    // The host copies the number; it travels with the message.
    ui::PostTextMessage(Remit().hostMain, WM_HOST_SHOWORDER, orderNo_, 0, 0);
}

void CFundsweepskfkdlg2::OnPaint() {
    ui::PaintDc dc(this);
    dc.FillSolidRect(GetClientRect(), ui::Rgb(255, 255, 255));
    dc.FillSolidRect({450, 30, 770, 410}, 0xCBFFFE);
    dc.SetBkMode(ui::TRANSPARENT);
    ui::LogFont font{};
    font.lfHeight = 18;
    font.SetFaceName("宋体");
    dc.SelectObject(ui::Font(font));
    dc.TextOut(20, 35, "银行卡交易结束：");
    dc.TextOut(500, 35, "资金归集业务：");
    dc.SelectObject(ui::Pen(ui::PS_SOLID, 2, 0x808080));
    dc.MoveTo(10, 55);
    dc.LineTo(370, 55);
    DrawBitmapAt(dc, 13031, 20, 70);
    DrawBitmapAt(dc, 13034, 480, 70);
    dc.MoveTo(20, 450);
    dc.LineTo(700, 450);
    font.lfHeight = 13;
    dc.SelectObject(ui::Font(font));
    const std::string& dir = main_->programDir();
    dc.TextOut(20, 450, "①传真：" + remit::InfoValue(dir, "FundContactFax", "010-00000000") + "；");
    dc.TextOut(20, 470, "②邮箱：" + remit::InfoValue(dir, "FundContactMail", "service@example.com") +
                            "；③QQ：" + remit::InfoValue(dir, "FundContactQQ", "10000") + " 客服热线：" +
                            remit::ServiceTel(dir));
}

bool CFundsweepskfkdlg2::OnCommand(unsigned id, unsigned code, ui::Hwnd control) {
    switch (id) {
        case kReprint:
            OnReprint();
            return true;
        case kBack:
            OnBack();
            return true;
        case kLink:
            OnOrderLink();
            return true;
        case kZoom:
            OnZoom();
            return true;
        default:
            return CFundsweepbasedlg::OnCommand(id, code, control);
    }
}
