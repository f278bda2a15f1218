#include "checkoutslip/stored_value_pages.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <thread>

#include "base/background_requests.h"
#include "base/daily_log.h"
#include "base/debug_out.h"
#include "base/host_context.h"
#include "base/json_text.h"
#include "base/request_head.h"
#include "checkoutslip/host_parameters.h"
#include "checkoutslip/order_step.h"
#include "checkoutslip/page_utils.h"
#include "checkoutslip/receipt.h"
#include "clientdb/client_db.h"
#include "commonui/html_template.h"
#include "commonui/ui_messages.h"
#include "platform/event.h"
#include "platform/private_file.h"
#include "platform/ui/dc.h"
#include "platform/ui/input_hooks.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/resources.h"
#include "widgets/plugin_helpers.h"

using namespace platform::ui;

namespace {

const HostContext& Ctx() {
    static HostContext none;
    return Params().hostContext ? *Params().hostContext : none;
}

// Saved orders of these types may be paid with a stored-value card.
constexpr const char* kStoredValueOrderTypes = "PQNHs";
constexpr int kConfirm = 15018, kExit = 1100, kTicket = 2013, kPackage = 15012, kReceivableEdit = 15010,
              kPointsEdit = 15011, kPointsSpendEdit = 1463;
const hotkeys::ProfileKey kBalancePayKey{"storedvaluefkvk", "storedvaluefksk", 13, 0};
const hotkeys::ProfileKey kBalanceEscKey{"storedvaluefkescvk", "storedvaluefkescsk", 27, 0};
const hotkeys::ProfileKey kPointsPayKey{"storedvaluezfvk", "storedvaluezfsk", 13, 0};
const hotkeys::ProfileKey kPointsEscKey{"storedvaluezfescvk", "storedvaluezfescsk", 27, 0};
const hotkeys::ProfileKey kChooserPayKey{"storedvaluepayvk", "storedvaluepaysk", 13, 0};
const hotkeys::ProfileKey kChooserEscKey{"storedvalueescvk", "storedvalueescsk", 27, 0};

// The states the stored-value workers post.
constexpr int kPriced = 1, kFailed = 2, kAnswered = 4, kSwiped = 6;

std::string Fixed2(double v) {
    char b[40];
    std::snprintf(b, sizeof b, "%.2f", v);
    return b;
}

bool OrderAllowed(const std::string& orderNo) {
    std::string type;
    CClientDb store;
    if (store.Open(Params().storePath)) {
        store.GetOrderType(orderNo, type);
        store.Close();
    }
    return !type.empty() && std::string(kStoredValueOrderTypes).find(type[0]) != std::string::npos;
}

// The cashier's frame makes its pages from templates of their own (ids and
// sizes in dialog units); the form keeps its own.
struct FrameTemplate {
    int id, width, height;
};
constexpr FrameTemplate kFrameChooser{5037, 243, 182}, kFrameLookup{5039, 320, 200}, kFrameBalance{5038, 299, 235},
    kFramePoints{5040, 247, 200};

// `pixels`: the template's size through the pages' dialog units.
void UseFrameTemplate(Dialog& page, const char* caption, const Rect& pixels) {
    page.SetTemplate(caption, WS_CHILD, Size{pixels.Width(), pixels.Height()});
}

// The chooser's card-number label.
int ChooserCardLabel() { return InCashierFrame() ? 1080 : 1354; }

// The frame's pages confirm and leave with the dialog's own command ids, so
// Enter and Esc reach those buttons; the form's pages keep ids of their own.
int ConfirmId(int formId) { return InCashierFrame() ? IDOK : formId; }
int LeaveId(int formId) { return InCashierFrame() ? IDCANCEL : formId; }
// The frame's look: its pay-way picture, and the four faces (normal, hover,
// pressed, disabled) of its page buttons, the lookup's query and swipe
// buttons from their own set.
constexpr int kFramePicture = 5026, kFrameButtonFaces = 5027, kFrameLookupFaces = 5035, kFramePackageCursor = 5034;

// In the frame a page button takes the frame's faces when they are there.
void UseFrameFaces(CUIButton& b, int firstFace) {
    if (InCashierFrame() && ResourcePath(ResourceKind::Bitmap, firstFace))
        b.SetBitmaps(firstFace, firstFace + 1, firstFace + 2, firstFace + 3, false);
}

constexpr const char* kChooserCaption =  // the chooser's, and the balance page's in the frame
    "支付方式:   商户储值卡有卡支付";

void CountPayWay(const char* key) {
    CClientDb store;
    if (store.Open(Params().storePath)) store.SetPayCount(key);
}

}  // namespace

// ---------------------------------------------------------------- confirmation pages

CStoredValuePayPage::CStoredValuePayPage(Window* parent, Kind kind)
    : CCardPage(parent, kind == Kind::Balance ? "支付信息确认" : "积分消费确认"), m_kind(kind) {}

CStoredValuePayPage::~CStoredValuePayPage() {
    if (m_worker.joinable()) m_worker.Join();
    RemoveMarketPage();
    DestroyWindow();
}

bool CStoredValuePayPage::OnInitDialog() {
    const std::string footer = "感谢您使用岚帆台！如有疑问请致电：" + ServiceTel();
    if (Balance()) {
        struct Text {
            int id;
            const char* text;
            Rect du;
        } texts[] = {{15019, "支付信息确认", Du(90, 4, 90, 14)},  {-1, "原价:", Du(30, 24, 40, 10)},
                     {15013, "", Du(72, 24, 80, 10)},              {-1, "应收:", Du(30, 38, 40, 10)},
                     {1338, "", Du(72, 38, 80, 10)},               {-1, "优惠:", Du(30, 52, 40, 10)},
                     {15014, "", Du(72, 52, 80, 10)},              {-1, "本次积分:", Du(30, 66, 40, 10)},
                     {1337, "", Du(72, 66, 80, 10)},               {-1, "优惠套餐:", Du(30, 80, 40, 10)},
                     {-1, "卡号:", Du(30, 94, 40, 10)},             {15015, "", Du(72, 94, 150, 10)},
                     {-1, "会员等级:", Du(30, 108, 40, 10)},        {15016, "", Du(72, 108, 150, 10)},
                     {1336, "提示信息:", Du(30, 122, 40, 10)},      {1357, "", Du(72, 122, 180, 20)}};
        for (const auto& t : texts) AddStatic(t.id, t.text, t.du);
        if (InCashierFrame()) AddStatic(1439, "", Du(160, 4, 135, 14));  // the chooser names the pay way here
        m_editReceivable.Create("", WS_CHILD | WS_BORDER | WS_TABSTOP | (InCashierFrame() ? ES_READONLY : 0u),
                                Du(160, 37, 60, 12), this, kReceivableEdit);
        m_editPoints.Create("", WS_CHILD | WS_BORDER | WS_TABSTOP, Du(160, 65, 60, 12), this, kPointsEdit);
        m_editPoints.SetValidator([](const std::string& t) { return t.find_first_not_of("0123456789") == std::string::npos; });
        m_btnPackage.Create("", WS_CHILD | WS_VISIBLE | WS_TABSTOP, Du(72, 79, 120, 11), this, kPackage);
        m_btnPackage.SetColorStyle(Rgb(255, 255, 255), Rgb(255, 255, 255), Rgb(255, 255, 255), Rgb(255, 255, 255), false);
        m_btnPackage.SetTextColor(Rgb(0, 0, 255));
        m_btnPackage.SetCursorId(IDC_HAND);
        if (InCashierFrame())
            if (HCursor c = LoadCursorResource(kFramePackageCursor)) m_btnPackage.SetCursors(c, c);
        SkinButton(m_btnTicket, kTicket, "打印购物小票", Du(103, 154, 50, 14), false);
        UseFrameFaces(m_btnTicket, kFrameButtonFaces);
        m_btnTicket.EnableWindow(false);
        m_btnTicket.ShowWindow(SW_HIDE);
    } else {
        struct Text {
            int id;
            const char* text;
            Rect du;
            bool visible;
        } texts[] = {{15019, "积分消费确认", Du(90, 4, 90, 14), true},   {1341, "本次消费积分", Du(30, 30, 60, 10), true},
                     {1342, "", Du(160, 30, 60, 10), false},             {1360, "卡号:", Du(30, 50, 40, 10), true},
                     {1354, "", Du(72, 50, 150, 10), true},              {1361, "会员等级:", Du(30, 66, 40, 10), true},
                     {1362, "", Du(72, 66, 150, 10), true},              {1336, "提示信息：", Du(30, 86, 40, 10), true},
                     {1355, "", Du(72, 86, 180, 20), true}};
        // The frame draws a box round the points line: the line sits in it, the rows below it move down.
        auto place = [](int id, Rect du) {
            if (!InCashierFrame() || id == 15019) return du;
            if (id == 1341) return Du(38, 42, 80, 10);
            return Rect{du.left, du.top + 24, du.right, du.bottom + 24};
        };
        for (const auto& t : texts)
            if (t.id != 1342 || !InCashierFrame()) AddStatic(t.id, t.text, place(t.id, t.du), t.visible);
        m_editPoints.Create("", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP,
                            InCashierFrame() ? Du(130, 40, 70, 12) : Du(95, 29, 60, 12), this, kPointsSpendEdit);
        m_editPoints.SetValidator([](const std::string& t) { return t.find_first_not_of("0123456789") == std::string::npos; });
    }
    AddStatic(-1, footer.c_str(), Du(27, 178, 193, 8));
    SkinButton(m_btnConfirm, ConfirmId(kConfirm), InCashierFrame() && !Balance() ? "确定" : "确认", Du(45, 154, 50, 14), false);
    SkinButton(m_btnExit, LeaveId(kExit), InCashierFrame() ? "取消" : "退出", Du(161, 154, 50, 14), true);
    for (CUIButton* b : {&m_btnConfirm, &m_btnExit}) UseFrameFaces(*b, kFrameButtonFaces);
    return true;
}

