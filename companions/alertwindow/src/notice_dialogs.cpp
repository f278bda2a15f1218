#include "alertwindow/notice_dialogs.h"

#include <json/value.h>

#include <cstring>

#include "alertwindow/alertwindow_dlg.h"
#include "alertwindow/dialog_units.h"
#include "alertwindow/mainwindow_dlg.h"
#include "alertwindow/text_value.h"
#include "base/daily_log.h"
#include "base/debug_out.h"
#include "base/helpers.h"
#include "base/public_data.h"
#include "base/request_head.h"
#include "base/server_request.h"
#include "base/url_opener.h"
#include "platform/ui/dc.h"
#include "platform/ui/image.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/top_level.h"
#include "platform/ui/window_frame.h"

namespace ui = platform::ui;

namespace {

constexpr std::size_t kAddressMax = 1023;
constexpr ui::ColorRef kPanel = 0xFFF7EA, kPanelFrame = 0xFFB789;

std::string Cut(std::string s, std::size_t n) {
    if (s.size() > n) s.resize(n);
    return s;
}

const char* Lookup(const std::pair<const char*, const char*>* table, std::size_t n, const std::string& code) {
    for (std::size_t i = 0; i < n; ++i)
        if (code == table[i].first) return table[i].second;
    return nullptr;
}

constexpr std::pair<const char*, const char*> kKinds[] = {
    {"N", "银行卡消费"}, {"E", "信用卡还款"}, {"B", "展会收银"},   {"K", "对外付款"},          {"R", "消费撤销"},
    {"P", "电话接单"},   {"F", "资金归集"},   {"X", "商户储值卡制卡申请"}, {"H", "网上订单"},     {"M", "电影票售卖"},
    {"Z", "手机充值"},   {"A", "自助广告"},   {"O", "积分消费"},   {"D", "商户储值卡充值"},    {"J", "机票购买"},
    {"Q", "账单付款"},   {"W", "网关付款"},   {"Y", "速清账"}};
constexpr std::pair<const char*, const char*> kPayKinds[] = {
    {"N", "网络收银机"}, {"S", "商户储值卡消费"}, {"R", "消费撤销"}, {"D", "充值"},     {"E", "充值撤销"},
    {"J", "积分"},       {"W", "积分撤销"},       {"Z", "转账"},     {"L", "批扣"},     {"C", "账户查询"},
    {"T", "退货"},       {"Q", "预授权"},         {"A", "预授权完成"}, {"F", "预授权撤销"}, {"K", "对外付款"},
    {"Y", "速清账"}};

// The window every notice dialog paints: white, the title band, and the panel.
void PaintNoticeFrame(ui::Dc& dc, const ui::Rect& c, int panelTop, bool framed) {
    dc.FillSolidRect(c, ui::Rgb(255, 255, 255));
    const ui::Rect panel{2, panelTop, c.right - 2, c.bottom - 2};
    dc.FillSolidRect(panel, kPanel);
    if (framed) {
        dc.SelectObject(ui::Pen(ui::PS_SOLID, 1, kPanelFrame));
        dc.SelectObject(ui::Brush::Hollow());
        dc.Rectangle(panel);
    }
    PaintTitleBand(dc, 140, c.Width());
}

void SkinButton(CUIButton& b) { b.SetBitmaps(144, 143, 141, 142, false); }

}  // namespace

std::string TransactionKindText(const std::string& code) {
    const char* t = Lookup(kKinds, std::size(kKinds), code);
    return t ? t : code;
}

std::string PayKindText(const std::string& code) {
    const char* t = Lookup(kPayKinds, std::size(kPayKinds), code);
    return t ? t : code;
}

std::string MaskedCardNo(const std::string& cardNo) {
    if (cardNo.size() <= 10) return std::string(cardNo.size(), '*');
    return cardNo.substr(0, 6) + std::string(cardNo.size() - 10, '*') + cardNo.substr(cardNo.size() - 4);
}

std::string CheckedPageAddress(const std::string& address) {
    if (address.size() > kAddressMax) {
        WriteLog("连接地址", "地址过长,不打开");
        return {};
    }
    if (!IsWebAddress(address)) {
        WriteLog("连接地址", ("不是网页地址,不打开:" + address).c_str());
        return {};
    }
    return address;
}

// ---- the web page child ----

CIEChildbaseDlg::CIEChildbaseDlg(std::string baseAddress, ui::Window* parent)
    : Dialog(parent), base_(std::move(baseAddress)) {
    SetTemplate("", ui::WS_CHILD, ui::Size{545, 477});
}

