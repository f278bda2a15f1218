#include "shell/indexmaindlg.h"

#include <filesystem>
#include <fstream>

#include "base/host_context.h"
#include "base/lookup_lists.h"
#include "base/module_dir.h"
#include "clientdb/client_db.h"
#include "commonui/image_cache.h"
#include "platform/ui/dc.h"
#include "platform/ui/top_level.h"
#include "platform/ui/window_frame.h"
#include "shell/help_resources.h"

namespace ui = platform::ui;

namespace {

// Posted by CloseAfterLogin, which may run on a worker thread.
constexpr std::uint32_t kEndAfterLogin = ui::WM_USER + 0x2F1;

constexpr int kCursorHand = 139;
constexpr const char* kFooterText = "岚帆台客户服务热线：400-000-0000";

// Controls of template 136, in dialog units ("MS Shell Dlg" 8).
struct TemplateControl {
    int id;
    ui::Rect du;  // left, top, right, bottom
};
constexpr TemplateControl kLayout[] = {
    {CIndexmaindlg::kTabLogin, {24, 24, 81, 81}},       {CIndexmaindlg::kTabDownload, {82, 24, 139, 81}},
    {CIndexmaindlg::kTabInfo, {140, 24, 197, 81}},      {CIndexmaindlg::kTabHelp, {198, 24, 255, 81}},
    {CIndexmaindlg::kMinimize, {484, 1, 506, 15}},      {CIndexmaindlg::kClose, {505, 1, 530, 15}},
    {CIndexmaindlg::kVersionLabel, {3, 347, 127, 355}}, {CIndexmaindlg::kFooter, {340, 347, 529, 355}},
};

struct ButtonFace {
    int id;
    const char* normal;
    const char* hover;
    const char* down;
    bool latch;
};
constexpr ButtonFace kFaces[] = {
    {CIndexmaindlg::kMinimize, "sysmin_normal.png", "sysmin_hover.png", "sysmin_down.png", false},
    {CIndexmaindlg::kClose, "sysclose_normal.png", "sysclose_hover.png", "sysclose_down.png", false},
    {CIndexmaindlg::kTabLogin, "consold_normal.png", "consold_hover.png", "consold_down.png", true},
    {CIndexmaindlg::kTabDownload, "download_normal", "download_hover.png", "download_down.png", true},
    {CIndexmaindlg::kTabInfo, "userinfo_normal.png", "userinfo_hover.png", "userinfo_down.png", true},
    {CIndexmaindlg::kTabHelp, "help_normal.png", "help_hover.png", "help_down.png", true},
};
constexpr int kTabs[] = {CIndexmaindlg::kTabLogin, CIndexmaindlg::kTabDownload, CIndexmaindlg::kTabInfo,
                         CIndexmaindlg::kTabHelp};

// The anchoring of the frame controls, measured once for the process.
struct Anchors {
    bool measured = false;
    // close and minimise: size, top, distance of the right edge from the client's
    int btnW[2], btnH[2], btnTop[2], btnRight[2];
    // version label: left, size, distance of the bottom edge from the client's
    int verLeft, verW, verH, verBottom;
    // footer: size, distances of the right and bottom edges
    int footW, footH, footRight, footBottom;
} g_anchors;

}  // namespace

CIndexmaindlg::CIndexmaindlg() {
    // The template's client area; the opening moves the window to 800 x 599.
    SetTemplate("shopdesk", ui::WS_POPUP | ui::WS_SYSMENU,
                ui::Size{MapDialogRect({0, 0, 531, 361}).Width(), MapDialogRect({0, 0, 531, 361}).Height()});
    g_pStartWnd = this;
    m_strBackground = GetImagePath("mainbg.png");
    m_strLogo = GetImagePath("homelogo1.png");
    m_strTitleWords = GetImagePath("toptitle_words.png");
    m_strSmallIcon = GetImagePath("logoico.png");
    const std::string& dir = g_pubdata ? g_pubdata->m_strAppDir : GetModuleDir() + "/";
    std::error_code ec;
    if (!std::filesystem::exists(dir + "help.html", ec)) WriteResourceFile(dir + "help.html", 138, "HELP");
    if (!std::filesystem::exists(dir + "css.css", ec)) WriteResourceFile(dir + "css.css", 137, "HELP");
    // Icon 140: the window layer has no window icons yet.
}

CIndexmaindlg::~CIndexmaindlg() {
    if (g_pStartWnd == this) g_pStartWnd = nullptr;
}