void CStoredValuePayPage::HandOver(const Rect& where) {
    if (!IsWindow()) {
        const FrameTemplate& t = Balance() ? kFrameBalance : kFramePoints;
        if (InCashierFrame()) UseFrameTemplate(*this, Balance() ? "支付信息确认" : "积分消费确认", Du(0, 0, t.width, t.height));
        CreateModeless();
        SetDlgCtrlID(InCashierFrame() ? t.id : Balance() ? CPayshczkfkdlg::kTemplateId : CPayshczkzfdlg::kTemplateId);
    }
    MoveWindow(where);
    ShowWindow(SW_SHOW);
    SetFocus();
}

void CStoredValuePayPage::ForwardCancel() {
    if (m_btnExit.IsWindowEnabled()) SendMessage(WM_COMMAND, WParam(LeaveId(kExit)), 0);
}

void CStoredValuePayPage::OnShowWindow(bool show, unsigned status) {
    Default();
    const auto& pay = Balance() ? kBalancePayKey : kPointsPayKey;
    const auto& esc = Balance() ? kBalanceEscKey : kPointsEscKey;
    const int payId = Balance() ? 3 : 5;
    if (!show) {
        for (int id : {payId, payId + 1}) (void)UnregisterHotKey(GetSafeHwnd(), id);
        return;
    }
    if (Balance()) {
        m_editReceivable.SetWindowText(m_strReceivable);
        m_editReceivable.ShowWindow(SW_SHOW);
        m_editPoints.ShowWindow(SW_SHOW);
        for (int id : {1338, 1337})
            if (Window* w = GetDlgItem(id)) w->ShowWindow(SW_HIDE);
        if (Window* w = GetDlgItem(1338)) w->SetWindowText(m_strReceivable);
        if (Window* w = GetDlgItem(15013)) w->SetWindowText(m_strListPrice);
        m_editPoints.SetWindowText(m_strPoints);
        m_btnPackage.SetCaption(m_strPackage, 0);
        if (Window* w = GetDlgItem(15016)) w->SetWindowText(m_strGrade);
        if (Window* w = GetDlgItem(15015)) w->SetWindowText(clientdb::MaskCardNo(m_strCardNo));
        OnReceivableChanged();
        m_btnPackage.SetCaption(m_strPackage, 0);
    } else {
        if (Window* w = GetDlgItem(1354)) w->SetWindowText(clientdb::MaskCardNo(m_strCardNo));
        if (Window* w = GetDlgItem(1362)) w->SetWindowText(m_strGrade);
        if (Window* w = GetDlgItem(1342)) w->SetWindowText(m_strPoints);
        m_editPoints.SetWindowText(m_strPoints);
        m_editPoints.EnableWindow(true);
    }
    m_btnConfirm.EnableWindow(true);
    RegisterPageKey(pay, payId);
    RegisterPageKey(esc, payId + 1);
}

std::optional<Brush> CStoredValuePayPage::OnCtlColor(Dc& dc, Window* child, unsigned) {
    if (!child) return std::nullopt;
    return PageColor(dc, child->GetDlgCtrlID(), {1357, 1355}, {}, {1342, kReceivableEdit});
}

void CStoredValuePayPage::OnPaint() {
    PaintDc dc(this);
    dc.FillSolidRect(GetClientRect(), Rgb(255, 255, 255));
    if (!Balance() && InCashierFrame()) {
        // A one-pixel frame round the points line, its left part filled.
        dc.SelectObject(Pen(PS_SOLID, 1, Rgb(198, 208, 218)));
        dc.SelectObject(Brush::Hollow());
        dc.Rectangle(67, 73, 417, 113);
        dc.FillSolidRect({68, 74, 248, 112}, Rgb(238, 238, 238));
    } else if (!Balance()) {
        const Rect field = Du(28, 26, 200, 18);
        dc.FillSolidRect(field, Rgb(198, 208, 218));
        dc.FillSolidRect({field.left + 1, field.top + 1, field.right - 1, field.bottom - 1}, Rgb(238, 238, 238));
    }
    if (InCashierFrame()) PaintBitmapAt(dc, kFramePicture, 344, 235);
    else PaintBitmapAt(dc, 2100, 385, 235);
}

LResult CStoredValuePayPage::WindowProc(const Message& msg) {
    if (IgnoredWhileEnding(msg.id)) return 0;
    if (msg.id == WM_HOTKEY) {
        const int payId = Balance() ? 3 : 5;
        if (Params().prepaidKeyFlag) {
            if (msg.wParam == WParam(payId) && m_btnConfirm.IsWindowEnabled()) OnConfirm();
            else if (msg.wParam == WParam(payId + 1) && m_btnExit.IsWindowEnabled()) OnExit();
        }
        return 0;
    }
    return CCardPage::WindowProc(msg);
}

bool CStoredValuePayPage::OnCommand(unsigned id, unsigned code, Hwnd control) {
    // A click or the dialog's key: either reaches only an enabled button.
    if (int(id) == ConfirmId(kConfirm)) {
        if (m_btnConfirm.IsWindowEnabled() && (!InCashierFrame() || m_btnConfirm.IsWindowVisible())) OnConfirm();
        return true;
    }
    if (int(id) == LeaveId(kExit)) {
        if (m_btnExit.IsWindowEnabled()) OnExit();
        return true;
    }
    switch (int(id)) {
        case kReceivableEdit:
            if (code == EN_CHANGE) OnReceivableChanged();
            return true;
        case kPackage: OnMarketPage(); return true;
        case kTicket:
            for (CUIButton* b : {&m_btnTicket, &m_btnConfirm, &m_btnExit}) b->EnableWindow(false);
            PrintShoppingTicket(m_strListPrice, false, "", "", StatusId());
            for (CUIButton* b : {&m_btnTicket, &m_btnConfirm, &m_btnExit}) b->EnableWindow(true);
            return true;
        default: return CCardPage::OnCommand(id, code, control);
    }
}

void CStoredValuePayPage::OnOK() {
    if (Params().prepaidKeyFlag && m_btnConfirm.IsWindowEnabled()) OnConfirm();
}

void CStoredValuePayPage::OnCancel() {
    if (Params().prepaidKeyFlag && m_btnExit.IsWindowEnabled()) OnExit();
}

void CStoredValuePayPage::OnReceivableChanged() {
    const std::string text = m_editReceivable.GetWindowText();
    const double value = std::atof(text.c_str());
    if (value > 500000) {
        MessageBox(GetSafeHwnd(), "应收金额为0至500000之间的数,请检查输入是否正确", kHintCaption, MB_ICONQUESTION);
        RegisterPageKey(kBalancePayKey, 3);
        RegisterPageKey(kBalanceEscKey, 4);
        return;
    }
    if (Window* w = GetDlgItem(15014)) w->SetWindowText(Fixed2(std::atof(m_strListPrice.c_str()) - value));
    m_btnPackage.SetCaption("", 0);
}