bool CIEChildbaseDlg::OnInitDialog() {
    browser_.Create("", ui::WS_CHILD | ui::WS_VISIBLE, ui::Rect{0, 0, 10, 10}, this, kBrowserId);
    return true;
}

std::string CIEChildbaseDlg::PageAddress() const { return base_ + "PCviewinfo.jsp?infoid=" + PercentEncode(id_); }

void CIEChildbaseDlg::OnShowWindow(bool show, unsigned status) {
    Dialog::OnShowWindow(show, status);
    if (!show) return;
    const ui::Rect c = GetClientRect();
    // Border and scroll bar fall outside the child.
    browser_.MoveWindow(-2, -2, c.Width() + 18, c.Height() + 18);
    const std::string address = PageAddress();
    WriteLog("连接地址", address.c_str());
    const std::string checked = CheckedPageAddress(address);
    if (!checked.empty()) browser_.Navigate(checked);
}

void CIEChildbaseDlg::OnPaint() {
    ui::PaintDc dc(this);
    dc.FillSolidRect(GetClientRect(), ui::Rgb(255, 255, 255));
}

// ---- the order-document notice ----

namespace {
constexpr int kLabelIds[10] = {1037, 1035, 1036, 1028, 1029, 1030, 1031, 1032, 1033, 1034};
constexpr const char* kLabelTexts[10] = {"紧急调单通知", "发布时间: ",     "来源：岚帆台系统后台", "订单号：",
                                         "商户号：",     "操作员/终端号：", "交易金额：",           "交易类型：网上收银",
                                         "支付方式：银行卡", "交易时间："};
int LabelIndex(int id) {
    for (int i = 0; i < 10; ++i)
        if (kLabelIds[i] == id) return i;
    return -1;
}
}  // namespace

CDiaoorderdlg::CDiaoorderdlg(CalertwindowDlg& app) : CNoticeDialog(app) {
    alertwindow::SetTemplateInDialogUnits(*this, "调单通知", ui::WS_POPUP | ui::WS_CAPTION | ui::WS_SYSMENU, 10, 419, 319);
}

bool CDiaoorderdlg::OnInitDialog() {
    ui::SetAppWindow(GetSafeHwnd());  // its own taskbar button
    for (int i = 0; i < 10; ++i) {
        const int y = i < 3 ? 45 + i * 30 : 150 + (i - 3) * 34;
        labels_[i].Create(kLabelTexts[i], ui::WS_CHILD | ui::WS_VISIBLE, ui::Rect{30, y, 460, y + 24}, this, kLabelIds[i]);
        labels_[i].SetCaption("", 0);
        if (i != 0 && i != 2) labels_[i].SetFontHeight(14);
    }
    labels_[0].SetTextStyle(16, true, "宋体", 0xBF8F00);
    operator_.Create("", ui::WS_CHILD | ui::WS_VISIBLE, ui::Rect{10, 8, 400, 28}, this, kOperatorId);
    homeButton_.Create("返回首页", ui::WS_CHILD | ui::WS_VISIBLE, ui::Rect{623, 2, 723, 27}, this, kHomeId);
    messages_.Create("系统消息", ui::WS_CHILD | ui::WS_VISIBLE, ui::Rect{513, 2, 613, 27}, this, kMessagesId);
    // 28 pixels above the bottom, whatever height the template's font gives.
    const int bottom = GetClientRect().Height() - 28;
    upload_.Create("上传签购单", ui::WS_CHILD | ui::WS_VISIBLE, ui::Rect{300, bottom - 30, 430, bottom}, this, kUploadId);
    for (CUIButton* b : {&homeButton_, &messages_, &upload_}) SkinButton(*b);
    ui::SetWindowIcons(GetSafeHwnd(), CMainwindowdlg::kIcon, CMainwindowdlg::kIcon);
    return true;
}

