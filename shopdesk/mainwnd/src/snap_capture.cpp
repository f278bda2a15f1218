#include "mainwnd/snap_capture.h"

#include "base/daily_log.h"
#include "base/host_context.h"
#include "platform/ui/dialog.h"
#include "platform/ui/hotkey_ctrl.h"
#include "platform/ui/input_hooks.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/screen_capture.h"
#include "xml/xml_config.h"

using namespace platform::ui;

CSnapCapture::Seams CSnapCapture::DefaultSeams() {
    Seams s;
    s.screenSize = [] { return PrimaryScreenSize(); };
    s.capture = [](const Rect& r, const std::filesystem::path& f) { return CaptureScreenToBmp(r, f); };
    s.ask = [](const std::string& q) { return MessageBox(0, q, "岚帆台温馨提示", MB_YESNO | MB_ICONQUESTION); };
    return s;
}

CSnapCapture::CSnapCapture(Window& main, BankpayEnv env, Seams seams)
    : m_main(main), m_env(env), m_seams(std::move(seams)) {
    if (!m_seams.startProgram)
        m_seams.startProgram = [this](const std::filesystem::path& program, const std::string& handle) {
            return m_snapReader.Start(program, {handle}, program.parent_path()) == platform::ProcessError::Ok;
        };
}

CSnapCapture::~CSnapCapture() = default;

void CSnapCapture::ReadSnapSettings() { m_settings = ::ReadSnapSettings(m_env.ctx->m_strAppDir); }

// snapreader stores and sends the modifiers in its hot-key control's bits
// (Shift 1, Alt 4); the registration takes Alt 1, Shift 4.
bool CSnapCapture::RegisterHotKey() {
    return platform::ui::RegisterHotKey(m_main.GetSafeHwnd(), kSnapHotKeyId, HotKeyFlagsToModifiers(m_settings.sk),
                                        m_settings.vk);
}

LResult CSnapCapture::OnSnapSettings(unsigned key, unsigned modifiers) {
    if (key != 0) {
        WriteLog("截图程序", "发送消息,需要重新读取xml文件");
        UnregisterHotKey(m_main.GetSafeHwnd(), kSnapHotKeyId);
        platform::ui::RegisterHotKey(m_main.GetSafeHwnd(), kSnapHotKeyId, HotKeyFlagsToModifiers(modifiers & 0xFFFF),
                                     key & 0xFFFF);
    }
    ReadSnapSettings();
    return 0;
}

void CSnapCapture::StartSnapReader() {
    const std::filesystem::path program = m_env.ctx->m_strAppDir + "snapreader";
    std::error_code ec;
    if (!std::filesystem::exists(program, ec)) {
        WriteLog("可执行文件", (program.string() + "文件不存在！！！").c_str());
        return;
    }
    // The companion may offer the same key; it sends it back with 1224.
    UnregisterHotKey(m_main.GetSafeHwnd(), kSnapHotKeyId);
    m_seams.startProgram(program, std::to_string(m_main.GetSafeHwnd()));
    m_main.ShowWindow(SW_HIDE);
}

void CSnapCapture::OnHotKey(int id) {
    if (id != kSnapHotKeyId) return;
    if ((m_dialog && m_dialog->IsWindowVisible()) || m_bQuestionOpen) return;
    const Size screen = m_seams.screenSize();
    if (screen.cx != m_settings.cxscreen || screen.cy != m_settings.cyscreen) {
        m_main.ShowWindow(SW_SHOWNORMAL);
        m_main.SetForegroundWindow();
        m_bQuestionOpen = true;
        if (m_seams.ask("您的电脑分辨率已发生变化,需要重新设置截图位置,是否重新设置") == IDYES) {
            m_bQuestionOpen = false;
            StartSnapReader();
            return;
        }
    }
    m_bQuestionOpen = false;
    std::string amount, serial;
    ReadScreenTexts(amount, serial);
    m_main.SetForegroundWindow();
    if (!m_dialog) m_dialog = std::make_unique<CPsBankpayDlg>(nullptr, m_env);
    m_dialog->SetSale(serial, amount);
    WriteLog("第三方软件金额数量:", amount.c_str());
    WriteLog("第三方流水号,外部订单号为:", serial.c_str());
    const DialogPlace p = PlacePayDialog(m_settings, screen.cx, screen.cy);
    m_dialog->ShowAt(p.x, p.y);
}

void CSnapCapture::ReadScreenTexts(std::string& amount, std::string& serial) {
    const SnapRect a = m_settings.amount;
    CaptureRegion("temp.bmp", {a.left + 2, a.top + 2, a.right, a.bottom});
    RecognizeText("temp.bmp", amount, 100);
    amount = CleanAmount(amount);
    if (m_settings.serial.Empty()) {
        WriteLog("第三方软件", "流水号位置设置不正确");
        serial.clear();
        return;
    }
    CaptureRegion("temp1.bmp", m_settings.serial);
    RecognizeText("temp1.bmp", serial, 30);
    serial = CleanSerial(serial);
}

bool CSnapCapture::CaptureRegion(const std::string& file, const SnapRect& r) {
    const std::filesystem::path path = m_env.ctx->m_strAppDir + file;
    if (!m_seams.capture({r.left, r.top, r.right, r.bottom}, path)) return false;
    return platform::ocr::BinarizeFile(path);
}

std::string CSnapCapture::DataPath() const {
    char name[100] = {};
    CXmlConfig config;
    const std::string xmlPath = m_env.ctx->m_strAppDir + xml::kConfigXml;
    std::string program = config.GetValue(xmlPath.c_str(), xml::kInfoSection, "proname", name) && name[0]
                              ? std::string(name)
                              : std::string("shopdesk.exe");
    const auto slash = program.find_last_of("/\\");
    // A name without a folder: the working folder, which is the program's.
    return slash == std::string::npos ? m_env.ctx->m_strAppDir : program.substr(0, slash + 1);
}

void CSnapCapture::RecognizeText(const std::string& file, std::string& buffer, std::size_t capacity) {
    buffer.clear();
    if (!m_engine.ready() && m_engine.Init(DataPath()) != platform::ocr::OcrError::Ok) {
        WriteLog("init faile");
        return;
    }
    const platform::ocr::OcrError e = m_engine.Recognize(m_env.ctx->m_strAppDir + file, buffer);
    if (e != platform::ocr::OcrError::Ok) {
        WriteLog(platform::ocr::OcrErrorText(e));
        buffer.clear();
        return;
    }
    if (buffer.size() > capacity - 1) buffer.resize(capacity - 1);
}