void CStoredValuePayPage::OnConfirm() {
    if (m_worker.joinable()) return;
    if (Balance()) {
        for (int id : {3, 4}) (void)UnregisterHotKey(GetSafeHwnd(), id);
        const std::string receivable = m_editReceivable.GetWindowText();
        const std::string points = m_editPoints.GetWindowText();
        if (Window* w = GetDlgItem(1338)) w->SetWindowText(receivable);
        if (Window* w = GetDlgItem(1337)) w->SetWindowText(points);
        const char* refusal = nullptr;
        const double value = std::atof(receivable.c_str());
        if (receivable.empty()) refusal = "应收金额不能为空! 请检查输入是否正确.";
        else if (value > std::atof(m_strListPrice.c_str())) refusal = "应收金额高于原价!请检查输入是否正确.";
        else if (value < 1) refusal = "您好,单笔交易金额不能低于￥1.00,\n建议使用现金交易";
        if (refusal) {
            MessageBox(GetSafeHwnd(), refusal, kHintCaption, MB_ICONQUESTION);
            if (!receivable.empty()) m_editReceivable.SetWindowText("");
            RegisterPageKey(kBalancePayKey, 3);
            RegisterPageKey(kBalanceEscKey, 4);
            return;
        }
        for (Window* w : {static_cast<Window*>(&m_editReceivable), static_cast<Window*>(&m_editPoints)})
            w->ShowWindow(SW_HIDE);
        for (int id : {1338, 1337})
            if (Window* w = GetDlgItem(id)) w->ShowWindow(SW_SHOW);
        m_strReceivable = Fixed2(value);
        m_strReceivableFen = YuanTextFen12(m_strReceivable);
        m_strListFen = YuanTextFen12(Fixed2(std::atof(m_strListPrice.c_str())));
        m_strDiscountFen = YuanTextFen12(Fixed2(std::atof(m_strListPrice.c_str()) - value));
        m_strPoints = points;
        if (auto rewritten = SetTotalPrice(m_strOrderMessage, m_strReceivableFen)) m_strOrderMessage = *rewritten;
    } else {
        const std::string points = m_editPoints.GetWindowText();
        if (points.empty()) {
            MessageBox(GetSafeHwnd(), "请输入本次消费积分数", "岚帆台温馨提醒您", MB_OK);
            return;
        }
        for (int id : {5, 6}) (void)UnregisterHotKey(GetSafeHwnd(), id);
        m_editPoints.EnableWindow(false);
        if (points != m_strPoints) {
            // Points are priced one yuan each.
            m_strPoints = points;
            if (auto rewritten = SetTotalPrice(m_strOrderMessage, YuanTextFen12(points + ".00")))
                m_strOrderMessage = *rewritten;
        }
    }
    m_btnConfirm.EnableWindow(false);
    m_btnExit.EnableWindow(false);
    Params().prepaidKeyFlag = false;
    if (m_nPaid) return StartReprint();
    if (Window* w = GetDlgItem(StatusId())) w->SetWindowText("");
    m_nBusy = 1;
    m_nIdle = 0;
    m_worker = platform::JoiningThread([this](const platform::StopFlag&) { PayThread(); });
}

std::string CStoredValuePayPage::QuerySavedOrderText() {
    const HostContext& c = Ctx();
    std::string serial;
    {
        CClientDb store;
        if (store.Open(Params().storePath)) store.NextSerialNo(serial);
    }
    Json::Value m(Json::objectValue);
    m["AppHead"] = FillAppHead("1002");
    m["AppHead"]["SerialNo"] = serial;
    m["CYInstNo"] = "00000000";
    m["CYMerchNo"] = c.m_strMerchNo;
    m["CYOrderNo"] = m_strOrderNo;
    m["OutOrderNo"] = "";
    m["trans_type"] = "S";
    m["Type"] = "1";
    m["UserName"] = c.m_strUserId;
    return WriteJsonCompact(m);
}

bool CStoredValuePayPage::OrderStep() {
    const char* tag = Balance() ? "快速收银界面储值卡有卡交易" : m_nEntryCode == 3 ? "订单处理积分消费" : "快速收银界面积分消费";
    const bool saved = m_nEntryCode == 3;
    const std::string p = saved ? "1002查询订单失败,原因为" : "1001订单生成失败,原因是";
    const int status = StatusId();
    PostText(status, saved ? (Balance() ? "正在查询订单,请稍候....." : "正在查询成订单,请稍后....")
                           : (Balance() ? "正在生成订单,请稍候....." : "正在生成订单,请稍后...."));
    const OrderAnswer a = ::ExchangeOrder(Ctx().m_strUrl, saved ? QuerySavedOrderText() : m_strOrderMessage, "00",
                                          saved ? "fdo" : "cto", true);
    switch (a.outcome) {
        case OrderAnswer::Outcome::NoAnswer:
            MessageBox(0, "连接失败,请检查本地网络或者稍候再试!", kHintCaption, MB_ICONWARNING);
            WriteLog(tag, (p + ":网络故障").c_str());
            return false;
        case OrderAnswer::Outcome::Echoed:
        case OrderAnswer::Outcome::NotJson:
            MessageBox(0, "解包错误", kHintCaption, MB_ICONWARNING);
            WriteLog(tag, (p + ":前置返回报文有误").c_str());
            return false;
        case OrderAnswer::Outcome::Refused:
            MessageBox(Balance() ? GetSafeHwnd() : 0, a.retMessage, kHintCaption, MB_ICONWARNING);
            WriteLog(InCashierFrame() ? "快速收银储值卡有卡付款" : tag,
                     ((saved ? "1002查询订单失败,原因为:" : "1001生成订单失败,原因为:") + a.retMessage).c_str());
            return false;
        case OrderAnswer::Outcome::Ok: break;
    }
    if (saved) {
        m_strPrintData = a.printData.substr(0, 10240);
        WriteLog(tag, "1002查询订单成功,获取打印数据");
        return true;
    }
    Json::Value v;
    (void)ParseJsonText(a.reply, v);
    m_strOrderNo = a.orderNo.substr(0, 49);
    m_strPrintData = JsonMemberText(v, "StoredvaluePrintData").substr(0, 10240);
    const char* made = Balance() ? "快速收银界面储值卡有卡付款订单生成成功" : "快速收银界面积分消费付款订单生成成功";
    if (InCashierFrame())  // the number is the line's text, under a tag of its own
        WriteLog((std::string(made) + ",订单号为:").c_str(), m_strOrderNo.c_str());
    else
        WriteLog(tag, (std::string(made) + ",订单号为:" + m_strOrderNo).c_str());
    (void)StoreNewOrder(Params().storePath, m_strOrderRow, m_strOrderNo, "N");
    if (InCashierFrame()) WriteLog(made, "获取打印数据");
    m_nOrderMade = 1;
    StartDllWorker(m_strOrderNo, true);
    return true;
}

void CStoredValuePayPage::PayThread() {
    m_nResultState = 2;
    try {
        // One order per page: a new confirmation after a failed sale pays the order already made.
        if (m_nEntryCode == 4 || m_nOrderMade || OrderStep()) SaleOnTerminal();
    } catch (...) {
        m_nResultState = 2;
        if (Balance()) {
            MessageBox(0, "密码输入付款异常", "提示", MB_ICONWARNING);
        } else {
            MessageBox(0, "积分消费异常", kHintCaption, InCashierFrame() ? MB_ICONWARNING : MB_OK);
            if (InCashierFrame()) WriteLog("快速收银", "积分消费异常");
            else WriteLog("积分消费异常");
        }
    }
    m_nIdle = 1;
    PostEnable(LeaveId(kExit), true);
    PostDone(m_nResultState);
}