int CDiaoorderdlg::SetNotice(const NoticeRecord& record) {
    notice_ = record;
    details_ = {};
    CServerRequest request;
    request.SetSectionName(3, "userData");
    request.FillHeadFromConfig("7013", GetTimeHHMMSS(), 3);
    request.AddRequestField(1, "UserName", "");
    request.AddRequestField(3, "OrderNo", record.OrderNo);
    char message[kRequestMessageSize] = {};
    if (request.SendAndUnpack(message) != 0) {
        ui::MessageBox(GetSafeHwnd(), "获取调单明细失败！", "提示", ui::MB_ICONERROR);
        WriteLog("资金归集查询明细", Cut(message, 1023).c_str());
        return 1;
    }
    // Read from the parsed reply: a value holding "," or "}" stays whole.
    const Json::Value& data = request.ParsedReply()["userData"];
    if (!data.isObject()) return -1;
    auto field = [&data](const char* name) {
        const Json::Value& v = data[name];
        const std::string s = v.isString() ? v.asString() : v.isNumeric() ? v.asString() : std::string();
        return s == "null" ? std::string() : s;
    };
    details_.orderNo = field("OrderNo");
    details_.amount = field("Amount");
    details_.type = field("Type");
    details_.transType = field("TransType");
    details_.time = field("TransDate") + " " + field("TransTime");
    details_.cardNo = field("CardNo");
    // The reply's log keeps the card number masked; the number itself stays here.
    Json::Value logged = data;
    if (logged.isMember("CardNo")) logged["CardNo"] = MaskedCardNo(details_.cardNo);
    std::string line = "OrderNo:" + details_.orderNo;
    for (const char* name : {"TermNo", "Amount", "TransDate", "TransTime", "Type", "MerchNo", "TransType",
                             "RespCode", "CardNo"})
        line += std::string(",") + name + ":" + (logged[name].isString() ? logged[name].asString() : "");
    WriteLog("调单明细", line.c_str());
    return 0;
}

std::string CDiaoorderdlg::LabelText(int id) const {
    if (id == kOperatorId) return operator_.GetWindowText();
    const int i = LabelIndex(id);
    return i < 0 ? std::string() : labels_[i].GetCaption();
}

void CDiaoorderdlg::OnShowWindow(bool show, unsigned status) {
    Dialog::OnShowWindow(show, status);
    if (!show) return;
    char merchant[20] = {};
    LookupNamedValue("CYMERCHID", merchant, sizeof merchant);
    auto set = [this](int id, const std::string& text) { labels_[LabelIndex(id)].SetLabelText(text, ""); };
    set(1035, "发布时间:" + notice_.SendDate);
    set(1028, "订单号：" + details_.orderNo);
    set(1029, std::string("商户号：") + merchant);
    set(1031, "交易金额：" + details_.amount + " 元");
    labels_[LabelIndex(1031)].SetCaption(details_.amount, ui::Rgb(255, 0, 0));
    set(1032, "交易类型：" + TransactionKindText(details_.type));
    set(1033, "支付方式：" + PayKindText(details_.transType));
    set(1034, "交易时间：" + details_.time);
    operator_.SetWindowText(role_ + ":" + app_.operatorId());
}

std::string CDiaoorderdlg::UploadAddress() const {
    char merchant[20] = {};
    LookupNamedValue("CYMERCHID", merchant, sizeof merchant);
    const std::string base = Cut(app_.settings().formslogin, 98);
    return Cut(base + "exigenceOrder.do?method=toImgUpload&flag=1&merchNo=" + PercentEncode(merchant) +
                   "&userName=" + PercentEncode(app_.operatorId()) + "&orderNo=" + PercentEncode(details_.orderNo),
               kAddressMax + 1);
}

void CDiaoorderdlg::OnUploadVoucher() {
    const std::string address = UploadAddress();
    DebugOutLine("\r\n" + address + "\r\n");
    const std::string checked = CheckedPageAddress(address);
    if (!checked.empty() && app_.openUrl) (void)app_.openUrl(checked);
    // The server marks the notice read at each press.
    (void)app_.FetchNoticeContent(3, notice_.Id);
}

void CNoticeDialog::OnReturnHome() {
    home_ = true;
    if (CMainwindowdlg* w = app_.messageWindow()) w->OnReturn();
    EndDialog(ui::IDCANCEL);
}

void CNoticeDialog::OnShowMessages() {
    EndDialog(ui::IDCANCEL);
    app_.ShowMessages();
}

bool CNoticeDialog::OnCommand(unsigned id, unsigned code, ui::Hwnd control) {
    switch (id) {
        case kHomeId: OnReturnHome(); return true;
        case kMessagesId: OnShowMessages(); return true;
        default: return Dialog::OnCommand(id, code, control);
    }
}

bool CDiaoorderdlg::OnCommand(unsigned id, unsigned code, ui::Hwnd control) {
    if (id != kUploadId) return CNoticeDialog::OnCommand(id, code, control);
    OnUploadVoucher();
    return true;
}