void CIndexmaindlg::WriteResourceFile(const std::string& path, int id, const char* type) {
    auto bytes = FindProgramResource(id, type ? type : "");
    if (!bytes) return;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return;
    out.write(bytes->data(), std::streamsize(bytes->size()));
}

void CIndexmaindlg::LoadUrlTable() {
    if (!g_pubdata) return;
    const std::string path = g_pubdata->m_strAppDir + "client.db";
    std::error_code ec;
    // Opening would make an empty store where none is; then the list stays empty.
    if (!std::filesystem::exists(path, ec)) return;
    CClientDb db;
    if (!db.Open(path)) return;
    db.GetUrlInfo();
}

std::string CIndexmaindlg::UrlText(int key) const {
    std::string text;
    LookupCodeText(key, text);
    return text;
}

void CIndexmaindlg::CloseAfterLogin() {
    m_bLoginPending = 0;
    PostMessage(kEndAfterLogin);
}

CUIButton* CIndexmaindlg::TabButton(int tabId) {
    switch (tabId) {
        case kMinimize:
            return &m_btnMin;
        case kClose:
            return &m_btnClose;
        case kTabLogin:
            return &m_btnLogin;
        case kTabDownload:
            return &m_btnDownload;
        case kTabInfo:
            return &m_btnInfo;
        case kTabHelp:
            return &m_btnHelp;
        default:
            return nullptr;
    }
}

ui::Window* CIndexmaindlg::PageOfTab(int tabId) {
    switch (tabId) {
        case kTabLogin:
            return &m_pageLogin;
        case kTabDownload:
            return &m_pageDownload;
        case kTabInfo:
            return &m_pageInfo;
        case kTabHelp:
            return &m_pageHelp;
        default:
            return nullptr;
    }
}

void CIndexmaindlg::CreatePages() {
    const ui::HCursor hand = ui::LoadCursorResource(kCursorHand);
    for (const auto& c : kLayout) {
        const ui::Rect r = MapDialogRect(c.du);
        if (CUIButton* b = TabButton(c.id)) {
            b->Create("", ui::WS_CHILD | ui::WS_VISIBLE, r, this, c.id);
        } else {
            ui::Static& s = c.id == kVersionLabel ? m_version : m_footer;
            s.Create(c.id == kVersionLabel ? "当前版本号：" : kFooterText, ui::WS_CHILD | ui::WS_VISIBLE, r,
                     this, c.id);
        }
    }
    for (const auto& f : kFaces) {
        CUIButton* b = TabButton(f.id);
        b->SetImages(GetImagePath(f.normal), GetImagePath(f.hover), GetImagePath(f.down), "", f.latch, false);
        b->SetCursors(hand, hand);
    }
    m_btnLogin.SetSelected(true);

    const ui::Rect rc = GetClientRect();
    m_pageLogin.CreatePage(this);
    m_pageDownload.CreatePage(this);
    m_pageInfo.CreatePage(this);
    // Its web view comes with the tab's first showing: the engine's start
    // would hold the window back longer than all the rest of it takes.
    m_pageHelp.DeferBrowser();
    m_pageHelp.CreatePage(this);
    for (int tab : kTabs) {
        ui::Window* page = PageOfTab(tab);
        page->MoveWindow(2, 128, rc.Width() - 2, rc.Height() - 158);
        page->ShowWindow(tab == kTabLogin ? ui::SW_SHOW : ui::SW_HIDE);
    }
    m_version.SetWindowText("当前版本：" + (g_pubdata ? g_pubdata->m_strSoftVer : std::string()));
    SetWindowText("shopdesk");  // no caption bar: the text serves the task bar and the second start
    m_bPagesCreated = true;
}

bool CIndexmaindlg::OnInitDialog() {
    platform::ui::SetWindowIcons(GetSafeHwnd(), 140, 140);
    CreatePages();
    LayoutFrameControls(true);
    LayoutFrameControls(false);
    const ui::Rect work = ui::GetWorkArea();
    MoveWindow(work.left + (work.Width() - kWidth) / 2, work.top + (work.Height() - kHeight) / 2, kWidth,
               kHeight);
    LoadUrlTable();
    return true;
}