void CStoredValuePayPage::SaleOnTerminal() {
    HostParameters& hp = Params();
    const HostContext& c = Ctx();
    const char* tag = "快速收银";
    Json::Value extras(Json::objectValue);
    extras["AllMoney"] = Balance() ? m_strListFen : "";
    extras["YHMoney"] = Balance() ? m_strDiscountFen : "";
    extras["ThisJF"] = Balance() ? m_strPoints : "";
    extras["YHTaocan"] = Balance() ? m_btnPackage.GetCaption() : "";
    extras["HYGrade"] = m_strGrade;
    const std::string extrasText = WriteJsonCompact(extras);
    if (!Balance()) WriteLog(tag, "积分消费等待hEevent有信号");
    std::optional<TerminalHold> hold;
    hold.emplace(hp.terminalEvent, EndingFlag());
    if (!hold->ok()) return;
    if (!InCashierFrame())
        WriteLog(tag, Balance() ? "储值卡有卡付款输入密码付款hEevent有信号并设置为无信号状态" : "e积分消费获等待hEevent有信号并设置为无信号状态");
    const std::string missing = Balance() ? "储值卡有卡付款输入密码获取函数" : "积分消费获取函数";
    using PfnStoredValueSale = int (*)(const char*, const char*, const char*, const char*, const char*, const char*,
                                       const char*, char*, int*);
    auto sale = TxnFn<PfnStoredValueSale>("do_storedvalue_sale", tag, (missing + "do_storedvalue_sale失败").c_str());
    (void)TxnExport("GetPayError", tag, (missing + "GetPayError失败").c_str());
    auto change = TxnFn<PfnChangeHwn>("do_EChangeHWN", tag, (missing + "do_EChangeHWN失败").c_str());
    if (!sale) return;
    CClientDb store;
    store.Open(hp.storePath);
    std::string serial;
    store.NextSerialNo(serial);
    if (serial.size() > 6) serial.resize(6);
    KeepAlivePause pause(tag, missing);
    PostText(StatusId(), "");  // the core writes its progress here
    if (change) change(0, GetDlgItem(StatusId())->GetSafeHwnd(), 0);
    char code[3] = {};
    int codeLength = 0;
    const int rc = sale(m_strCardNo.c_str(), c.m_strUserId.c_str(), serial.c_str(), "00000000", c.m_strUrl.c_str(),
                        m_strPrintData.c_str(), extrasText.c_str(), code, &codeLength);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    pause.Resume();
    if (rc == 1) {
        WriteLog(InCashierFrame() ? (Balance() ? "快速收银界面商户储值卡付款" : "快速收银界面积分消费") : tag, "刷卡付款交易成功");
        store.SetOrderPaid(m_strCardNo, m_strOrderNo, "3", "3", "(null)", "0");
        m_nResultState = 1;
        m_nPaid = 1;
        ReportPaid(4);
    } else {
        PayError e = ReadPayError();
        const std::string line = FormatTaggedLine(e.code, e.text.empty() ? "(null)" : e.text);
        for (std::string* s : {&e.code, &e.second, &e.text})
            if (s->empty()) *s = "(null)";
        store.SetOrderFailed(line, e.code, e.second, m_strCardNo, m_strOrderNo, "3");
        // The frame's points page leaves the core's own text in its label.
        if (Balance() || !InCashierFrame()) PostText(StatusId(), line);
        WriteLog(Balance() || InCashierFrame() ? "快速收银银行卡交易" : "快速收银积分付款交易", ("付款失败,原因" + line).c_str());
        if (!InCashierFrame()) ShowTimeoutBox(e.code);  // the cashier's frame tells the time-outs on the line only
        m_nResultState = 2;
    }
    hold.reset();
    Params().prepaidKeyFlag = true;
    WriteLog(tag, Balance() ? "储值卡有卡付款获取输入密码付款完成设置hEevent有信号" : "积分消费完成设置hEevent有信号");
    store.Close();
}

void CStoredValuePayPage::OnResultState(int state) {
    m_nLastState = state;
    const int payId = Balance() ? 3 : 5;
    const auto& pay = Balance() ? kBalancePayKey : kPointsPayKey;
    const auto& esc = Balance() ? kBalanceEscKey : kPointsEscKey;
    switch (state) {
        case 1:
            m_btnConfirm.SetCaption("重打印小票", 0);
            if (m_nEntryCode != 3) {
                const int top = Du(0, 0, 268, 204).Height() * (Balance() ? 46 : 42) / 57;  // of the template
                if (InCashierFrame())
                    CreateOrderLabels(70, top, 35342);
                else
                    CreateOrderLabels(130, top);
            }
            m_btnConfirm.EnableWindow(true);
            if (Balance()) {
                m_btnTicket.EnableWindow(true);
                m_btnTicket.ShowWindow(SW_SHOW);
            }
            RegisterPageKey(pay, payId);
            RegisterPageKey(esc, payId + 1);
            TellForm(WM_PAYFORM_REFRESH);
            break;
        case 2:
            m_nBusy = 0;
            if (m_nEntryCode == 2 || m_nEntryCode == 3) TellForm(WM_PAYFORM_REFRESH);
            RegisterPageKey(esc, payId + 1);
            Invalidate();
            break;
        case 3:
            for (CUIButton* b : {&m_btnConfirm, &m_btnExit, &m_btnTicket}) b->EnableWindow(true);
            if (!Balance()) m_btnTicket.EnableWindow(false);
            Params().prepaidKeyFlag = true;
            RegisterPageKey(pay, payId);
            RegisterPageKey(esc, payId + 1);
            break;
        default: break;
    }
}

void CStoredValuePayPage::StartReprint() {
    m_btnTicket.EnableWindow(false);
    if (InCashierFrame() && !Balance()) return ReprintHere();
    if (!InCashierFrame()) WriteLog("快速收银", Balance() ? "商户储值卡交易付款重打印" : "积分消费交易付款重打印");
    m_nIdle = 0;
    m_worker = platform::JoiningThread([this](const platform::StopFlag&) {
        const char* tag = Balance() ? "快速收银" : "柜台收银商户储值卡交易";
        const std::string missing = Balance() ? "商户储值卡交易重打印获取函数" : "积分消费交易重打印获取函数";
        try {
            const int status = StatusId();
            if (InCashierFrame()) {
                const int rc = ReprintOnTerminal(tag, missing, 0, GetDlgItem(status)->GetSafeHwnd(), {status},
                                                 [] { WriteLog("柜台收银", "商户储值卡交易重打印开始"); });
                if (rc == 1) {
                    PostText(status, "打印成功!");
                    WriteLog("柜台收银", "商户储值卡交易重打印成功");
                    MessageBox(GetSafeHwnd(), "重打印成功", kHintCaption, MB_ICONWARNING);
                } else {
                    const PayError e = ReadPayError();
                    PostText(status, FormatTaggedLine(e.code, e.text));
                    WriteLog("柜台收银商户储值卡交易", ("重打印失败,原因为:" + e.text).c_str());
                    MessageBox(GetSafeHwnd(), "重打印失败", kHintCaption, MB_ICONWARNING);
                }
                m_nIdle = 1;
                PostDone(3);
                return;
            }
            const int rc = ReprintOnTerminal(tag, missing, 0, GetDlgItem(status)->GetSafeHwnd(), {status});
            ReportReprint(rc, tag, status, status);
            if (rc == 1) MessageBox(0, "重打印成功", kHintCaption, Balance() ? MB_ICONWARNING : MB_OK);
            else if (Balance()) MessageBox(0, "重打印失败", kHintCaption, MB_ICONWARNING);
        } catch (...) {
            MessageBox(InCashierFrame() ? GetSafeHwnd() : 0, Balance() ? "重打印出现异常" : "通讯失败，请重试!",
                       kHintCaption, Balance() ? MB_ICONWARNING : MB_OK);
            if (InCashierFrame()) WriteLog("柜台收银", "商户储值卡交易重打印异常");
            else WriteLog("商户储值卡交易重打印异常");
        }
        m_nIdle = 1;
        PostDone(3);
    });
}

// The cashier's frame reprints the points voucher on the window's own thread;
// a failure shows no box and leaves the core's text in the status label.
void CStoredValuePayPage::ReprintHere() {
    const int status = StatusId();
    Window* label = GetDlgItem(status);
    try {
        label->SetWindowText("");
        Invalidate();
        const int rc = ReprintOnTerminal("柜台收银商户储值卡交易", "积分消费交易重打印获取函数", 0, label->GetSafeHwnd(), {},
                                         [] { WriteLog("柜台收银", "积分消费交易重打印开始"); }, false);
        if (rc == 1) {
            label->SetWindowText("打印成功!");
            MessageBox(GetSafeHwnd(), "重打印成功", kHintCaption, MB_ICONWARNING);
            WriteLog("柜台收银", "积分消费交易重打印成功");
        } else {
            WriteLog("柜台收银商户储值卡交易", ("重打印失败,原因为:" + label->GetWindowText()).c_str());
        }
    } catch (...) {
        MessageBox(GetSafeHwnd(), "通讯失败，请重试!", kHintCaption, MB_OK);
        WriteLog("柜台收银", "商户储值卡交易重打印异常");
    }
    OnResultState(3);
}

