#include "shell/indexconsolddlg.h"

#include <algorithm>

#include "base/daily_log.h"
#include "base/host_context.h"
#include "base/menu_pages.h"
#include "base/module_dir.h"
#include "base/public_data.h"
#include "base/request_head.h"
#include "base/url_opener.h"
#include "clientdb/client_db.h"
#include "commonui/ui_messages.h"
#include "platform/ui/app.h"
#include "platform/ui/dc.h"
#include "platform/ui/messages.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/quit.h"
#include "shell/bind_follow_ups.h"
#include "shell/login_seams.h"
#include "shell/lua_conf.h"
#include "shell/shell_globals.h"
#include "shell/start_window.h"
#include "shell/terminal_check.h"
#include "shell/validate_code.h"
#include "shopdesk/loaddowndata_dlg.h"
#include "widgets/plugin_helpers.h"

namespace ui = platform::ui;

namespace {

constexpr int kBankCount = 17;
constexpr const char* kBanks[kBankCount][2] = {
    {"Bank_zgylnormal.png", ""},          {"Bank_zgyhnormal.png", "中国银行"},
    {"Bank_gdyhnormal.png", "光大银行"},  {"Bank_msyhnormal.png", "民生银行"},
    {"Bank_xyyhnormal.png", "兴业银行"},  {"Bank_gsyhnormal.png", "工商银行"},
    {"Bank_gzyhnormal.png", "广州银行"},  {"Bank_hxyhnormal.png", "华夏银行"},
    {"Bank_jsyhnormal.png", "建设银行"},  {"Bank_jtyhnormal.png", "交通银行"},
    {"Bank_nyyhnormal.png", "农业银行"},  {"Bank_pfyhnormal.png", "浦发银行"},
    {"Bank_zsyhnormal.png", "招商银行"},  {"Bank_zxyhnormal.png", "中信银行"},
    {"Bank_gfyhnormal.png", "广发银行"},  {"Bank_nsyhnormal.png", "农商银行"},
    {"Bank_sfzyhnormal.png", "九江银行"},
};
constexpr int kHandCursor = 139;
const ui::Point kCodeAt{630, 110};

std::string programDirOfHost() {
    if (g_pubdata && !g_pubdata->m_strAppDir.empty()) return g_pubdata->m_strAppDir;
    return GetModuleDir() + "/";
}

// A counter of the process: the automatic login checks the terminal once.
std::atomic<int>& automaticChecks() {
    static std::atomic<int> n{0};
    return n;
}

int hintKind(HintKind k) {
    return static_cast<int>(k);
}

}  // namespace

// The exchange's effects for a login from the button: each runs on the UI
// thread while the worker waits.
class CIndexconsolddlg::PageView final : public LoginView {
public:
    explicit PageView(CIndexconsolddlg& page) : page_(page) {}
    void StopWait() override {
        ui::RunOnUiThreadAndWait([this] { page_.StopWait(); });
    }
    void ShowMessage(const std::string& text, HintKind kind) override {
        ui::RunOnUiThreadAndWait([&] { ShowHintMessage(page_.GetSafeHwnd(), text, hintKind(kind)); });
    }
    bool AskYesNo(const std::string& text) override {
        int answer = ui::IDNO;
        ui::RunOnUiThreadAndWait([&] {
            answer =
                ui::MessageBox(page_.GetSafeHwnd(), text, kHintCaption, ui::MB_YESNO | ui::MB_ICONQUESTION);
        });
        return answer == ui::IDYES;
    }
    void PasswordRefused() override {
        ui::RunOnUiThreadAndWait([this] {
            if (++page_.wrongPasswords_ >= 2) {
                page_.SetCodeControlsVisible(true);
                page_.codeMadeWhilePainting_ = false;
                page_.Invalidate();
            }
        });
    }
    void HideStartWindow() override {
        ui::RunOnUiThreadAndWait([this] {
            if (auto* start = page_.GetParent()) start->ShowWindow(ui::SW_HIDE);
        });
    }
    void RunGoodsDownload(bool allGoods) override {
        ui::RunOnUiThreadAndWait([&] {
            CLoaddowndatadlg dlg;
            dlg.m_strClientVer = g_pubdata->m_strSoftVer;
            dlg.m_nDownloadMode = allGoods ? 1 : 0;
            dlg.m_bDataTitle = true;
            GoodsDownloadSettings s;
            s.url = g_pubdata->m_strUrl;
            s.downUrl = g_pubdata->m_strDownUrl;
            s.hardVer = g_pubdata->m_strHardVer;
            s.softVer = g_pubdata->m_strHeadSoftVer;
            s.programDir = page_.programDir_;
            dlg.SetSettings(s);
            dlg.DoModal();
        });
    }
    void SignedIn(const std::string& auth, std::optional<int> sendFlag) override {
        ui::RunOnUiThreadAndWait([&] {
            page_.auth_ = auth;
            if (sendFlag) page_.sendFlag_ = *sendFlag;
            page_.KillTimer(kWaitTimer);
            page_.btnLogin_.EnableWindow(true);
            if (g_pStartWnd) g_pStartWnd->CloseAfterLogin();
        });
    }
    // A quit request ends the start window's modal run and every later one:
    // start-up then ends the program without signing in.
    void EndNotSignedIn() override {
        ui::RunOnUiThreadAndWait([] { ui::PostQuitMessage(0); });
    }

private:
    CIndexconsolddlg& page_;
};