void CDiaoorderdlg::OnPaint() {
    ui::PaintDc dc(this);
    const ui::Rect c = GetClientRect();
    PaintNoticeFrame(dc, c, 40, true);
    PaintGradientBand(dc, 2, 40, c.right - 2, c.bottom - 2, 205, 235, 255, 100);
    ui::Image picture;
    if (picture.LoadResource(162)) dc.DrawImage(picture, c.right - 230, 140);
}

std::optional<ui::Brush> CDiaoorderdlg::OnCtlColor(ui::Dc& dc, ui::Window*, unsigned) {
    dc.SetTextColor(0);
    dc.SetBkMode(ui::TRANSPARENT);
    return ui::Brush::Hollow();
}

// ---- the message detail ----

CDetatiledmsgdlg::CDetatiledmsgdlg(CalertwindowDlg& app) : CNoticeDialog(app), page_(app.settings().formslogin, this) {
    alertwindow::SetTemplateInDialogUnits(*this, "岚帆台--系统消息", ui::WS_POPUP | ui::WS_CAPTION | ui::WS_SYSMENU, 9, 530, 352);
}

bool CDetatiledmsgdlg::OnInitDialog() {
    messages_.Create("系统消息", ui::WS_CHILD | ui::WS_VISIBLE, ui::Rect{600, 2, 690, 27}, this, kMessagesId);
    homeButton_.Create("返回首页", ui::WS_CHILD | ui::WS_VISIBLE, ui::Rect{700, 2, 790, 27}, this, kHomeId);
    for (CUIButton* b : {&messages_, &homeButton_}) SkinButton(*b);
    operator_.Create("", ui::WS_CHILD | ui::WS_VISIBLE, ui::Rect{10, 8, 400, 28}, this, kOperatorId);
    titleLabel_.Create("", ui::WS_CHILD | ui::WS_VISIBLE, ui::Rect{20, 50, 770, 80}, this, kTitleId);
    date_.Create("发布时间: 2012-08-21 17:44:00 ", ui::WS_CHILD | ui::WS_VISIBLE, ui::Rect{20, 90, 400, 110}, this, kDateId);
    source_.Create("来源：岚帆台系统后台", ui::WS_CHILD | ui::WS_VISIBLE, ui::Rect{420, 90, 770, 110}, this, kSourceId);
    contentLabel_.Create("", ui::WS_CHILD | ui::WS_VISIBLE, ui::Rect{20, 120, 770, 540}, this, kContentId);
    titleLabel_.SetLink(false);
    contentLabel_.SetLink(false);
    titleLabel_.SetFontSize(16);
    page_.CreateModeless();
    const ui::Rect c = GetClientRect();
    page_.MoveWindow(2, 36, c.Width() - 4, c.Height() - 38);
    ui::SetWindowIcons(GetSafeHwnd(), CMainwindowdlg::kIcon, CMainwindowdlg::kIcon);
    laidOut_ = true;
    return true;
}

void CDetatiledmsgdlg::SetNotice(const NoticeRecord& record) {
    content_ = record.Content;
    title_ = record.Title;
    sendDate_ = record.SendDate;
    page_.SetInfoId(record.Id);
}

std::string CDetatiledmsgdlg::Text(int id) const {
    switch (id) {
        case kTitleId: return titleLabel_.GetWindowText();
        case kContentId: return contentLabel_.GetWindowText();
        case kDateId: return date_.GetWindowText();
        case kOperatorId: return operator_.GetWindowText();
        default: return {};
    }
}

void CDetatiledmsgdlg::OnShowWindow(bool show, unsigned status) {
    Dialog::OnShowWindow(show, status);
    if (!show) return;
    contentLabel_.SetText(content_);
    titleLabel_.SetText(title_);
    date_.SetWindowText("发布时间：" + sendDate_);
    operator_.SetWindowText(role_ + ":" + app_.operatorId());
    page_.ShowWindow(ui::SW_SHOW);
}

void CDetatiledmsgdlg::OnSize(unsigned type, int cx, int cy) {
    Dialog::OnSize(type, cx, cy);
    if (!laidOut_) return;
    homeButton_.MoveWindow(cx - 90, 2, 90, 25);
    page_.MoveWindow(2, 36, cx - 4, cy - 38);
    Invalidate();
}

void CDetatiledmsgdlg::OnPaint() {
    ui::PaintDc dc(this);
    PaintNoticeFrame(dc, GetClientRect(), 36, false);
}