void CStoredValuePayPage::OnExit() {
    if (m_worker.joinable()) return;  // the page is not left while its worker runs
    Params().prepaidKeyFlag = true;
    if (m_nEntryCode == 1) {
        TellForm(WM_PAYFORM_CLOSE);
    } else if (m_nEntryCode == 2 || m_nEntryCode == 3) {
        if (!m_nPaid) m_nBusy = 0;
        TellForm(WM_PAYFORM_REFRESH);
        TellForm(WM_PAYFORM_CLOSE);
    }
    ShowWindow(SW_HIDE);
}

void CStoredValuePayPage::OnMarketPage() {
    if (m_btnPackage.GetCaption().empty()) return;
    const HostContext& c = Ctx();
    std::ifstream in(c.m_strAppDir + "login.html", std::ios::binary);
    std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (page.size() > 2047) page.resize(2047);
    // The values go in as HTML text: the password and names cannot break the page.
    std::size_t at = 0;
    for (const std::string& value : {c.m_strUserId, c.m_strPassword, std::string("/market/tolist")}) {
        const auto mark = page.find("value=", at);
        if (mark == std::string::npos) break;
        const auto open = page.find('"', mark + 6);
        const auto close = open == std::string::npos ? open : page.find('"', open + 1);
        if (close == std::string::npos) break;
        const std::string escaped = HtmlEscape(value);
        page.replace(open + 1, close - open - 1, escaped);
        at = open + 1 + escaped.size() + 1;
    }
    RemoveMarketPage();
    auto file = platform::WritePrivateFile("temp", ".html", page);
    if (!file) return;
    m_strMarketPage = file->string();
    (void)CServiceCentreLink::OpenTarget(m_strMarketPage, true);
}

void CStoredValuePayPage::RemoveMarketPage() {
    if (m_strMarketPage.empty()) return;
    std::error_code ec;
    std::filesystem::remove(m_strMarketPage, ec);
    m_strMarketPage.clear();
}

void CStoredValuePayPage::OnDestroy() {
    FinishWorker();
    m_nOrderMade = 0;
    DestroyOrderLabels();
    for (int id : {3, 4, 5, 6}) (void)UnregisterHotKey(GetSafeHwnd(), id);
    RemoveMarketPage();
}

// ---------------------------------------------------------------- owners

CStoredValueOwner::CStoredValueOwner(Window* tabStrip, const char* caption)
    : CCardPage(tabStrip, caption), m_balance(tabStrip), m_points(tabStrip) {}

CStoredValueOwner::~CStoredValueOwner() {
    if (m_worker.joinable()) m_worker.Join();
}

bool CStoredValueOwner::HoldsForm() const {
    return m_nBusy != 0 || m_balance.m_nBusy != 0 || m_points.m_nBusy != 0;
}

void CStoredValueOwner::PaintPage(int x, int y, int frameX) {
    PaintDc dc(this);
    dc.FillSolidRect(GetClientRect(), Rgb(255, 255, 255));
    if (InCashierFrame()) PaintBitmapAt(dc, kFramePicture, frameX, 235);
    else PaintBitmapAt(dc, 2100, x, y);
}

void CStoredValueOwner::HidePage() {
    ShowWindow(SW_HIDE);
    for (CPayPage* p : {static_cast<CPayPage*>(&m_balance), static_cast<CPayPage*>(&m_points)})
        if (p->IsWindow()) p->ShowWindow(SW_HIDE);
}

void CStoredValueOwner::CreateOwnedPages() {
    for (CStoredValuePayPage* p : {static_cast<CStoredValuePayPage*>(&m_balance), static_cast<CStoredValuePayPage*>(&m_points)}) {
        if (p->IsWindow()) continue;
        const bool balance = p->kind() == CStoredValuePayPage::Kind::Balance;
        const FrameTemplate& t = balance ? kFrameBalance : kFramePoints;
        if (InCashierFrame()) UseFrameTemplate(*p, balance ? "支付信息确认" : "积分消费确认", Du(0, 0, t.width, t.height));
        p->CreateModeless();
        p->SetDlgCtrlID(InCashierFrame() ? t.id : balance ? CPayshczkfkdlg::kTemplateId : CPayshczkzfdlg::kTemplateId);
        p->ShowWindow(SW_HIDE);
    }
}

void CStoredValueOwner::SetOwnedBusy(bool busy) {
    if (m_nEntryCode != 2 && m_nEntryCode != 3) return;
    m_balance.m_nBusy = busy ? 1 : 0;
    m_points.m_nBusy = busy ? 1 : 0;
    TellForm(WM_PAYFORM_REFRESH);
}

int CStoredValueOwner::ReadCard(bool withoutCard, Hwnd cardWnd, Hwnd statusWnd) {
    const char* tag = "快速收银";
    const HostContext& c = Ctx();
    const bool frame = InCashierFrame();
    // In the cashier's frame the event goes back before the pause and the keep-alive after it.
    std::optional<KeepAlivePause> pause;
    bool settle = false;
    int rc = 0;
    {
        if (frame) WriteLog(tag, "储值卡有卡付款获取卡号等待hEevent有信号");
        TerminalHold hold(Params().terminalEvent, EndingFlag());
        if (!hold.ok()) return 0;  // a failed wait is a failed read
        WriteLog(tag, "储值卡有卡付款获取卡号hEevent有信号并设置为无信号状态");
        using PfnCardIn = int (*)(int, int, const char*, const char*, const char*, char*);
        const std::string missing = "储值卡有卡付款获取卡号获取函数";
        auto cardIn = TxnFn<PfnCardIn>("do_CardIn", tag, (missing + "do_CardIn失败").c_str());
        auto change = TxnFn<PfnChangeHwn>("do_EChangeHWN", tag, (missing + "do_EChangeHWN失败").c_str());
        if (cardIn) {
            pause.emplace(tag, missing);
            if (change) change(cardWnd, statusWnd, 0);
            char card[30] = {};
            rc = cardIn(withoutCard ? 1 : 0, m_nAccountKind, c.m_strUrl.c_str(), YuanDigits(m_strSubtotal).c_str(),
                        c.m_strMerchNo.c_str(), card);
            settle = true;
            if (!frame) {
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
                pause->Resume();
            }
            const std::string read(card, strnlen(card, sizeof card - 1));
            if (rc == 1 && !withoutCard) m_strCardNo = read;
            // The frame's lookup queries whatever the read left, on both roads.
            if (rc == 1 && frame) m_strReadQuery = read;
        }
        if (rc != 1) {
            char line[96];
            std::snprintf(line, sizeof line, "储值卡有卡付款获取卡号失败payment返回码%d", rc);
            WriteLog(tag, line);
        }
        if (!frame) WriteLog(tag, "储值卡有卡付款获取卡号完成设置hEevent有信号");
    }
    if (frame && settle) std::this_thread::sleep_for(std::chrono::milliseconds(500));
    pause.reset();
    return rc;
}

bool CStoredValueOwner::PriceThePayment(bool memberVariant) {
    const HostContext& c = Ctx();
    const MarketingAnswer a = ExchangeMarketing(c.m_strFormsDown, m_strCardNo, c.m_strMerchNo, m_strSubtotal, memberVariant);
    using O = MarketingAnswer::Outcome;
    auto warn = [&](const std::string& text, int plainFlags) {
        if (memberVariant) ShowHintMessage(0, text, 1);
        else MessageBox(0, text, kHintCaption, plainFlags);
    };
    switch (a.outcome) {
        case O::Ok: m_quote = a.quote; return true;
        case O::NoAnswer: warn("连接失败,请检查本地网络或者稍候再试!", MB_OK); return false;
        case O::NotJson: warn(memberVariant ? "服务器返回数据有误" : "解包失败", MB_ICONWARNING); return false;
        case O::Refused: warn(a.text, MB_ICONWARNING); return false;
        case O::Silent: return false;
    }
    return false;
}