// The automatic login runs before any window of the start sequence is shown:
// its boxes have no owner and it leaves the page's controls alone.
class CIndexconsolddlg::AutoView final : public LoginView {
public:
    explicit AutoView(CIndexconsolddlg& page) : page_(page) {}
    void StopWait() override {}
    void ShowMessage(const std::string& text, HintKind kind) override {
        ShowHintMessage(0, text, hintKind(kind));
    }
    bool AskYesNo(const std::string& text) override {
        return ui::MessageBox(0, text, kHintCaption, ui::MB_YESNO | ui::MB_ICONQUESTION) == ui::IDYES;
    }
    void PasswordRefused() override { ++page_.wrongPasswords_; }
    void HideStartWindow() override {}
    void RunGoodsDownload(bool) override {}
    void SignedIn(const std::string& auth, std::optional<int> sendFlag) override {
        page_.auth_ = auth;
        if (sendFlag) page_.sendFlag_ = *sendFlag;
        if (g_pStartWnd) g_pStartWnd->CloseAfterLogin();
    }
    void EndNotSignedIn() override { ui::PostQuitMessage(0); }

private:
    CIndexconsolddlg& page_;
};

CIndexconsolddlg::CIndexconsolddlg()
    : programDir_(programDirOfHost()), code_(GetLuaConf(), GetValidateCodeMaker()) {
    settings_ = ReadLoginSettings(programDir_);
    ReadConfigIni();
}

CIndexconsolddlg::~CIndexconsolddlg() {
    JoinWorker();
}

void CIndexconsolddlg::JoinWorker() {
    if (!worker_.joinable()) return;
    // The worker may be waiting for this thread to show something.
    ui::PumpMessagesUntil([this] { return !running_.load(); }, std::chrono::minutes(5));
    worker_.join();
}

bool CIndexconsolddlg::WaitForExchange(std::chrono::milliseconds timeout) {
    const bool ended = ui::PumpMessagesUntil([this] { return !running_.load(); }, timeout);
    if (ended && worker_.joinable()) worker_.join();
    ui::PumpMessages();
    return ended;
}

void CIndexconsolddlg::ReadConfigIni() {
    const LoginConfigIni ini = ReadLoginConfigIni(programDir_);
    if (g_pubdata) {
        g_pubdata->m_strInstNo = "00000000";
        g_pubdata->m_strMerchNo = ini.merchNo;
        g_pubdata->m_strTermNo = ini.termNo;
        g_pubdata->m_strClientId = ini.clientId;
    }
    encWorkingKey_ = ini.encWorkingKey;
}

bool CIndexconsolddlg::CreatePage(ui::Window* parent) {
    if (!parent || IsWindow()) return IsWindow();
    const ui::Rect size = MapDialogRect({0, 0, kWidthDu, kHeightDu});
    if (!Create("", ui::WS_CHILD, size, parent, kTemplateId)) return false;
    CreateControls();
    SendMessage(ui::WM_INITDIALOG);
    return IsWindow();
}

