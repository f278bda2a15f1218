#include "checkoutslip/bank_web_sign_dlg.h"

#include "base/daily_log.h"
#include "base/host_context.h"
#include "checkoutslip/host_parameters.h"
#include "checkoutslip/qr_image.h"
#include "checkoutslip/sign_state.h"
#include "commonui/html_template.h"
#include "platform/ui/dc.h"
#include "platform/ui/resources.h"

using namespace platform::ui;

namespace {
constexpr int kAgree = 5048, kCancel = 5049;
constexpr std::uintptr_t kPollTimer = 10097;
constexpr std::uint32_t WM_SIGN_STATE = 0x0400 + 0x3D1;  // text: the Status; wParam 1 when an entry "11" came
constexpr ColorRef kGrey = Rgb(162, 162, 162);

HostContext& Ctx() {
    static HostContext none;
    return Params().hostContext ? *Params().hostContext : none;
}
}  // namespace

CBankWebSignDlg::CBankWebSignDlg(Window* parent) : Dialog(parent) {
    SetTemplate("岚帆台网络收银机网签协议", WS_POPUP | WS_CAPTION | WS_SYSMENU, Size{740, 480});
}

CBankWebSignDlg::~CBankWebSignDlg() {
    if (m_query.joinable()) m_query.Join();
    DestroyWindow();
}

bool CBankWebSignDlg::OnInitDialog() {
    SetWindowText("岚帆台网络收银机网签协议");
    CenterOnScreen();
    for (auto* b : {&m_btnAgree, &m_btnCancel}) {
        const bool agree = b == &m_btnAgree;
        b->Create("", WS_CHILD | WS_VISIBLE, agree ? Rect{220, 450, 320, 476} : Rect{420, 450, 520, 476}, this,
                  agree ? kAgree : kCancel);
        if (ResourcePath(ResourceKind::Bitmap, 2121))
            b->SetBitmaps(2121, 2119, 2122, 2120, false);
        else
            b->SetColorStyle(Rgb(35, 125, 200), Rgb(55, 145, 220), Rgb(25, 105, 180), Rgb(160, 160, 160), false);
        b->SetFontHeight(13);
        b->SetCaption(agree ? "同意" : "取消", 0);
        b->SetTextColor(Rgb(255, 255, 255));
    }
    m_btnAgree.EnableWindow(false);
    m_qr = MakeQrImage(SignUploadAddress(Ctx()));
    SetTimer(kPollTimer, 1000);
    WritePage();
    // The page over the window's top; the QR code keeps its square below it.
    m_browser.Create("", WS_CHILD | WS_VISIBLE, {0, 30, 740, 230}, this, 1437);
    m_browser.Navigate(Ctx().m_strAppDir + kPageFile);
    return true;
}

void CBankWebSignDlg::WritePage() {
    CHtmlTemplate page("cashier_web_sign.htm");
    if (page.SetHtmlMerchName(Ctx().m_strMerchName) == 1)
        WriteLog("主界面修改html失败", "读取文件失败或者没有打开文件");
    page.WriteMergedFile(Ctx().m_strAppDir + kPageFile);
}

void CBankWebSignDlg::OnTimer(std::uintptr_t id) {
    if (id != kPollTimer) {
        Default();
        return;
    }
    if (m_query.joinable() || m_bSigned) return;  // the last question is still out
    const HostContext ctx = Ctx();  // the worker asks with a copy
    const Hwnd self = GetSafeHwnd();
    m_query = platform::JoiningThread([ctx, self](const platform::StopFlag&) {
        const SignState s = QuerySignState(ctx);
        PostTextMessage(self, WM_SIGN_STATE, s.status, s.found ? 1 : 0);
    });
}

LResult CBankWebSignDlg::WindowProc(const Message& msg) {
    if (msg.id == WM_SIGN_STATE) {
        if (m_query.joinable()) m_query.Join();
        if (msg.wParam == 1) {
            Ctx().m_strSpare47 = msg.text;  // the host's agreement state, as the cashiers read it
            if (msg.text.compare(0, 1, "1") == 0) {
                m_bSigned = true;
                KillTimer(kPollTimer);
                m_btnAgree.EnableWindow(true);
                m_btnCancel.EnableWindow(false);
                Invalidate();
            }
        }
        return 0;
    }
    return Dialog::WindowProc(msg);
}

bool CBankWebSignDlg::OnCommand(unsigned id, unsigned code, Hwnd control) {
    if (int(id) == kAgree || int(id) == kCancel || int(id) == IDCANCEL) {
        KillTimer(kPollTimer);
        if (m_query.joinable()) m_query.Join();
        EndDialog(int(id) == kAgree ? IDOK : IDCANCEL);
        return true;
    }
    return Dialog::OnCommand(id, code, control);
}

void CBankWebSignDlg::OnPaint() {
    PaintDc dc(this);
    dc.FillSolidRect(GetClientRect(), Rgb(255, 255, 255));
    dc.SetBkMode(TRANSPARENT);
    LogFont lf = DefaultLogFont();
    lf.SetFaceName("宋体");
    dc.SelectObject(Font(lf));
    dc.SetTextColor(kGrey);
    if (m_bSigned) {
        dc.TextOut(195, 430, "本人已阅读并确认以上所有内容：已签名");
        m_btnAgree.EnableWindow(true);
        m_btnCancel.EnableWindow(false);
    } else {
        Image sm, line;
        if (sm.Load(Ctx().m_strAppDir + "image/sm.png")) dc.DrawImage(sm, 150, 385);
        if (line.Load(Ctx().m_strAppDir + "image/toline.png")) dc.DrawImage(line, 270, 435);
        dc.TextOut(255, 400, "本人已阅读并确认以上所有内容");
        dc.TextOut(255, 420, "请扫描二维码签名：");
        // The whole code, a quiet zone of four modules around it, in the 230-pixel square.
        if (!m_qr.IsNull()) {
            const int modules = m_qr.GetWidth() + 8;
            const int scale = std::max(1, 230 / modules);
            const int side = m_qr.GetWidth() * scale;
            const int at = (230 - side) / 2;
            dc.FillSolidRect({470, 240, 700, 470}, Rgb(255, 255, 255));
            dc.DrawImage(m_qr, Rect{470 + at, 240 + at, 470 + at + side, 240 + at + side});
        }
    }
    lf.lfHeight = 20;
    lf.lfWeight = 700;
    dc.SelectObject(Font(lf));
    dc.SetTextColor(Rgb(72, 121, 159));
    dc.TextOut(250, 10, "岚帆台特约商户服务协议书");
}