void CStoredValueOwner::HandOverToOwned(const Rect& where) {
    CreateOwnedPages();
    ShowWindow(SW_HIDE);
    Params().prepaidKeyFlag = true;
    CStoredValuePayPage& page = m_nAccountKind == 3 ? static_cast<CStoredValuePayPage&>(m_balance)
                                                    : static_cast<CStoredValuePayPage&>(m_points);
    if (m_nAccountKind == 3) {
        page.m_strReceivable = m_quote.receivable;
        page.m_strListPrice = m_strSubtotal;
        page.m_strPoints = m_quote.points;
        page.m_strPackage = m_quote.package;
    } else {
        page.m_strPoints = m_strSubtotal.substr(0, m_strSubtotal.find('.'));
    }
    page.m_strGrade = m_quote.grade;
    page.m_strCardNo = m_strCardNo;
    page.m_strOrderMessage = m_strOrderMessage;
    page.m_strOrderRow = m_strOrderRow;
    page.m_nEntryCode = m_nEntryCode;
    // A new hand-over names the owner's order; the page keeps whether it made one.
    page.m_strOrderNo = m_nEntryCode == 3 || !page.m_nOrderMade ? m_strOrderNo : page.m_strOrderNo;
    page.HandOver(where);
}

bool CStoredValueOwner::CreateInCashierFrame() {
    const bool chooser = dynamic_cast<CPayshczktypedlg*>(this) != nullptr;
    const FrameTemplate& t = chooser ? kFrameChooser : kFrameLookup;
    UseFrameTemplate(*this, chooser ? "商户储值卡有卡支付" : "商户储值卡无卡支付", Du(0, 0, t.width, t.height));
    if (!CreateModeless()) return false;
    SetDlgCtrlID(t.id);
    return true;
}

// ---------------------------------------------------------------- chooser

CPayshczktypedlg::CPayshczktypedlg(Window* tabStrip) : CStoredValueOwner(tabStrip, "商户储值卡有卡支付") {}

CPayshczktypedlg::~CPayshczktypedlg() {
    if (m_worker.joinable()) m_worker.Join();
    DestroyWindow();
}

bool CPayshczktypedlg::OnInitDialog() {
    struct Text {
        int id;
        const char* text;
        Rect du;
    } texts[] = {{1344, kChooserCaption, Du(30, 8, 200, 12)},
                 {1334, "帐户类型", Du(30, 30, 50, 12)},
                 {1345, "提示信息:", Du(30, 30, 45, 12)},
                 {1353, "卡号:", Du(30, 50, 30, 12)},
                 {ChooserCardLabel(), "", Du(62, 50, 150, 12)},
                 {1355, "", Du(30, 70, 200, 24)},
                 {1347, "请刷卡-->如需取消刷卡，请按pos机上的\"取消\"键", Du(30, 100, 220, 12)}};
    for (const auto& t : texts) AddStatic(t.id, t.text, t.du);
    const std::string footer = "感谢您使用岚帆台！如有疑问请致电：" + ServiceTel();
    if (!InCashierFrame()) AddStatic(1371, footer.c_str(), Du(27, 178, 193, 8));  // the frame has its own
    m_radioBalance.Create("卡余额支付", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTORADIOBUTTON, Du(90, 30, 60, 12), this, 1333);
    m_radioPoints.Create("卡积分支付", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTORADIOBUTTON, Du(160, 30, 60, 12), this, 1332);
    m_radioBalance.SetCheck(BST_CHECKED);
    SkinButton(m_btnNext, ConfirmId(1100), "下一步", Du(45, 154, 50, 14), false);
    if (!InCashierFrame()) SkinButton(m_btnReswipe, 1174, "重刷", Du(45, 154, 50, 14), false);
    SkinButton(m_btnExit, LeaveId(1175), InCashierFrame() ? "取消" : "退出", Du(161, 154, 50, 14), true);
    CreateOwnedPages();
    ShowPayModeControls(true);
    return true;
}

void CPayshczktypedlg::ShowPayModeControls(bool choice) {
    if (m_btnReswipe.IsWindow()) m_btnReswipe.ShowWindow(SW_HIDE);
    for (int id : {1334, 1333, 1332, 1344})
        if (Window* w = GetDlgItem(id)) w->ShowWindow(choice ? SW_SHOW : SW_HIDE);
    for (CUIButton* b : {&m_btnNext, &m_btnExit}) b->ShowWindow(choice ? SW_SHOW : SW_HIDE);
    for (int id : {1345, 1353, ChooserCardLabel(), 1355, 1347})
        if (Window* w = GetDlgItem(id)) w->ShowWindow(choice ? SW_HIDE : SW_SHOW);
}

void CPayshczktypedlg::OnShowWindow(bool show, unsigned status) {
    Default();
    if (!show) {
        for (int id : {1, 2}) (void)UnregisterHotKey(GetSafeHwnd(), id);
        return;
    }
    if (InCashierFrame()) {
        for (Window* w : {GetDlgItem(1344), m_balance.IsWindow() ? m_balance.GetDlgItem(1439) : nullptr})
            if (w) w->SetWindowText(kChooserCaption);
        return;
    }
    if (HoldsForm()) return;
    ShowPayModeControls(true);
    if (m_nEntryCode == 3 && !OrderAllowed(m_strOrderNo)) {
        if (Window* w = GetDlgItem(1355)) {
            w->SetWindowText("不能使用该支付方式");
            w->ShowWindow(SW_SHOW);
        }
        m_btnNext.EnableWindow(false);
        return;
    }
    m_btnNext.EnableWindow(true);
    m_btnExit.EnableWindow(true);
    for (int id : {ChooserCardLabel(), 1355})
        if (Window* w = GetDlgItem(id)) w->SetWindowText("");
    RegisterPageKey(kChooserPayKey, 1);
    RegisterPageKey(kChooserEscKey, 2);
}

std::optional<Brush> CPayshczktypedlg::OnCtlColor(Dc& dc, Window* child, unsigned) {
    if (!child) return std::nullopt;
    const int id = child->GetDlgCtrlID();
    // The frame's swipe hint keeps the default colour; its card number is black on white.
    if (id == 1333 || id == 1332 || (id == 1347 && !InCashierFrame())) {
        dc.SetTextColor(Rgb(255, 102, 0));
        dc.SetBkMode(TRANSPARENT);
        return Brush::Hollow();
    }
    if (id == 1080 && InCashierFrame()) {
        dc.SetTextColor(Rgb(0, 0, 0));
        return Brush(Rgb(255, 255, 255));
    }
    return PageColor(dc, id, {1355}, {}, {});
}

LResult CPayshczktypedlg::WindowProc(const Message& msg) {
    if (IgnoredWhileEnding(msg.id)) return 0;
    if (msg.id == WM_HOTKEY) {
        if (Params().prepaidKeyFlag) {
            if (msg.wParam == 1 && m_btnNext.IsWindowEnabled()) OnNext();
            else if (msg.wParam == 2) OnExit();
        }
        return 0;
    }
    return CStoredValueOwner::WindowProc(msg);
}

bool CPayshczktypedlg::OnCommand(unsigned id, unsigned code, Hwnd control) {
    if (InCashierFrame() && (id == IDOK || id == IDCANCEL)) {
        // Button 1 and 2, or Enter and Esc on the page.
        if (id == IDOK && m_btnNext.IsWindowEnabled() && m_btnNext.IsWindowVisible()) OnNext();
        else if (id == IDCANCEL && m_worker.joinable()) m_bLeavePending = true;
        else if (id == IDCANCEL && m_btnExit.IsWindowEnabled()) OnExit();
        return true;
    }
    switch (int(id)) {
        case 1100:
        case 1174: OnNext(); return true;
        case 1175: OnExit(); return true;
        default: return CStoredValueOwner::OnCommand(id, code, control);
    }
}

void CPayshczktypedlg::OnOK() {
    if (Params().prepaidKeyFlag && m_btnNext.IsWindowEnabled()) OnNext();
}

void CPayshczktypedlg::OnCancel() {
    if (m_worker.joinable()) m_bLeavePending = true;  // the page goes once the card read ends
    else if (Params().prepaidKeyFlag) OnExit();
}

void CPayshczktypedlg::ForwardCancel() {
    if (m_balance.IsWindow() && m_balance.IsWindowVisible()) return m_balance.ForwardCancel();
    if (m_points.IsWindow() && m_points.IsWindowVisible()) return m_points.ForwardCancel();
    OnCancel();
}