void CIndexconsolddlg::CreateControls() {
    const auto child = ui::WS_CHILD | ui::WS_VISIBLE;
    auto image = [](const char* name) { return GetImagePath(name); };
    btnLogin_.Create("", child | ui::WS_TABSTOP, {530, 186, 760, 220}, this, kLogin);
    btnLogin_.SetImages(image("btnlogin_normal.png"), image("btnlogin_hover.png"), image("btnlogin_down.png"),
                        image("btnlogin_disabled.png"), false, false);
    btnLogin_.SetCaption("登录", 0);
    btnLogin_.SetTextColor(ui::Rgb(255, 255, 255));
    btnLogin_.SetFillColors(ui::Rgb(35, 125, 200), ui::Rgb(55, 145, 220), ui::Rgb(25, 105, 180),
                            ui::Rgb(160, 160, 160));
    btnLogin_.SetCursorId(kHandCursor);
    title_.Create("商户登录", child, {530, 20, 760, 40}, this, kTitle);
    title_.SetTextStyle(14, true, "宋体", ui::Rgb(19, 62, 82));
    editUser_.Create("", child | ui::WS_TABSTOP | ui::WS_BORDER, {530, 48, 760, 74}, this, kUser);
    editPassword_.Create("", child | ui::WS_TABSTOP | ui::WS_BORDER | ui::ES_PASSWORD, {530, 80, 760, 106},
                         this, kPassword);
    codeLabel_.Create("验证码：", child, {526, 113, 578, 130}, this, kCodeLabel);
    editCode_.Create("", child | ui::WS_TABSTOP | ui::WS_BORDER, {578, 108, 626, 132}, this, kCode);
    newCode_.Create("换一张", child | ui::SS_NOTIFY, {690, 113, 740, 130}, this, kNewCode);
    newCode_.SetTextColor(ui::Rgb(118, 131, 139));
    newCode_.SetFontHeight(12);
    newCode_.SetCursorId(kHandCursor);
    remember_.Create("记住用户名和密码", child | ui::SS_NOTIFY, {530, 145, 650, 163}, this, kRemember);
    remember_.m_nMode = 1;
    autoStart_.Create("开机自动登录", child | ui::SS_NOTIFY, {655, 145, 760, 163}, this, kAutoStart);
    autoStart_.m_nMode = 1;
    status_.Create("", child, {530, 226, 760, 244}, this, kStatus);
    btnPortal_.Create("", child, {530, 256, 640, 284}, this, kPortal);
    btnPortal_.SetImages(image("logincynormal.png"), image("logincyhover.png"), image("logincydown.png"), "",
                         false, false);
    btnPortal_.SetCursorId(kHandCursor);
    btnPortal2_.Create("", child, {650, 256, 760, 284}, this, kPortal2);
    btnPortal2_.SetImages(image("loginbcnormal.png"), image("loginbchover.png"), image("loginbcdown.png"), "",
                          false, false);
    btnPortal2_.SetCursorId(kHandCursor);
    btnRegister_.Create("", child, {530, 296, 600, 316}, this, kRegister);
    btnRegister_.SetImages(image("freeRegister.png"), image("freeRegistermove.png"),
                           image("freeRegister.png"), image("freeRegister.png"), false, false);
    btnForgot_.Create("", child, {610, 296, 680, 316}, this, kForgot);
    btnForgot_.SetImages(image("forgetpwd.png"), image("forgetpwdmove.png"), "", "", false, false);
    btnRebind_.Create("", child, {690, 296, 760, 316}, this, kRebind);
    btnRebind_.SetImages(image("bind.png"), image("bindmove.png"), "", "", false, false);
    partner_.Create("合作伙伴", child | ui::SS_NOTIFY, {20, 300, 120, 318}, this, kPartner);
    partner_.SetTextStyle(14, true, "宋体", ui::Rgb(19, 62, 82));
    partner_.SetCursorId(kHandCursor);
    banks_ = std::make_unique<CUIPicture[]>(kBankCount);
    for (int i = 0; i < kBankCount; ++i) {
        const int x = 20 + (i % 6) * 78, y = 324 + (i / 6) * 36;
        banks_[i].Create("", child, {x, y, x + 75, y + 30}, this, kFirstBank + i);
        banks_[i].SetImage(image(kBanks[i][0]), i == 0, true);
        if (*kBanks[i][1]) banks_[i].SetToolTip(kBanks[i][1], 300);
    }
}

