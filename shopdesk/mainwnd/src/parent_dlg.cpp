#include "mainwnd/parent_dlg.h"

#include <filesystem>

#include "base/daily_log.h"
#include "base/plugin_abi.h"
#include "mainwnd/main_frame.h"
#include "platform/ui/dc.h"
#include "platform/ui/input_hooks.h"
#include "platform/ui/top_level.h"

using namespace platform::ui;

namespace {
constexpr unsigned VK_TAB = 9, VK_RETURN = 13, VK_ESCAPE = 27, VK_F5 = 116;
}

CParentdlg::CParentdlg(CMainFrame* main) : Dialog(nullptr), m_main(main) {
    SetTemplate("岚帆台-全能电子交易管理", WS_POPUP | WS_CAPTION | WS_SYSMENU, Size{795, 635});
}

CParentdlg::~CParentdlg() {
    DestroyWindow();
}

bool CParentdlg::OnInitDialog() {
    SetAppWindow(GetSafeHwnd());  // its own taskbar button
    SetPreTranslateHook(this, [this](const Message& m) { return PreTranslate(m); });
    return true;
}

void CParentdlg::LoadModule(int code) {
    m_nCode = code;
    const std::string dir = m_main->env().ctx->m_strAppDir;
    std::error_code ec;
    std::filesystem::current_path(dir, ec);
    if (code != kRemitDesk) return;
    if (!m_module.Load(dir, "remitdesk.dll")) {
        WriteLog("主界面", ("未加载模块失败：" + dir + PluginModule::LibraryFile("remitdesk.dll")).c_str());
        return;
    }
    const std::pair<const char*, const char*> exports[] = {
        {"SetParamList", "dll SetParamList未加载成功 "}, {"GetParamlist", "dll GetParamlist未加载成功 "},
        {"ShowForm", "dll ShowForm未加载成功 "},         {"Formsize", "dll Formsize未加载成功"},
        {"SetKeyDown", "dll SetKeyDown未加载成功"},      {"Setmainhwnd", "dll Setmainhwnd未加载成功"},
        {"SetAction", "dll d_SetAction未加载成功"},      {"SetParamHandle", nullptr}};
    for (const auto& [name, log] : exports)
        if (!m_module.Bind(name) && log) WriteLog("主界面", log);
    if (m_module.Bound("SetAction"))
        if (auto set = m_module.Get<PfnSetHwnd>("Setmainhwnd")) set(m_main->GetSafeHwnd());
}

void CParentdlg::ResizeModule(int left, int top, int right, int bottom) {
    MoveWindow(left, top, right - left, bottom - top, true);
    ShowWindow(SW_SHOW);
}

void CParentdlg::SetModuleAction(int left, int top, int right, int bottom, int kind, const char* text,
                                 const char* extra) {
    ResizeModule(left, top, right, bottom);
    if (auto act = m_module.Get<PfnSetAction>("SetAction")) act(kind, text, extra);
}

void CParentdlg::OnShowWindow(bool show, unsigned status) {
    Default();
    if (!show) return;
    ShowModule(true);
    if (m_nCode == kRemitDesk) SetWindowText("岚帆台 - 全能电子交易管理");
    m_bShownOnce = true;
}

void CParentdlg::ShowModule(bool show) {
    const Rect client = GetClientRect();
    if (!show) return;
    WriteLog("", "进入模块..........1");
    if (auto set = m_module.Get<PfnSetParamList>("SetParamList")) {
        set("FEEPAYFLAG", m_strFeePayFlag.c_str());
        set("MERBAILBANK", m_strMerBailBank.c_str());
        set("PAYBANKACC", m_strPayBankAcc.c_str());
        if (m_nCode == kRemitDesk && m_main->env().terminalEvent)
            if (auto handle = m_module.Get<PfnSetHandleArg>("SetParamHandle")) {
                handle(m_main->env().terminalEvent);
                WriteLog("", "传递事件句柄到remitdesk");
            }
        WriteLog("", "进入模块..........2");
        set("YHKFK", m_main->PayWayPresent(0) ? "1" : "0");
        WriteLog("", "进入模块........3");
        set("LIMITIP", std::to_string(m_main->env().limitIp).c_str());
    }
    WriteLog("", "进入模块..........4");
    if (auto form = m_module.Get<PfnPayoutShowForm>("ShowForm")) {
        m_hPage = form(GetSafeHwnd(), m_main->env().ctx, 0, 0, client.Width(), client.Height());
        m_bModuleShown = true;
    }
}

void CParentdlg::OnSize(unsigned type, int cx, int cy) {
    Default();
    if (auto size = m_module.Get<PfnFormsize>("Formsize")) size(0, 0, cx, cy);
}

void CParentdlg::OnPaint() {
    PaintDc dc(this);
    dc.FillSolidRect(GetClientRect(), Rgb(255, 255, 255));
}

bool CParentdlg::PreTranslate(const Message& msg) {
    if (msg.id != WM_KEYDOWN) return false;
    if (msg.wParam == VK_TAB || msg.wParam == VK_RETURN || msg.wParam == VK_ESCAPE) {
        if (auto key = m_module.Get<PfnSetKeyDown>("SetKeyDown")) {
            MSG m{msg.hwnd, msg.id, 0, msg.wParam, msg.lParam, 0, 0, 0};
            key(&m);
        }
        return true;
    }
    if (msg.wParam == VK_F5) {
        if (auto get = m_module.Get<PfnGetParamlist>("GetParamlist")) {
            char ready[256] = {};  // room beyond the five bytes a value needs
            if (get("READY", ready)) PostMessage(WM_CLOSE);
        }
        return true;
    }
    return false;
}

void CParentdlg::OnCancel() {
    m_main->ShowMain(true);
    ShowWindow(SW_HIDE);
}

void CParentdlg::OnDestroy() {
    SetPreTranslateHook(this, nullptr);
    if (g_pMainFrame == m_main && m_main->IsWindow()) m_main->ShowMain(true);
}