void CPayshczktypedlg::OnNext() {
    if (m_worker.joinable()) return;
    for (int id : {1, 2}) (void)UnregisterHotKey(GetSafeHwnd(), id);
    m_btnNext.EnableWindow(false);
    m_btnExit.EnableWindow(false);
    const double amount = std::atof(m_strSubtotal.c_str());
    if (amount < 1 || amount > 500000) {
        MessageBox(GetSafeHwnd(),
                   amount < 1 ? "您好,单笔交易金额不能低于￥1.00,\n建议使用现金交易。"
                              : "合计金额已超过50万,不能完成交易，请咨询客服。\n客服电话:" + ServiceTel(),
                   kHintCaption, MB_ICONWARNING);
        RegisterPageKey(kChooserPayKey, 1);
        RegisterPageKey(kChooserEscKey, 2);
        m_btnNext.EnableWindow(true);
        m_btnExit.EnableWindow(true);
        return;
    }
    SetOwnedBusy(true);
    CountPayWay("StoredvaluePay");
    m_nAccountKind = m_radioBalance.GetCheck() == BST_CHECKED ? 3 : 10;
    // The chosen account's page holds the form while the card is read.
    m_balance.m_nBusy = m_nAccountKind == 3 ? 1 : 0;
    m_points.m_nBusy = m_nAccountKind == 3 ? 0 : 1;
    Params().prepaidKeyFlag = false;
    m_nReadState = 0;
    ShowPayModeControls(false);
    if (Window* w = GetDlgItem(1355)) w->SetWindowText("正在查找机具,请稍候......");
    Invalidate();
    const Hwnd card = GetDlgItem(ChooserCardLabel())->GetSafeHwnd(), status = GetDlgItem(1355)->GetSafeHwnd();
    m_nIdle = 0;
    m_worker = platform::JoiningThread([this, card, status](const platform::StopFlag&) {
        int state = kFailed;
        try {
            if (ReadCard(false, card, status) == 1 && PriceThePayment(false)) state = kPriced;
        } catch (...) {
            WriteLog("快速收银", "储值卡有卡付款获取卡号异常");
        }
        m_nReadState = state;
        m_nIdle = 1;
        PostDone(state);
    });
}

void CPayshczktypedlg::OnResultState(int state) {
    if (m_bLeavePending) {
        m_bLeavePending = false;
        return OnExit();
    }
    if (state == kPriced) {
        const Rect r = GetWindowRect();
        Rect where = r;
        if (Window* parent = GetParent()) parent->ScreenToClient(where);
        HandOverToOwned(where);
        return;
    }
    RegisterPageKey(kChooserPayKey, 1);
    RegisterPageKey(kChooserEscKey, 2);
    Invalidate();
    m_btnExit.ShowWindow(SW_SHOW);
    m_btnExit.EnableWindow(true);
    if (InCashierFrame()) {
        // The frame's chooser has no button of its own for this: button 1 reads again.
        m_btnNext.SetCaption("重刷", 0);
        m_btnNext.ShowWindow(SW_SHOW);
        m_btnNext.EnableWindow(true);
        if (Window* w = GetDlgItem(1355)) w->SetWindowText("");
    } else {
        m_btnReswipe.ShowWindow(SW_SHOW);
        m_btnReswipe.EnableWindow(true);
    }
    Params().prepaidKeyFlag = true;
    m_balance.m_nBusy = 0;
    m_points.m_nBusy = 0;
    if (m_nEntryCode == 2 || m_nEntryCode == 3) TellForm(WM_PAYFORM_REFRESH);
}

void CPayshczktypedlg::OnExit() {
    if (m_worker.joinable()) return;
    Params().prepaidKeyFlag = true;
    m_balance.m_nBusy = 0;
    m_points.m_nBusy = 0;
    if (m_nEntryCode == 1) {
        TellForm(WM_PAYFORM_CLOSE);
    } else if (m_nEntryCode == 2 || m_nEntryCode == 3) {
        TellForm(WM_PAYFORM_REFRESH);
        TellForm(WM_PAYFORM_CLOSE);
    }
}

void CPayshczktypedlg::OnDestroy() {
    FinishWorker();
    for (int id : {1, 2}) (void)UnregisterHotKey(GetSafeHwnd(), id);
}

// ---------------------------------------------------------------- member lookup

CPayshczkwkymdlg::CPayshczkwkymdlg(Window* tabStrip) : CStoredValueOwner(tabStrip, "商户储值卡无卡支付") {}

CPayshczkwkymdlg::~CPayshczkwkymdlg() {
    if (m_worker.joinable()) m_worker.Join();
    DestroyWindow();
}

bool CPayshczkwkymdlg::OnInitDialog() {
    AddStatic(1351, "请输入卡号或手机号：", Du(20, 10, 90, 12));
    m_editQuery.Create("", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, Du(110, 8, 90, 14), this, 1358);
    m_editQuery.SetLimitText(18);
    SkinButton(m_btnQuery, IDOK, "查询", Du(205, 8, 40, 14), false);
    SkinButton(m_btnSwipe, 3, "刷卡输入", Du(205, 26, 40, 14), false);
    AddStatic(1366, "查询结果", Du(20, 28, 100, 12));
    m_list.Create(this, Du(20, 42, 228, 70), 1081);
    for (const auto& [value, text] : std::initializer_list<std::pair<const char*, const char*>>{
             {"0", "正常"}, {"1", "挂失"}, {"7", "销户"}, {"9", "未激活"}})
        m_list.AddValueText("acc_status", value, text);
    m_list.SetRowHeight(25);
    m_list.AddColumn("cardNo", "卡号", 117, 0, true, false);
    m_list.AddColumn("memberName", "持卡人", 85, 0, true, false);
    m_list.AddColumn("cardbalance", "卡余额", 85, 0, true, false);
    m_list.AddColumn("cardjf", "卡积分", 85, 0, true, false);
    m_list.AddColumn("acc_status", "状态", 45, 0, true, false);
    m_list.EnableCheckColumn(true, 3);
    if (InCashierFrame()) m_list.SetTickImages(5039, 5040);
    m_list.ApplyColumns();
    m_list.ShowWindow(SW_HIDE);
    AddStatic(1334, "使用支付方式", Du(20, 116, 60, 12), false);
    m_radioBalance.Create("卡余额支付", WS_CHILD | WS_TABSTOP | BS_AUTORADIOBUTTON, Du(85, 116, 60, 12), this, 1333);
    m_radioPoints.Create("卡积分支付", WS_CHILD | WS_TABSTOP | BS_AUTORADIOBUTTON, Du(150, 116, 60, 12), this, 1332);
    m_radioBalance.SetCheck(BST_CHECKED);
    ShowAccountChoice(false);
    AddStatic(1355, "", Du(20, 132, 228, 18), false);
    SkinButton(m_btnConfirm, 15018, "确定", Du(45, 154, 50, 14), false);
    SkinButton(m_btnCancel, IDCANCEL, "取消", Du(161, 154, 50, 14), true);
    for (CUIButton* b : {&m_btnQuery, &m_btnSwipe}) UseFrameFaces(*b, kFrameLookupFaces);
    for (CUIButton* b : {&m_btnConfirm, &m_btnCancel}) UseFrameFaces(*b, kFrameButtonFaces);
    const std::string footer = "感谢您使用岚帆台！如有疑问请致电：" + ServiceTel();
    AddStatic(1371, footer.c_str(), Du(27, 178, 193, 8));
    CreateOwnedPages();
    return true;
}

