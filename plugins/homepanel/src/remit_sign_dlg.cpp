/*
 * Shows a merchant the payment service agreement in a read-only box and records the merchant's
 * consent with the front end. The agree button sends the request behind a wait window, and the
 * outcome comes back through m_bSigned: that button ends the dialog with IDOK only once the flag
 * is set, so a failed attempt leaves the dialog open for another try. Cancelling ends it with
 * IDCANCEL and sends nothing.
 */
#include "remit_sign_dlg.h"

#include "base/daily_log.h"
#include "base/debug_out.h"
#include "base/host_context.h"
#include "base/http_transport.h"
#include "base/public_data.h"
#include "behind_wait.h"
#include "homepanel/nav_actions.h"
#include "platform/ui/dc.h"
#include "platform/ui/top_level.h"
#include "widgets/plugin_helpers.h"

namespace ui = platform::ui;

namespace {
constexpr const char* kTitle = "对外付款服务协议";
// The template's dialog units at the window's own scale (492 x 337 units in
// 738 x 506 pixels).
ui::Rect Units(int x, int y, int cx, int cy) {
    // Scales both edges rather than the size, and integer division drops the half pixel: the text
    // box at (5, 21, 484, 287) becomes left 7, top 31, right 733, bottom 462.
    return {x * 3 / 2, y * 3 / 2, (x + cx) * 3 / 2, (y + cy) * 3 / 2};
}
}  // namespace

CRemitdeskWebSignDlg::CRemitdeskWebSignDlg(ui::Window* parent) : Dialog(parent) {
    SetTemplate(kTitle, ui::WS_POPUP | ui::WS_CAPTION | ui::WS_SYSMENU, ui::Size{738, 506});
}

CRemitdeskWebSignDlg::~CRemitdeskWebSignDlg() {
    // Runs before the text box and button members are destroyed, so their objects still exist
    // while the window goes down.
    DestroyWindow();
}

// The wording is the product's content; the eight articles are those every
// merchant sees.
const std::string& CRemitdeskWebSignDlg::AgreementText() {
    static const std::string text =
        "第一条 总则\r\n本协议由服务提供方（甲方）与使用对外付款服务的商户（乙方）订立。乙方点击“同意”即表示已阅读并接受本协议全部条款。\r\n"
        "第二条 甲方的权利和义务\r\n甲方为乙方提供向供应商或个人付款的服务，保障付款指令的安全传输，按约定及时处理付款，并对乙方的交易信息保密。\r\n"
        "第三条 乙方的权利和义务\r\n乙方应保证付款用途真实合法，所填收款人信息准确完整，妥善保管操作员账号和密码，因乙方信息错误造成的损失由乙方承担。\r\n"
        "第四条 协议的变更\r\n甲方可根据业务需要变更本协议，变更内容在公布后生效；乙方不同意变更的，可停止使用本服务。\r\n"
        "第五条 差错和争议处理\r\n付款出现差错时，双方应及时核对并协商处理；协商不成的，任何一方可向甲方所在地人民法院起诉。\r\n"
        "第六条 服务的暂停和终止\r\n乙方违反法律法规或本协议约定的，甲方有权暂停或终止服务；乙方可书面申请终止本服务。\r\n"
        "第七条 违约责任\r\n任何一方违反本协议给对方造成损失的，应承担相应的赔偿责任；因不可抗力造成的损失，双方均不承担责任。\r\n"
        "第八条 解释及其他\r\n本协议的解释权归甲方所有，未尽事宜按国家有关规定及甲方公布的业务规则执行。\r\n"
        "（正文完）\r\n";
    return text;
}

bool CRemitdeskWebSignDlg::OnInitDialog() {
    m_text.Create("", ui::WS_CHILD | ui::WS_VISIBLE | ui::WS_BORDER, Units(5, 21, 484, 287), this,
                  kText);
    m_text.SetReadOnly(true);
    m_text.SetWindowText(AgreementText());
    for (auto* b : {&m_btnAgree, &m_btnCancel}) {
        const bool agree = b == &m_btnAgree;
        const ui::Rect r = agree ? Units(148, 315, 66, 19) : Units(277, 316, 66, 19);
        b->Create("", ui::WS_CHILD | ui::WS_VISIBLE, r, this, agree ? kAgree : kCancel);
        b->SetColorStyle(ui::Rgb(72, 121, 159), ui::Rgb(92, 141, 179), ui::Rgb(52, 101, 139), ui::Rgb(160, 160, 160),
                         false);
        b->SetCaption(agree ? "同意" : "取消", 0);
        b->SetTextColor(ui::Rgb(255, 255, 255));
    }
    return true;
}

void CRemitdeskWebSignDlg::OnPaint() {
    ui::PaintDc dc(this);
    dc.FillSolidRect(GetClientRect(), ui::Rgb(255, 255, 255));
    // Puts the agreement back if the control holds anything else; the comparison spares a matching
    // control the rewrite.
    if (m_text.GetWindowText() != AgreementText()) m_text.SetWindowText(AgreementText());
    ui::LogFont lf;
    lf.lfHeight = 20;
    lf.lfWeight = ui::FW_BOLD;
    lf.SetFaceName("宋体");
    dc.SelectObject(ui::Font(lf));
    dc.SetBkMode(ui::TRANSPARENT);
    dc.SetTextColor(ui::Rgb(72, 121, 159));
    dc.TextOut(250, 10, kTitle);
}

bool CRemitdeskWebSignDlg::OnCommand(unsigned id, unsigned code, ui::Hwnd control) {
    if (id == kAgree) {
        SendSignState();
        if (m_bSigned) EndDialog(ui::IDOK);
        return true;
    }
    if (id == kCancel || id == ui::IDCANCEL) {
        EndDialog(ui::IDCANCEL);
        return true;
    }
    return Dialog::OnCommand(id, code, control);
}

void CRemitdeskWebSignDlg::SendSignState() {
    // Static, because c refers to it when there is no public data.
    static const HostContext empty;
    const HostContext& c = g_pubdata ? *g_pubdata : empty;
    const std::string body = SignChangeRequest(c);
    WriteLog("对外付款网签状态修改发送报文:", body.c_str());
    std::string reply;
    bool answered = false;
    // The lambda fills reply and answered by reference and both are read right afterwards, so the
    // exchange must be over when this call returns.
    RunBehindWait(this, [&] {
        char error[kHttpErrorTextSize] = {};
        // A reply no longer than the request counts as no answer, because the cut below drops the
        // first body.size() bytes: a 200-byte request with a 260-byte reply leaves 60 bytes of
        // answer.
        answered = HttpPostJson(c.m_strUrl, body, reply, error, 30) == 0 && reply.size() > body.size();
    });
    if (!answered) return WriteLog("警告", "前置通讯错误");
    const std::string answer = reply.substr(body.size(), 10240);
    WriteLog("对外付款网签状态修改接收报文:", answer.c_str());
    DebugOutLine(answer);
    switch (ReadSignChangeReply(answer)) {
        case SignChangeResult::Signed:
            m_bSigned = true;
            break;
        case SignChangeResult::NotJson:
            WriteLog("警告", "前置返回数据格式错误");
            break;
        // Adds no warning of its own; the answer is already logged and m_bSigned stays false.
        case SignChangeResult::NoRetCode:
            break;
        case SignChangeResult::Refused:
            WriteLog("警告", "前置返回数据错误");
            ShowHintMessage(GetSafeHwnd(), "前置返回数据错误", 2);
            break;
    }
}