bool CIndexconsolddlg::OnInitDialog() {
    g_bAutoRun = 0;
    const auto& seams = GetLoginSeams();
    const std::string command = seams.autoStartCommand ? seams.autoStartCommand() : std::string();
    if (command.find_first_not_of(" \t\r\n") != std::string::npos) {
        g_bAutoRun = 1;
        autoStart_.SetCheck(true);
    }
    FillSavedCredentials();
    ShowAdvertisement();
    background_.Load(GetImagePath("loginbg.png"));
    linkBackground_.Load(GetImagePath("loginlinkbg.png"));
    // The code scripts and the picture maker.
    if (!GetLuaConf().Init(programDir_))
        Hint("验证码脚本加载失败：" + GetLuaConf().LastError(), ui::MB_ICONERROR);
    ValidateCodeStyle |= kStyleNoise;
    switch (GetValidateCodeMaker().LoadBackground(programDir_ + "image/bg.bmp")) {
        case CCreateValidateCode::Background::Loaded:
            break;
        case CCreateValidateCode::Background::Unreadable:
            WriteLog("验证码", "加载指定的位图文件出错");
            break;
        case CCreateValidateCode::Background::TooSmall:
            WriteLog("验证码", "图片得比内存中的位图小，请选择更大的图片!");
            break;
    }
    verified_ = ReadVerified(programDir_);
    SetCodeControlsVisible(verified_ != 1);
    return true;
}

void CIndexconsolddlg::FillSavedCredentials() {
    const SavedCredentials saved = ReadSavedCredentials(programDir_);
    if (!saved.saved) return;
    remember_.SetCheck(true);
    if (saved.storedPassword.empty()) return;
    editUser_.SetWindowText(saved.userName);
    editPassword_.SetWindowText(DecryptSavedPassword(saved, settings_.savedPasswordKey));
}

void CIndexconsolddlg::ShowAdvertisement() {
    const std::string path = programDir_ + "Advertisements.so";
    if (advertModule_.Load(path) != platform::ModuleError::Ok) {
        WriteLog("控制台界面加载广告模块", ("未加载模块失败：" + path).c_str());
        return;
    }
    using SetWindType = void (*)(const char*, const char*);
    using ShowAdvertForm = ui::Hwnd (*)(ui::Hwnd, HostContext*, int, int, int, int);
    auto setType = advertModule_.FindAs<SetWindType>("SetWindType");
    if (!setType) WriteLog("控制台界面广告模块", "设置窗口大小失败");
    auto show = advertModule_.FindAs<ShowAdvertForm>("ShowAdvertForm");
    if (!show) WriteLog("控制台界面广告模块", "广告模块加载失败");
    if (setType) setType("WINDOW_SIZE", "BIG");
    if (show) show(GetSafeHwnd(), g_pubdata, 13, 13, 477, 271);
}

void CIndexconsolddlg::FreeAdvertModule() {
    if (advertModule_.loaded()) advertModule_.Free();
}

void CIndexconsolddlg::SetCodeControlsVisible(bool visible) {
    const int cmd = visible ? ui::SW_SHOW : ui::SW_HIDE;
    codeLabel_.ShowWindow(cmd);
    editCode_.ShowWindow(cmd);
    newCode_.ShowWindow(cmd);
}

void CIndexconsolddlg::Hint(const std::string& text, unsigned icon) {
    ShowHintMessage(GetSafeHwnd(), text, icon == ui::MB_ICONERROR ? 2 : icon == ui::MB_ICONWARNING ? 1 : 0);
}

void CIndexconsolddlg::WriteCodeScript() {
    if (!code_.MakeNew(programDir_) && GetLuaConf().Failed())
        Hint("验证码生成失败：" + code_.Error(), ui::MB_ICONERROR);
    ShowCodePicture();
}

void CIndexconsolddlg::ShowCodePicture() {
    std::string path;
    switch (code_.ChoosePicture(programDir_, path)) {
        case CodeSession::Pick::NotReady:
            return;
        case CodeSession::Pick::NoPictures:
            ui::MessageBox(GetSafeHwnd(), "获取图片数量时出错!请检查./image/下面是否有图片", "shopdesk",
                           ui::MB_OK);
            return;
        case CodeSession::Pick::Ok:
            break;
    }
    ui::Image picture;
    if (!picture.Load(path)) {
        ui::MessageBox(GetSafeHwnd(), "加载指定的位图文件出错", "程序错误!", ui::MB_OK | ui::MB_ICONERROR);
        return;
    }
    codePicture_ = picture;
    const ui::Rect r{kCodeAt.x, kCodeAt.y, kCodeAt.x + 230, kCodeAt.y + 200};
    InvalidateRect(&r, false);
}