void CPayshczkwkymdlg::ShowAccountChoice(bool show) {
    for (int id : {1333, 1332, 1334})
        if (Window* w = GetDlgItem(id)) w->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CPayshczkwkymdlg::EnableButtons(bool enable) {
    for (CUIButton* b : {&m_btnQuery, &m_btnConfirm, &m_btnCancel, &m_btnSwipe}) b->EnableWindow(enable);
}

void CPayshczkwkymdlg::OnShowWindow(bool show, unsigned status) {
    Default();
    if (!show || m_nEntryCode != 3) return;
    const bool refused = m_strOrderNo.find('Z') != std::string::npos || !OrderAllowed(m_strOrderNo);
    if (Window* w = GetDlgItem(1366)) w->SetWindowText(refused ? "不能使用该支付方式" : "查询结果");
    EnableButtons(!refused);
}

std::optional<Brush> CPayshczkwkymdlg::OnCtlColor(Dc& dc, Window* child, unsigned) {
    if (!child) return std::nullopt;
    const int id = child->GetDlgCtrlID();
    if (id == 1333 || id == 1332) {
        dc.SetTextColor(Rgb(255, 102, 0));
        dc.SetBkMode(TRANSPARENT);
        return Brush::Hollow();
    }
    return PageColor(dc, id, {1355}, {}, {});
}

LResult CPayshczkwkymdlg::WindowProc(const Message& msg) {
    return CStoredValueOwner::WindowProc(msg);
}

bool CPayshczkwkymdlg::OnCommand(unsigned id, unsigned code, Hwnd control) {
    switch (int(id)) {
        case 3: OnSwipe(); return true;
        case 15018: OnConfirmCard(); return true;
        default: return CStoredValueOwner::OnCommand(id, code, control);
    }
}

void CPayshczkwkymdlg::OnOK() {
    if (m_btnQuery.IsWindowEnabled()) OnQuery();
}

void CPayshczkwkymdlg::OnCancel() {
    if (m_worker.joinable()) {
        m_bLeavePending = true;  // the page goes once its worker ends
        return;
    }
    m_balance.m_nBusy = 0;
    m_points.m_nBusy = 0;
    TellForm(WM_PAYFORM_REFRESH);
    TellForm(WM_PAYFORM_CLOSE);
}

void CPayshczkwkymdlg::ForwardCancel() {
    if (m_balance.IsWindow() && m_balance.IsWindowVisible()) return m_balance.ForwardCancel();
    if (m_points.IsWindow() && m_points.IsWindowVisible()) return m_points.ForwardCancel();
    if (m_btnCancel.IsWindowEnabled() || m_worker.joinable()) OnCancel();
}

bool CPayshczkwkymdlg::AmountRefused() {
    const double amount = std::atof(m_strSubtotal.c_str());
    if (amount >= 1 && amount <= 500000) return false;
    ShowHintMessage(GetSafeHwnd(),
                    amount < 1 ? "您好,单笔交易金额不能低于￥1.00,\n建议使用现金交易。"
                               : "合计金额已超过50万,不能完成交易，请咨询客服。\n客服电话:" + ServiceTel(),
                    1);
    return true;
}

void CPayshczkwkymdlg::OnQuery() {
    if (m_worker.joinable()) return;
    // The quick cashier's window checks the terminal before it opens its frame.
    if (!InCashierFrame() && Ctx().m_nTmsIdle == 0)
        return ShowHintMessage(GetSafeHwnd(), "pos机正在更新程序，请稍后再试!", 0);
    if (AmountRefused()) return;
    const std::string query = m_editQuery.GetWindowText();
    if (query.size() != 11 && query.size() != 18)
        return ShowHintMessage(GetSafeHwnd(), "手机号或者卡号输入有误,请重新输入", 1);
    SetOwnedBusy(true);
    if (Window* w = GetDlgItem(1355)) {
        w->SetWindowText("");
        w->ShowWindow(SW_HIDE);
    }
    m_list.ShowWindow(SW_HIDE);
    m_list.DeleteAllRows();
    ShowAccountChoice(false);
    EnableButtons(false);
    Invalidate();
    m_nIdle = 0;
    const std::string base = Ctx().m_strFormsDown, merch = Ctx().m_strMerchNo;
    m_worker = platform::JoiningThread([this, base, merch, query](const platform::StopFlag&) {
        const auto reply = QueryMemberService(base, merch, query);
        m_bReplied = reply.has_value();
        m_strReply = reply.value_or("");
        m_nIdle = 1;
        PostDone(kAnswered);
    });
}

void CPayshczkwkymdlg::ShowReply() {
    if (!m_bReplied) {
        ShowHintMessage(GetSafeHwnd(), "连接失败,请检查本地网络或者稍候再试!", 1);
        SetOwnedBusy(false);
        EnableButtons(true);
        return;
    }
    const MemberReply r = ParseMemberReply(m_strReply);
    if (r.parsed) {
        if (!r.cards.empty()) {
            m_list.ShowWindow(SW_SHOW);
            LogBugInfo("eno", "rev", "suc");
        }
        for (const MemberCardRow& c : r.cards) {
            m_list.SetPendingValue("cardNo", c.cardNo);
            m_list.SetPendingValue("memberName", c.memberName);
            m_list.SetPendingValue("cardbalance", c.balance);
            m_list.SetPendingValue("cardjf", c.points);
            m_list.SetPendingValue("acc_status", c.status);
            m_list.AddRow(0, c.tickable);
        }
        m_list.Invalidate();
    } else if (!r.found && m_strReply != "01" && m_strReply != "04") {
        LogBugInfo("eno", "rev", "json");
    }
    if (!r.found) {
        LogBugInfo("eno", "rev", "fail");
        ShowHintMessage(GetSafeHwnd(), "查询无相关记录，请确认无误后重新输入", 0);
        SetOwnedBusy(false);
    }
    EnableButtons(true);
    m_editQuery.SetFocus();
    ShowAccountChoice(m_list.IsWindowVisible());
}

void CPayshczkwkymdlg::OnSwipe() {
    if (m_worker.joinable() || AmountRefused()) return;
    m_editQuery.SetWindowText("");
    SetOwnedBusy(true);
    EnableButtons(false);
    ShowAccountChoice(false);
    if (Window* w = GetDlgItem(1355)) {
        w->SetWindowText("正在查找机具,请稍候......");
        w->ShowWindow(SW_SHOW);
    }
    Invalidate();
    m_nAccountKind = m_radioBalance.GetCheck() == BST_CHECKED ? 3 : 10;
    const Hwnd status = GetDlgItem(1355)->GetSafeHwnd();
    m_nIdle = 0;
    m_worker = platform::JoiningThread([this, status](const platform::StopFlag&) {
        int rc = 0;
        try {
            m_strCardNo.clear();
            m_strReadQuery.clear();
            rc = ReadCard(false, 0, status);
        } catch (...) {
            WriteLog("快速收银", "储值卡无卡付款刷卡异常");
        }
        m_nReadState = rc == 1 ? 1 : 2;
        m_nIdle = 1;
        PostDone(kSwiped);
    });
}

void CPayshczkwkymdlg::OnConfirmCard() {
    if (m_worker.joinable()) return;
    std::string chosen;
    for (int row = 0; row < m_list.GetRowCount() && chosen.empty(); ++row)
        if (m_list.GetCheck(row)) chosen = m_list.GetItemValue(row, "cardNo");
    if (chosen.empty()) {
        MessageBox(GetSafeHwnd(), "请选择用于支付的储值卡卡号", kHintCaption, MB_ICONWARNING);
        return;
    }
    if (!InCashierFrame()) CountPayWay("StoredvalueNocardPay");  // the frame counts no use here
    m_nAccountKind = m_radioBalance.GetCheck() == BST_CHECKED ? 3 : 10;
    EnableButtons(false);
    const Hwnd status = GetDlgItem(1355)->GetSafeHwnd();
    m_nIdle = 0;
    // The no-card mode and the price on the worker; the page shows the outcome.
    m_worker = platform::JoiningThread([this, status, chosen](const platform::StopFlag&) {
        int state = kFailed;
        try {
            m_strReadQuery.clear();
            if (ReadCard(true, 0, status) == 1) {
                m_strCardNo = chosen;
                m_nReadState = 1;
                state = PriceThePayment(true) ? kPriced : 3 + kFailed;
            }
        } catch (...) {
            WriteLog("快速收银", "储值卡无卡付款异常");
        }
        m_nIdle = 1;
        PostDone(state);
    });
}

void CPayshczkwkymdlg::OnResultState(int state) {
    if (m_bLeavePending) {
        m_bLeavePending = false;
        EnableButtons(true);
        return OnCancel();
    }
    switch (state) {
        case kAnswered: ShowReply(); break;
        case kSwiped:
            if (m_nReadState != 1) SetOwnedBusy(false);
            else m_editQuery.SetWindowText(InCashierFrame() ? m_strReadQuery : m_strCardNo);
            EnableButtons(true);
            Invalidate();
            break;
        case kPriced: {
            if (InCashierFrame()) m_editQuery.SetWindowText(m_strReadQuery);
            ShowAccountChoice(true);
            if (Window* w = GetDlgItem(1355)) w->ShowWindow(SW_HIDE);
            Rect where = GetWindowRect();
            if (Window* parent = GetParent()) parent->ScreenToClient(where);
            HandOverToOwned(where);
            break;
        }
        case kFailed:  // the card mode failed: the core's text stays in view
            EnableButtons(true);
            ShowAccountChoice(false);
            if (Window* w = GetDlgItem(1355)) w->ShowWindow(SW_SHOW);
            break;
        case 3 + kFailed:  // the price was refused
            if (InCashierFrame()) m_editQuery.SetWindowText(m_strReadQuery);
            SetOwnedBusy(false);
            EnableButtons(true);
            break;
        default: break;
    }
}
