#include "shell/brisko_app.h"

#include <filesystem>
#include <memory>
#include <system_error>

#include "base/daily_log.h"
#include "base/debug_out.h"
#include "base/host_context.h"
#include "base/machine_identity.h"
#include "base/module_dir.h"
#include "platform/app_profile.h"
#include "platform/event.h"
#include "platform/exit_process.h"
#include "platform/module.h"
#include "platform/ui/app.h"
#include "platform/ui/dialog.h"
#include "shell/advertonbh.h"
#include "shell/indexmaindlg.h"
#include "shell/auto_start.h"
#include "shell/later_steps.h"
#include "shell/login_seams.h"
#include "shell/shell_globals.h"
#include "shell/startup_settings.h"
#include "txncore/exports.h"
#include "xml/xml_config.h"

namespace fs = std::filesystem;
namespace ui = platform::ui;

int g_nAutoStart = 0;

namespace {
constexpr const char* kTag = "启动客户端";
}  // namespace

CBriskoApp& TheApp() {
    static auto* app = new CBriskoApp;  // lives to the end of the process
    return *app;
}

CBriskoApp::CBriskoApp() = default;
CBriskoApp::~CBriskoApp() = default;

void CBriskoApp::DeleteUpdateLeftovers() {
    for (const char* name : {"cbrisko.exe", "Setup.exe", "Setup", "UpdateInfo.txt", "岚帆台客户端.exe"}) {
        std::error_code ec;
        fs::remove(fs::path(g_pubdata->m_strAppDir + name), ec);  // a missing file is not an error
    }
}

void CBriskoApp::ReadFileVersion(std::string& field) {
    // The build's version stands in for the file's version resource.
    std::string full = SHOPDESK_FILE_VERSION;
    auto dot = full.rfind('.');
    if (full.empty() || dot == std::string::npos) {
        DebugOutLine("fail");
        return;
    }
    field = full.substr(0, dot);
    WriteLog(kTag, ("客户端保存版本号:" + field).c_str());
}

void CBriskoApp::MarkVerified() {
    startup::MarkVerified(GetModuleDir());
}

void CBriskoApp::LoadPaymentCore() {
    const std::string path = g_pubdata->m_strAppDir + "txncore.so";
    DebugOutLine(path);
    auto core = std::make_unique<platform::Module>();
    if (core->Load(path) != platform::ModuleError::Ok) return;  // the operations that need it report it
    g_hTxnCore = core.release();
    auto init = g_hTxnCore->FindAs<int (*)(const PaySessionInit*)>("init_brisko");
    if (!init) {
        WriteLog(kTag, "获取函数init_brisko失败");
        return;
    }
    PaySessionInit zero{};
    (void)init(&zero);  // its result is not examined
}

bool CBriskoApp::InitInstance() {
    // Rich-edit, GDI+ and the common controls have no set-up of their own here:
    // the window layer provides them once it is made (below).
    g_pubdata = new HostContext;
    EnsureLogDirectory();

    const std::string dir = GetModuleDir();
    std::error_code ec;
    fs::current_path(dir, ec);
    g_pubdata->m_strAppDir = dir + "/";
    WriteLog(kTag, dir.c_str());

    std::string osName, osDetail;
    int wordSize = 32;
    GetOsInfo(osName, wordSize, &osDetail);
    WriteLog("操作系统信息", osDetail.c_str());
    g_pubdata->m_strAppOS = "WIN";
    g_pubdata->m_nOsCode = wordSize;

    (void)m_db.RemoveShippedEncryption(g_pubdata->m_strAppDir + "client.db");

    g_pubdata->m_strOsCode = std::to_string(wordSize);
    g_pubdata->m_strAppOsDetail = g_pubdata->m_strAppOS + "|" + osName + "|" + g_pubdata->m_strOsCode;
    DeleteUpdateLeftovers();
    ReadFileVersion(g_pubdata->m_strSoftVer);
    g_pubdata->m_strHeadSoftVer = startup::SoftwareVersionText(*g_pubdata);
    g_pubdata->m_strBindSoftVer = g_pubdata->m_strHeadSoftVer;
    ui::InitUi();
    // The profile the plug-ins keep their hot-key sections in.
    platform::SetProfileRegistryKey(kProfileKey);

    WriteLog(kTag, "开始检查是否已有客户端启动");
    m_instance = std::make_unique<platform::NamedMutex>(kAppName);
    if (m_instance->alreadyExisted()) return RunSecondInstance();
    (void)m_instance->Wait(std::chrono::milliseconds(0));  // created owned

    WriteLog(kTag, ("开始读取配置文件:" + xml::SettingsPath(xml::kConfigXml)).c_str());
    startup::WriteProgramName(dir, kAppName);
    m_nBound = startup::ReadVersionSettings(dir, *g_pubdata);
    g_nAutoStart = startup::TakeAutoStartRequest(dir);
    g_hTerminalEvent = new platform::Event(platform::Event::Reset::Manual, true);
    startup::ReadWebAddresses(dir, *g_pubdata);
    startup::ReadServerAddresses(dir, *g_pubdata);

    if (RunUpdateNotice() == ui::IDCANCEL) platform::ExitProcess(0);
    LoadPaymentCore();
    // The user-action report lock (g_csActionReport) belongs to the 1009 worker
    // of the foundations and exists before the start window reports "登陆".

    GetLoginSeams().isBound = [this] { return IsBound() != 0; };
    GetLoginSeams().autoStartCommand = [] { return GetAutoStartCommand(); };
    GetLoginSeams().setAutoStart = [dir = g_pubdata->m_strAppDir](bool on) { (void)SetAutoStart(on, dir); };
    MainWindowStart start;
    bool signedIn = false;
    {
        CIndexmaindlg startWnd;
        if (g_nAutoStart != 0) {
            WriteLog(kTag, "是客户端自动登录");
            if (startWnd.LoginPage().AutoLogin() == -1) startWnd.DoModal();
        } else {
            WriteLog(kTag, "是客户端正常登录");
            startWnd.DoModal();
        }
        startWnd.LoginPage().FreeAdvertModule();
        start.auth = startWnd.LoginPage().GetAuth();
        start.sendFlag = startWnd.LoginPage().SendFlag();
        signedIn = startWnd.m_bLoginPending == 0;
        if (signedIn) {
            MarkVerified();
            if (fs::exists(g_pubdata->m_strAppDir + "flags.ini")) {
                CAdverToNbh nav;
                nav.m_nStartMode = 1;
                nav.DoModal();
            }
            RunMainWindow(start);
        }
    }
    WriteLog((std::string("结束客户端") + std::string(85, '.')).c_str(), "");
    return false;
}