void CIndexconsolddlg::OnPaint() {
    const bool makeCode = CodeNeeded() && !codeMadeWhilePainting_;
    if (makeCode) codeMadeWhilePainting_ = true;
    {
        ui::PaintDc dc(this);
        const ui::Rect rc = GetClientRect();
        dc.FillSolidRect(rc, ui::Rgb(240, 246, 250));
        if (!linkBackground_.IsNull())
            dc.DrawImage(linkBackground_, ui::Rect{12, rc.bottom - 138, 492, rc.bottom - 10});
        if (!background_.IsNull()) dc.DrawImage(background_, ui::Rect{504, 10, 788, 425});
        if (CodeNeeded() && !codePicture_.IsNull()) {
            const int w = std::min(codePicture_.GetWidth(), 230), h = std::min(codePicture_.GetHeight(), 200);
            dc.DrawImage(codePicture_, ui::Rect{kCodeAt.x, kCodeAt.y, kCodeAt.x + w, kCodeAt.y + h},
                         ui::Rect{0, 0, w, h});
        }
    }
    if (makeCode) WriteCodeScript();
}

void CIndexconsolddlg::OnShowWindow(bool show, unsigned status) {
    Default();
    if (show) editUser_.SetFocus();
}

void CIndexconsolddlg::SetStatus(const std::string& text) {
    status_.SetWindowText(text);
    ui::Rect r = status_.GetWindowRect();
    if (auto* parent = GetParent()) {
        parent->ScreenToClient(r);
        r = {r.left - 3, r.top - 3, r.right + 3, r.bottom + 3};
        parent->InvalidateRect(&r, true);
    }
    status_.Invalidate();
}

void CIndexconsolddlg::StopWait() {
    KillTimer(kWaitTimer);
    SetStatus("");
    btnLogin_.EnableWindow(true);
}

void CIndexconsolddlg::OnTimer(std::uintptr_t id) {
    if (id != kWaitTimer) {
        Default();
        return;
    }
    ++dots_;
    SetStatus("正在登录中，请稍候" + std::string(std::size_t(dots_), '.'));
    if (dots_ > 7) dots_ = 0;
}

bool CIndexconsolddlg::OnCommand(unsigned id, unsigned code, ui::Hwnd control) {
    switch (id) {
        case kLogin:
            OnLoginCommand();
            return true;
        case kRebind:
            OnRebindCommand();
            return true;
        case kNewCode:
            WriteCodeScript();
            return true;
        case kPortal:
        case kPortal2:
        case kPartner:
        case kForgot:
        case kRegister:
            OpenLink(id);
            return true;
        default:
            return Dialog::OnCommand(id, code, control);
    }
}

LoginRequest CIndexconsolddlg::MakeRequest(int automatic) const {
    LoginRequest r;
    r.userName = userName_;
    r.password = password_;
    r.automatic = automatic;
    r.remember = remember_.IsTicked();
    r.autoStart = autoStart_.IsTicked();
    r.programDir = programDir_;
    r.encWorkingKey = encWorkingKey_;
    r.settings = settings_;
    r.automaticDelay = automaticDelay_;
    return r;
}

void CIndexconsolddlg::OnLoginCommand() {
    if (running_) return;  // one exchange at a time
    if (CodeNeeded()) {
        if (!code_.Ready()) return Hint("验证码为空，请先生成验证码！", ui::MB_ICONINFORMATION);
        if (!code_.Check(editCode_.GetWindowText())) {
            Hint("验证码有误，请输入正确的验证码！", ui::MB_ICONINFORMATION);
            editCode_.SetWindowText("");
            WriteCodeScript();
            return;
        }
    }
    {
        CClientDb db;
        if (db.Open(programDir_ + "client.db")) {
            db.CreateTablesIfMissing("buginfo");
            db.Close();
        }
    }
    if (terminalChecks_++ == 0) {
        SetStatus("机具检查中,请稍候...");
        btnLogin_.EnableWindow(false);
        CheckTerminal();
    }
    const auto& seams = GetLoginSeams();
    const bool bound = seams.isBound && seams.isBound();
    if (g_pubdata && g_pubdata->m_strMerchNo.size() == 15 && bound) {
        userName_ = editUser_.GetWindowText();
        password_ = editPassword_.GetWindowText();
        automatic_ = 0;
        btnLogin_.EnableWindow(false);
        JoinWorker();  // the previous exchange has ended (running_ is clear): only its thread is left
        running_ = true;
        const LoginRequest request = MakeRequest(0);
        worker_ = std::thread([this, request] {
            PageView view(*this);
            LoginResult result = Login8011(request, view);
            ui::RunOnUiThreadAndWait([&] { lastResult_ = result; });
            running_ = false;
        });
        SetTimer(kWaitTimer, 800);
        return;
    }
    // Not bound, or a merchant number that binding has not completed: bind.
    const BindOutcome outcome = RunBinding(editUser_.GetWindowText(), editPassword_.GetWindowText(), false);
    if (outcome.bound) {
        if (seams.setAutoStart) seams.setAutoStart(autoStart_.IsTicked());
        if (g_pStartWnd) g_pStartWnd->CloseAfterLogin();
        g_bAutoRun = autoStart_.IsTicked() ? 1 : 0;
        auth_ = outcome.auth;
        sendFlag_ = outcome.sendFlag;
    } else if (terminalChecks_ == 1) {
        SetStatus("");
        btnLogin_.EnableWindow(true);
        Invalidate();
    }
}