void CIndexmaindlg::LayoutFrameControls(bool measure) {
    ui::Window* btns[2] = {GetDlgItem(kClose), GetDlgItem(kMinimize)};
    ui::Window* ver = GetDlgItem(kVersionLabel);
    ui::Window* foot = GetDlgItem(kFooter);
    if (!btns[0] || !btns[1] || !ver || !foot) return;
    const ui::Rect client = GetClientRect();
    auto placeOf = [this](ui::Window* w) {
        ui::Rect r = w->GetWindowRect();
        ScreenToClient(r);
        return r;
    };
    Anchors& a = g_anchors;
    if (measure) {
        if (a.measured) return;  // once per process, from the template's positions
        for (int i = 0; i < 2; ++i) {
            ui::Rect r = placeOf(btns[i]);
            a.btnW[i] = r.Width();
            a.btnH[i] = r.Height();
            a.btnTop[i] = r.top;
            a.btnRight[i] = client.right - r.right;
        }
        ui::Rect v = placeOf(ver);
        a.verLeft = v.left;
        a.verW = v.Width();
        a.verH = v.Height();
        a.verBottom = client.bottom - v.bottom;
        ui::Rect f = placeOf(foot);
        a.footW = f.Width();
        a.footH = f.Height();
        a.footRight = client.right - f.right;
        a.footBottom = client.bottom - f.bottom;
        a.measured = true;
        return;
    }
    if (!a.measured) return;
    for (int i = 0; i < 2; ++i)
        btns[i]->MoveWindow(client.right - a.btnRight[i] - a.btnW[i], a.btnTop[i], a.btnW[i], a.btnH[i],
                            false);
    ver->MoveWindow(a.verLeft, client.bottom - a.verBottom - a.verH, a.verW, a.verH, false);
    foot->MoveWindow(client.right - a.footRight - a.footW, client.bottom - a.footBottom - a.footH, a.footW,
                     a.footH, false);
    Invalidate();
    UpdateWindow();
}

void CIndexmaindlg::ShowTab(int tabId) {
    if (tabId == kTabHelp) m_pageHelp.CreateBrowser();
    for (int tab : kTabs) {
        TabButton(tab)->SetSelected(tab == tabId);
        PageOfTab(tab)->ShowWindow(tab == tabId ? ui::SW_SHOW : ui::SW_HIDE);
    }
}

bool CIndexmaindlg::OnCommand(unsigned id, unsigned code, ui::Hwnd control) {
    switch (id) {
        case kTabLogin:
        case kTabDownload:
        case kTabInfo:
        case kTabHelp:
            ShowTab(int(id));
            return true;
        case kMinimize:
            ShowWindow(ui::SW_MINIMIZE);
            return true;
        case kClose:
            EndDialog(ui::IDCANCEL);  // not signed in: m_bLoginPending stays 1
            return true;
        default:
            return Dialog::OnCommand(id, code, control);  // IDOK and IDCANCEL reach the empty handlers
    }
}

ui::LResult CIndexmaindlg::WindowProc(const ui::Message& msg) {
    if (msg.id == kEndAfterLogin) {
        EndDialog(ui::IDCANCEL);
        return 0;
    }
    return Dialog::WindowProc(msg);
}

void CIndexmaindlg::OnPaint() {
    ui::PaintDc dc(this);
    const struct {
        const std::string& file;
        ui::Rect at;
    } pictures[] = {
        {m_strBackground, {0, 0, 800, 599}},
        {m_strLogo, {557, 50, 557 + 233, 50 + 60}},
        {m_strSmallIcon, {2, 3, 2 + 19, 3 + 19}},
        {m_strTitleWords, {23, 6, 23 + 167, 6 + 16}},
    };
    // Decoded once per file version: a replaced picture still shows at the next paint.
    for (const auto& p : pictures) {
        ui::Image image = imagecache::Get(p.file, false);
        if (!image.IsNull()) dc.DrawImage(image, p.at);
    }
}

bool CIndexmaindlg::OnEraseBkgnd(ui::Dc& /*dc*/) {
    return true;  // the paint covers everything
}

std::optional<ui::Brush> CIndexmaindlg::OnCtlColor(ui::Dc& dc, ui::Window* /*child*/, unsigned ctlColor) {
    if (ctlColor != ui::CTLCOLOR_STATIC) return std::nullopt;
    dc.SetBkMode(ui::TRANSPARENT);
    return ui::Brush::Hollow();
}

void CIndexmaindlg::OnLButtonDown(unsigned flags, ui::Point pt) {
    if (pt.y > 0 && pt.y < kDragStripHeight)
        PostMessage(ui::WM_NCLBUTTONDOWN, ui::HTCAPTION, ui::MakeLParam(pt.x, pt.y));
    Default();
}

void CIndexmaindlg::OnSize(unsigned type, int cx, int cy) {
    Default();
    if (GetDlgItem(kClose)) LayoutFrameControls(false);
    if (m_bPagesCreated) {
        const ui::Rect rc = GetClientRect();
        for (int tab : kTabs) PageOfTab(tab)->MoveWindow(2, 130, rc.Width() - 2, rc.Height() - 165);
    }
}
