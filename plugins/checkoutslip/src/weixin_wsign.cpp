#include "checkoutslip/weixin_wsign.h"

#include "base/daily_log.h"
#include "base/host_context.h"
#include "base/http_transport.h"
#include "base/json_text.h"
#include "base/request_head.h"
#include "checkoutslip/host_parameters.h"
#include "commonui/ui_messages.h"
#include "platform/ui/dc.h"
#include "platform/ui/msgbox.h"

using namespace platform::ui;

namespace {
constexpr int kText = 2028, kTitle = 2030, kAgree = 5040, kCancel = 5041;

// The agreement's wording is the product's content; the sections and the
// closing mark are those every merchant sees.
std::string Agreement(const char* provider) {
    const std::string p = provider;
    return "一、相关定义\r\n本协议所称" + p +
           "支付服务，是指商户通过本收银系统展示或扫描二维码，由消费者使用" + p +
           "完成付款的服务。\r\n"
           "二、服务内容\r\n服务提供方为商户提供二维码收款、交易查询、对账及资金结算服务。\r\n"
           "三、交易服务费\r\n交易服务费按商户开通服务时确认的费率收取，从结算资金中扣除。\r\n"
           "四、双方权利义务\r\n商户应真实经营、合法收款，不得利用本服务从事虚假交易或套现；服务提供方应保障交易安全并及时结算。\r\n"
           "五、其他\r\n本协议自商户点击“同意”之日起生效，未尽事宜以服务提供方公布的规则为准。\r\n"
           "（正文完）\r\n";
}
}  // namespace

CWeixinWSign::CWeixinWSign(Window* parent) : Dialog(parent) {
    SetTemplate("微信支付使用协议", WS_POPUP | WS_CAPTION | WS_SYSMENU, Size{520, 420});
}

CWeixinWSign::~CWeixinWSign() {
    DestroyWindow();
}

const std::string& CWeixinWSign::AgreementText(int kind) {
    static const std::string wechat = Agreement("微信"), alipay = Agreement("支付宝");
    return kind == 1 ? wechat : alipay;
}

bool CWeixinWSign::OnInitDialog() {
    const char* title = m_nKind == 1 ? "微信支付使用协议" : "支付宝支付使用协议";
    SetWindowText(title);
    m_title.Create(title, WS_CHILD | WS_VISIBLE, {20, 10, 500, 34}, this, kTitle);
    m_text.Create("", WS_CHILD | WS_VISIBLE | WS_BORDER, {20, 40, 500, 360}, this, kText);
    m_text.SetReadOnly(true);
    m_text.SetWindowText(AgreementText(m_nKind));
    for (auto* b : {&m_btnAgree, &m_btnCancel}) {
        const bool agree = b == &m_btnAgree;
        b->Create("", WS_CHILD | WS_VISIBLE, agree ? Rect{140, 375, 240, 401} : Rect{280, 375, 380, 401}, this,
                  agree ? kAgree : kCancel);
        b->SetColorStyle(Rgb(35, 125, 200), Rgb(55, 145, 220), Rgb(25, 105, 180), Rgb(160, 160, 160), false);
        b->SetCaption(agree ? "同意" : "取消", 0);
        b->SetTextColor(Rgb(255, 255, 255));
    }
    return true;
}

void CWeixinWSign::OnPaint() {
    PaintDc dc(this);
    dc.FillSolidRect(GetClientRect(), Rgb(255, 255, 255));
    if (m_text.GetWindowText() != AgreementText(m_nKind)) m_text.SetWindowText(AgreementText(m_nKind));
}

bool CWeixinWSign::OnCommand(unsigned id, unsigned code, Hwnd control) {
    if (int(id) == kAgree) {
        const HostContext* ctx = Params().hostContext;
        m_bAccepted = ctx ? SetSignState(*ctx, m_nKind) : 0;
        if (m_bAccepted == 0) MessageBox(0, "修改网签状态失败！", kHintCaption, MB_OK | MB_ICONERROR);
        EndDialog(IDOK);
        return true;
    }
    if (int(id) == kCancel || int(id) == IDCANCEL) {
        EndDialog(IDCANCEL);
        return true;
    }
    return Dialog::OnCommand(id, code, control);
}

int CWeixinWSign::SetSignState(const HostContext& ctx, int kind) {
    Json::Value m(Json::objectValue);
    m["AppHead"] = FillAppHead("8013");
    m["CYMerchNo"] = ctx.m_strMerchNo;
    m["UserName"] = ctx.m_strUserId;
    if (kind == 1) m["Flag"] = "4";
    else if (kind == 2) m["Flag"] = "6";
    std::string text = WriteJsonCompact(m);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    WriteLog("微信网签修改发送报文:", text.c_str());
    std::string reply;
    char error[kHttpErrorTextSize] = {};
    if (HttpPostJson(ctx.m_strUrl, text, reply, error, 30) != 0 || reply.size() <= text.size()) {
        WriteLog("警告", "前置通讯错误");
        return 0;
    }
    const std::string answer = reply.substr(text.size());
    WriteLog("微信网签修改接收报文:", answer.c_str());
    Json::Value v;
    if (!ParseJsonText(answer, v) || !v.isObject()) {
        WriteLog("警告", "前置返回数据格式错误");
        return 0;
    }
    if (!v.isMember("RetCode")) return 0;
    if (JsonMemberText(v, "RetCode") == "00") return 1;
    WriteLog("警告", ("前置返回数据错误" + JsonMemberText(v, "RetMessage")).c_str());
    return 0;
}