void CIndexconsolddlg::OnRebindCommand() {
    if (running_) return;
    if (terminalChecks_ == 0) {
        SetStatus("机具检查中,请稍候...");
        btnLogin_.EnableWindow(false);
        CheckTerminal();
        ++terminalChecks_;
    }
    const auto& seams = GetLoginSeams();
    const BindOutcome outcome = RunBinding("", "", true);
    if (outcome.bound) {
        if (seams.setAutoStart) seams.setAutoStart(autoStart_.IsTicked());
        if (g_pStartWnd) g_pStartWnd->CloseAfterLogin();
        g_bAutoRun = autoStart_.IsTicked() ? 1 : 0;
        auth_ = outcome.auth;  // a binding that did not complete keeps the earlier text
    } else if (terminalChecks_ == 1) {
        SetStatus("");
        btnLogin_.EnableWindow(true);
        Invalidate();
    }
}

BindOutcome CIndexconsolddlg::RunBinding(const std::string& user, const std::string& password, bool rebind) {
    if (const auto& seam = GetLoginSeams().runBinding) return seam(user, password, rebind);
    BindOpenOptions options;
    options.presetUser = user;
    options.presetPassword = password;
    options.rebind = rebind;
    options.services = SignInFollowUps();
    const BindOutcome outcome = RunBindingDialog(this, options);
    g_nIpLimit = outcome.ipLimit;
    return outcome;
}

void CIndexconsolddlg::OpenLink(unsigned id) {
    switch (id) {
        case kPortal:
            OpenUrlInDefaultBrowser("", settings_.portalHost + "toLogin.do", 2);
            break;
        case kPortal2:
            OpenUrlInDefaultBrowser("", settings_.portalHost + "cLogin.do", 2);
            break;
        case kPartner:
            OpenUrlInDefaultBrowser("", settings_.partnerHost + "partner.html", 2);
            break;
        case kForgot: {
            if (!g_pubdata) break;
            const std::string& portal = g_pubdata->m_strFormsLogin;
            const std::string page = g_pStartWnd ? g_pStartWnd->UrlText(45) : std::string();
            OpenUrlInDefaultBrowser(portal + "mobile/payment.do?method=pcLogin&username=" +
                                        PercentEncode(g_pubdata->m_strUserId) + "&address=",
                                    portal + page, 1);
            break;
        }
        case kRegister:
            if (g_pubdata) g_pubdata->PublishValues();
            OpenMenuWebPage(1, "", "", 75, "", "");
            break;
        default:
            break;
    }
}

int CIndexconsolddlg::AutoLogin() {
    const SavedCredentials saved = ReadSavedCredentials(programDir_);
    if (!saved.fileExists || !saved.saved) return -1;
    if (remember_.IsWindow()) remember_.SetCheck(true);
    if (saved.storedPassword.empty()) return -1;
    userName_ = saved.userName;
    password_ = DecryptSavedPassword(saved, settings_.savedPasswordKey);
    automatic_ = 1;
    {
        CClientDb db;
        if (db.Open(programDir_ + "client.db")) {
            db.CreateTablesIfMissing("buginfo");
            db.Close();
        }
    }
    if (automaticChecks()++ == 0) CheckTerminal();
    AutoView view(*this);
    lastResult_ = Login8011(MakeRequest(1), view);
    return 0;
}
