#include "shell/upd_online_dlg.h"

#include <chrono>
#include <thread>

#include "base/daily_log.h"
#include "base/host_context.h"
#include "mainwnd/background_work.h"
#include "platform/process.h"
#include "platform/ui/dc.h"
#include "platform/ui/image.h"
#include "widgets/plugin_helpers.h"
#include "xml/xml_config.h"

using namespace platform::ui;

namespace {
constexpr int kVerdictTwips = 144;
constexpr int kHintInfo = 0, kHintError = 2;
}  // namespace

CUpdOnLineDlg::CUpdOnLineDlg(Window* parent, HostContext& ctx) : Dialog(parent), m_ctx(ctx) {
    SetTemplate("", WS_POPUP, Size{1, 1});
    m_background = ctx.m_strAppDir + "image/Update_bg.png";
    post = FrontEndPost(ctx.m_strUrl, 30);
    startDownloader = [](const std::string& program, const std::string& dir) {
        platform::Process keeper;
        return keeper.Start(program, {"ShowWin"}, dir, SW_HIDE) == platform::ProcessError::Ok;
    };
    hint = [](Hwnd owner, const std::string& text, int kind) { ShowHintMessage(owner, text, kind); };
}

CUpdOnLineDlg::~CUpdOnLineDlg() {
    DestroyWindow();
}

CUIButton& CUpdOnLineDlg::button(int id) {
    switch (id) {
        case kIdLater: return m_later;
        case kIdUpdate: return m_update;
        case kIdOk: return m_ok;
        default: return m_close;
    }
}

void CUpdOnLineDlg::AppendLine(const std::string& text) {
    m_verdict.AppendLine(text);
}

bool CUpdOnLineDlg::OnInitDialog() {
    const Rect whole = MapDialogRect({0, 0, 275, 183});
    MoveWindow(0, 0, whole.Width(), whole.Height());
    m_verdict.Create("", WS_CHILD | WS_VISIBLE | ES_READONLY, MapDialogRect({95, 19, 95 + 168, 19 + 77}), this,
                     kIdVerdict);
    const struct {
        CUIButton* b;
        int id;
        const char* text;
        Rect du;
    } buttons[] = {{&m_later, kIdLater, "以后再说", {77, 161, 77 + 52, 161 + 18}},
                   {&m_update, kIdUpdate, "立即更新", {146, 161, 146 + 52, 161 + 18}},
                   {&m_ok, kIdOk, "确定", {206, 161, 206 + 52, 161 + 18}},
                   {&m_close, kIdClose, "", {248, 1, 248 + 27, 1 + 14}}};
    for (const auto& b : buttons) b.b->Create(b.text, WS_CHILD, MapDialogRect(b.du), this, b.id);
    const std::string image = m_ctx.m_strAppDir + "image/";
    m_close.SetImages(image + "sysclose_normal.png", image + "sysclose_hover.png", image + "sysclose_down.png", "",
                      false, false);
    m_close.SetCursorId(139);
    m_close.ShowWindow(SW_SHOW);
    for (CUIButton* b : {&m_update, &m_ok, &m_later}) {
        b->SetBitmaps(132, 133, 131, 130, false);
        b->SetTextColor(Rgb(255, 255, 255));
        b->ShowWindow(SW_HIDE);
    }
    m_verdict.SetDefaultCharFormat(kVerdictTwips, Rgb(0, 0, 0), "");
    m_verdict.SetReadOnly(true);

    const LocalVersions local = ReadLocalVersions(m_ctx.m_strAppDir);
    m_szVer = local.version.substr(0, 127);
    m_szSoftVersionInCurXml = local.softVer.substr(0, 127);
    m_szDateVersionInCurXml = local.dataVer.substr(0, 127);
    if (!CheckVersion()) return true;
    char hints[10] = {};
    CXmlConfig().GetValue((m_ctx.m_strAppDir + "config/autoupdate.xml").c_str(), xml::kInfoSection, "ShowUpdHints",
                          hints);
    const UpdateVerdict v = EvaluateVersions({m_szVer, m_szSoftVersionInCurXml, m_szDateVersionInCurXml},
                                             m_szVerStatusInServ, m_szSoftVersionInServ, m_szDataVersionInServ,
                                             std::atoi(hints));
    for (const std::string& line : v.lines) AppendLine(line);
    m_update.ShowWindow(v.offer ? SW_SHOW : SW_HIDE);
    m_later.ShowWindow(v.offer ? SW_SHOW : SW_HIDE);
    m_ok.ShowWindow(v.offer ? SW_HIDE : SW_SHOW);
    return true;
}

bool CUpdOnLineDlg::CheckVersion() {
    const VersionCheckResult r = CheckVersion9999(m_ctx, m_ctx.m_strAppDir, post);
    switch (r.code) {
        case VersionCheck::NoInstitution:
            hint(GetSafeHwnd(), "岑越机构号为空，请检查是否处于退出状态", kHintError);
            EndDialog(IDCANCEL);
            return false;
        case VersionCheck::NoMerchant:
            hint(GetSafeHwnd(), "岑越商户ID为空，请检查是否处于退出状态", kHintError);
            EndDialog(IDCANCEL);
            return false;
        case VersionCheck::NoAnswer:
            AppendLine("连接失败，请检查本地网络或者稍候再试");
            return false;
        case VersionCheck::BadAnswer:
            hint(GetSafeHwnd(), "解包错误!", kHintError);
            return false;
        case VersionCheck::Refused:
            hint(GetSafeHwnd(), r.message, kHintInfo);
            return false;
        case VersionCheck::NotWritten:
            AppendLine("服务器返回的升级信息有误，未能更新");
            return false;
        case VersionCheck::Ok:
            break;
    }
    m_szVerStatusInServ = r.order.verStatus;
    m_szSoftVersionInServ = r.order.newSoftVer;
    m_szDataVersionInServ = r.order.newDataVer;
    return true;
}

void CUpdOnLineDlg::OnPaint() {
    PaintDc dc(this);
    Image bg;
    if (bg.Load(m_background)) dc.DrawImage(bg, GetClientRect());
}

bool CUpdOnLineDlg::OnCommand(unsigned id, unsigned code, Hwnd control) {
    switch (id) {
        case kIdUpdate:
            OnUpdate();
            return true;
        case kIdLater:
        case kIdOk:
        case kIdClose:
            EndDialog(IDCANCEL);
            return true;
        default:
            return Dialog::OnCommand(id, code, control);
    }
}

void CUpdOnLineDlg::OnUpdate() {
    ResetRecordedVersions(m_ctx.m_strAppDir);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const std::string program = m_ctx.m_strAppDir + "versionkeeper";
    WriteLog("更新文件路径", (program + " ShowWin").c_str());
    if (!startDownloader(program, m_ctx.m_strAppDir)) WriteLog("启动更新程序失败", program.c_str());
    EndDialog(IDCANCEL);
}

void RunOnlineUpdateDialog(Window* parent, HostContext& ctx) {
    CUpdOnLineDlg dialog(parent, ctx);
    dialog.DoModal();
}
