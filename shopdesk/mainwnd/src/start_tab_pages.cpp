#include "mainwnd/start_tab_pages.h"

#include "base/host_context.h"
#include "base/program_keys.h"
#include "base/request_head.h"
#include "base/url_opener.h"
#include "mainwnd/info_setting.h"
#include "platform/ui/dc.h"
#include "platform/ui/image.h"
#include "platform/ui/resources.h"

using namespace platform::ui;

namespace {

constexpr int kCursorHand = 139;
const ColorRef kStaticText = Rgb(99, 99, 101);

std::string AppDir() { return g_pubdata ? g_pubdata->m_strAppDir : std::string(); }
std::string ImageFile(const std::string& name) { return AppDir() + "image/" + name; }
std::string Setting(const char* key, const char* fallback) { return InfoSetting(AppDir(), key, fallback); }

struct Entry {
    int id;
    const char* path;  // under the download site
};

// Page 1: every entry opens its file on the download site through the shell.
constexpr Entry kAppEntries[] = {
    {1065, "/download/cenyue_setup.exe"}, {1066, "/download/PCCZZN.pdf"}, {1063, "/download/iphone.ipa"},
    {1067, "/download/iphone.ipa"},       {1064, "/download/mobile.apk"}, {1068, "/download/mobileguide.pdf"},
};

// Page 2: the top block, the drivers' rows and the forms.
constexpr Entry kDriverEntries[] = {
    {1100, "/download/vcredist2005_x86.zip"}, {1101, "/download/vcredist2008_xp.zip"},
    {1397, "/download/paysecurity_setup.exe"}, {1398, "/download/key.pdf"}, {1399, "/html/tech04.html"},
    {1174, "/download/CH341SER.rar"}, {34817, "/download/wp50-2.rar"},
    {1012, "/download/WP-50-2(FOR%20WIN7-32).rar"}, {1352, "/download/WP-50-2(FOR%20WIN7-64).rar"},
    {1356, "/download/IFT-2068-USB.rar"}, {1396, "/download/NL-8080Y-9.rar"}, {1118, "/download/NL8510win7.rar"},
    {1013, "/download/shanghuziliaotiaozhengshenqingbiao.doc"}, {1380, "/images/0001.gif"},
    {1014, "/download/fuwuzhongzhishenqingbiao.doc"}, {1381, "/images/0002.gif"},
    {1015, "/download/fuwuzhongzhishenqingbiao(neibu).doc"},
    {1016, "/download/shanghuzhongduanfutongshenqingbiao.xls"},
};
// The "查看" and "安装指南下载" links of the driver rows.
constexpr int kRowViews[] = {1382, 1384, 1383, 1385, 1386, 1387, 1388};
constexpr int kRowGuides[] = {1389, 1391, 1390, 1392, 1393, 1394, 1395};

std::string Lookup(const Entry* first, std::size_t n, int id) {
    for (std::size_t i = 0; i < n; ++i)
        if (first[i].id == id) return DownloadSite().empty() ? std::string() : DownloadSite() + first[i].path;
    return {};
}

}  // namespace

std::string DownloadSite() {
    std::string site = Setting("DownloadSite", "");
    while (!site.empty() && site.back() == '/') site.pop_back();
    return site;
}

void StyleLink(CUIButton& b, ColorRef normal, ColorRef hover, bool bold) {
    b.SetTextStyle(bold, false, kCursorHand, normal, hover, Rgb(255, 0, 0), Rgb(0, 0, 0));
}

// ---- CStartPage ----

CStartPage::CStartPage(int templateId, int widthDu, int heightDu)
    : templateId_(templateId), widthDu_(widthDu), heightDu_(heightDu) {}

bool CStartPage::CreatePage(Window* parent) {
    if (!parent || IsWindow()) return IsWindow();
    if (!Create("", WS_CHILD, MapDialogRect({0, 0, widthDu_, heightDu_}), parent, templateId_)) return false;
    SendMessage(WM_INITDIALOG);
    return IsWindow();
}

std::optional<Brush> CStartPage::OnCtlColor(Dc& dc, Window*, unsigned ctlColor) {
    if (ctlColor != CTLCOLOR_STATIC) return std::nullopt;
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(kStaticText);
    return Brush::Hollow();
}

CUIButton& CStartPage::AddButton(int id, const Rect& du, const std::string& caption) {
    auto b = std::make_unique<CUIButton>();
    b->Create(caption, WS_CHILD | WS_VISIBLE, MapDialogRect(du), this, id);
    auto& ref = *b;
    m_controls.push_back(std::move(b));
    return ref;
}

CUILabel& CStartPage::AddLabel(int id, const Rect& du, const std::string& text) {
    auto l = std::make_unique<CUILabel>();
    l->Create(text, WS_CHILD | WS_VISIBLE, MapDialogRect(du), this, id);
    auto& ref = *l;
    m_controls.push_back(std::move(l));
    return ref;
}

CUIPicture& CStartPage::AddPicture(int id, const Rect& du, const std::string& image) {
    auto p = std::make_unique<CUIPicture>();
    p->Create("", WS_CHILD | WS_VISIBLE, MapDialogRect(du), this, id);
    p->SetImage(image, false, true);
    auto& ref = *p;
    m_controls.push_back(std::move(p));
    return ref;
}

Static& CStartPage::AddStatic(const Rect& du, const std::string& text) {
    auto s = std::make_unique<Static>();
    s->Create(text, WS_CHILD | WS_VISIBLE, MapDialogRect(du), this);
    auto& ref = *s;
    m_controls.push_back(std::move(s));
    return ref;
}

// ---- the download tab ----

bool CIndexdownload::OnInitDialog() {
    m_tabApp = &AddButton(kAppTab, {5, 1, 103, 18}, "应用下载");
    m_tabDriver = &AddButton(kDriverTab, {103, 1, 201, 18}, "驱动下载");
    for (CUIButton* b : {m_tabApp, m_tabDriver})
        b->SetImages(ImageFile("tabmenu_normal.png"), ImageFile("tabmenu_normal.png"), ImageFile("tabmenu_down.png"),
                     ImageFile("tabmenu_normal.png"), true, false);
    m_tabApp->SetSelected(true);
    m_page1.CreatePage(this);
    m_page1.ShowWindow(SW_SHOW);
    m_page2.CreatePage(this);
    m_page2.ShowWindow(SW_HIDE);
    m_bPagesMade = true;
    const Rect r = GetClientRect();
    OnSize(0, r.Width(), r.Height());
    return true;
}

void CIndexdownload::OnSize(unsigned type, int cx, int cy) {
    Default();
    if (!m_bPagesMade) return;
    m_page1.MoveWindow(0, 38, cx, cy - 38);
    m_page2.MoveWindow(0, 38, cx, cy - 38);
}

void CIndexdownload::OnPaint() {
    PaintDc dc(this);
    dc.FillSolidRect(GetClientRect(), Rgb(255, 255, 255));
    Pen pen(PS_SOLID, 1, Rgb(159, 177, 199));
    Pen old = dc.SelectObject(pen);
    dc.MoveTo(0, 31);
    dc.LineTo(GetClientRect().Width(), 31);
    dc.SelectObject(old);
}

void CIndexdownload::ShowTab(bool app) {
    m_tabApp->SetSelected(app);
    m_tabDriver->SetSelected(!app);
    m_page1.ShowWindow(app ? SW_SHOW : SW_HIDE);
    m_page2.ShowWindow(app ? SW_HIDE : SW_SHOW);
    if (Window* start = GetParent()) start->Invalidate();
}

bool CIndexdownload::OnCommand(unsigned id, unsigned code, Hwnd control) {
    if (id == kAppTab || id == kDriverTab) {
        ShowTab(id == kAppTab);
        return true;
    }
    return CStartPage::OnCommand(id, code, control);
}

std::string CIndexdownloadp1::AddressOf(int id) { return Lookup(kAppEntries, std::size(kAppEntries), id); }

bool CIndexdownloadp1::OnInitDialog() {
    auto images = [](CUIButton& b, const char* n, const char* h, const char* d) {
        b.SetImages(ImageFile(n), ImageFile(h), ImageFile(d), "", false, false);
    };
    AddPicture(1069, {26, 30, 74, 73}, ImageFile("windows.png"));
    images(AddButton(1065, {78, 26, 188, 66}), "windows_downloadnormal.png", "windows_downloadhover.png",
           "windows_downloaddown.png");
    images(AddButton(1066, {188, 51, 238, 67}), "OperationsGuide.png", "OperationsGuide_hover.png",
           "OperationsGuide_down.png");
    AddStatic({79, 72, 240, 80}, "将岚帆台安装下载到您的电脑，然后直接安装");
    AddPicture(1070, {253, 28, 295, 71}, ImageFile("twoviewcode.png"));
    images(AddButton(1062, {310, 26, 373, 78}), "code.png", "code.png", "code.png");
    AddStatic({380, 28, 473, 75}, "用微信“扫一扫”或专业二维码应用扫描，即可下载。");
    AddPicture(1071, {24, 140, 74, 185}, ImageFile("iphone.png"));
    images(AddButton(1063, {75, 143, 185, 183}), "app_downloadnormal.png", "app_downloadhover.png",
           "app_downloaddown.png");
    AddStatic({77, 188, 139, 196}, "越狱iPhone可点击");
    StyleLink(AddButton(1067, {139, 186, 176, 198}, "这里下载"), Rgb(66, 66, 255), Rgb(0, 0, 255));
    AddStatic({178, 188, 203, 196}, "安装包");
    AddPicture(1072, {243, 148, 295, 192}, ImageFile("android.PNG"));
    images(AddButton(1064, {307, 141, 417, 181}), "android_downloadnormal.png", "android_download_hover.png",
           "android_download_down.png");
    images(AddButton(1068, {421, 164, 474, 180}), "OperationsGuide.png", "OperationsGuide_hover.png",
           "OperationsGuide_down.png");
    AddStatic({305, 184, 457, 216}, "将岚帆台安装包下载到您的电脑，然后通过数据线安装到您的手机");
    return true;
}

void CIndexdownloadp1::OnPaint() {
    PaintDc dc(this);
    const Rect r = GetClientRect();
    dc.FillSolidRect(r, Rgb(255, 255, 255));
    Pen pen(PS_SOLID, 1, Rgb(213, 213, 213));
    Pen old = dc.SelectObject(pen);
    for (int y : {200, 360}) {
        dc.MoveTo(10, y);
        dc.LineTo(r.Width() - 10, y);
    }
    dc.SelectObject(old);
}

bool CIndexdownloadp1::OnCommand(unsigned id, unsigned code, Hwnd control) {
    const std::string address = AddressOf(int(id));
    if (address.empty()) return CStartPage::OnCommand(id, code, control);  // 1062, the QR picture, does nothing
    OpenWebAddress(address);
    return true;
}

std::string CIndexdownloadp2::AddressOf(int id) {
    std::string site = DownloadSite();
    for (int v : kRowViews)
        if (v == id) return site.empty() ? site : site + "/html/tech01.html";
    for (int g : kRowGuides)
        if (g == id) return site.empty() ? site : site + "/download/XDL.pdf";
    return Lookup(kDriverEntries, std::size(kDriverEntries), id);
}

bool CIndexdownloadp2::OnInitDialog() {
    const ColorRef blue = Rgb(66, 66, 255), bright = Rgb(0, 0, 255), grey = Rgb(99, 99, 101);
    auto link = [&](int id, Rect du, const char* caption) { StyleLink(AddButton(id, du, caption), blue, bright); };
    auto bold = [&](int id, Rect du, const char* text) {
        CUILabel& l = AddLabel(id, du, text);
        l.SetBold(true);
        l.SetTextColor(grey);
    };
    bold(1051, {9, 5, 112, 15}, "客户端运行库补丁：");
    link(1100, {116, 1, 212, 13}, "VC2005运行库(x86)");
    link(1101, {217, 1, 320, 13}, "VC2008运行库(XP)");
    bold(1052, {9, 16, 200, 26}, "岚帆台终端驱动安装步骤：");
    AddStatic({9, 29, 154, 37}, "第一步：下载和安装支付安全交易控件：");
    link(1397, {156, 25, 194, 37}, "立即下载");
    link(1398, {197, 25, 247, 37}, "安装指南下载");
    link(1399, {250, 25, 270, 37}, "查看");
    AddStatic({9, 44, 200, 52}, "第二步：下载和安装相应机型的USB线驱动：");
    struct Row {
        const char* terminal;
        const char* system;
        int driver;
        const char* caption;
        int top;
    };
    const Row rows[] = {
        {"实达 WP-50", "VISTA/XP/2000/98", 1174, "USB线驱动下载", 83},
        {"实达 WP-50-2", "VISTA/XP/2000/98", 34817, "USB线驱动下载", 108},
        {"实达 WP-50-2", "WIN7-32位", 1012, "USB线驱动下载", 130},
        {"实达 WP-50-2", "WIN7-64位", 1352, "USB线驱动下载", 154},
        {"敏讯IFT-2068", "XP/2000/98", 1356, "USB线驱动下载", 181},
        {"新大陆NL-8080Y  新大陆NL-8510", "XP/2000/98", 1396, "9针口转USB线驱动", 206},
        {"新大陆NL-8080Y  新大陆NL-8510", "WIN7", 1118, "9针口转USB线驱动", 237},
    };
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row& r = rows[i];
        AddStatic({20, r.top, 120, r.top + 8}, r.terminal);
        AddStatic({125, r.top, 205, r.top + 8}, r.system);
        link(r.driver, {210, r.top - 2, 290, r.top + 10}, r.caption);
        link(kRowViews[i], {395, r.top - 2, 418, r.top + 10}, "查看");
        link(kRowGuides[i], {423, r.top - 2, 480, r.top + 10}, "安装指南下载");
    }
    AddStatic({300, 5, 480, 13}, ">>相关表格下载(点击下载)：");
    auto form = [&](int id, Rect du, const char* caption) { StyleLink(AddButton(id, du, caption), grey, grey, false); };
    form(1013, {300, 260, 440, 272}, "1.岚帆台特约商户资料调整申请表");
    AddStatic({441, 262, 446, 270}, "【");
    link(1380, {446, 260, 466, 272}, "范例");
    AddStatic({466, 262, 471, 270}, "】");
    form(1014, {300, 276, 440, 288}, "2.岑越网电子商务服务终止申请单");
    link(1381, {446, 276, 466, 288}, "范例");
    form(1015, {300, 292, 520, 304}, "3.岑越网电子商务服务终止申请单(内部流转表)");
    form(1016, {300, 308, 440, 320}, "4.商户终端复通申请表");
    return true;
}

bool CIndexdownloadp2::OnCommand(unsigned id, unsigned code, Hwnd control) {
    const std::string address = AddressOf(int(id));
    if (address.empty()) return CStartPage::OnCommand(id, code, control);
    OpenUrlInDefaultBrowser("", address, 2);
    return true;
}

// ---- the about tab ----

std::string CIndexinfodlg::ContactMail() { return Setting("ContactMail", "service@lanfantai.com"); }

bool CIndexinfodlg::OnInitDialog() {
    const ColorRef title = Rgb(6, 100, 155);
    AddPicture(10009, {9, 6, 39, 36}, ImageFile("userinfo1.png"));
    AddLabel(10010, {30, 6, 77, 19}, "资料表单").SetTextStyle(15, true, "宋体", title);
    AddLabel(10020, {202, 41, 351, 54}, "岚帆台业务商户资料调整申请表").SetTextStyle(15, true, "宋体", Rgb(99, 99, 101));
    AddButton(kFormButton, {217, 61, 337, 93})
        .SetImages(ImageFile("flbtndownload.png"), ImageFile("flbtndownload.png"), ImageFile("flbtndownload.png"), "", false, false);
    AddPicture(10011, {9, 131, 39, 161}, ImageFile("userinfo2.png"));
    AddLabel(10012, {30, 131, 92, 146}, "联系我们").SetTextStyle(15, true, "宋体", title);
    AddLabel(10013, {25, 166, 156, 177}, "Airlines/服务热线").SetTextStyle(14, true, "宋体", Rgb(89, 94, 100));
    AddLabel(10014, {25, 178, 179, 197}, ServicePhone()).SetTextStyle(28, true, "黑体", Rgb(3, 94, 170));
    AddStatic({25, 200, 198, 208}, Setting("ContactTelFax", "电话：400-000-0000  传真：400-000-0001"));
    AddStatic({25, 212, 58, 220}, "E-mail：");
    const ColorRef linkColour = Rgb(0, 162, 189);
    StyleLink(AddButton(kMailLink, {59, 209, 158, 221}, ContactMail()), linkColour, linkColour);
    AddStatic({25, 226, 58, 234}, "岚帆台：");
    StyleLink(AddButton(kProductLink, {59, 224, 148, 236}, Setting("ProductSiteName", "www.lanfantai.com")), linkColour,
              linkColour);
    AddStatic({25, 240, 58, 248}, "岑越网：");
    StyleLink(AddButton(kMakerLink, {59, 239, 128, 251}, Setting("MakerSiteName", "www.cenyue.com")), linkColour,
              linkColour);
    AddStatic({25, 256, 286, 264}, Setting("OfficeAddress", "总部地址：深圳市南山区科技园"));
    AddPicture(10018, {317, 156, 434, 276}, ImageFile("kingbg.png"));
    return true;
}

void CIndexinfodlg::OnPaint() {
    PaintDc dc(this);
    const Rect r = GetClientRect();
    dc.FillSolidRect(r, Rgb(255, 255, 255));
    dc.FillSolidRect({15, 41, r.Width() - 15, 170}, Rgb(222, 236, 250));
    dc.FillSolidRect({15, 230, r.Width() - 15, r.Height() - 10}, Rgb(222, 236, 250));
    Pen pen(PS_SOLID, 1, Rgb(188, 193, 199));
    Pen old = dc.SelectObject(pen);
    dc.MoveTo(0, 185);
    dc.LineTo(r.Width(), 185);
    dc.SelectObject(old);
}

bool CIndexinfodlg::OnCommand(unsigned id, unsigned code, Hwnd control) {
    switch (id) {
        case kMailLink:
            OpenMailAddress(ContactMail());
            return true;
        case kProductLink:
            OpenUrlInDefaultBrowser("", Setting("ProviderSite", ""), 2);
            return true;
        case kMakerLink:
            OpenUrlInDefaultBrowser("", Setting("MakerSite", ""), 2);
            return true;
        case kFormButton:
            if (!DownloadSite().empty())
                OpenUrlInDefaultBrowser("", DownloadSite() + "/download/shanghuziliaotiaozhengshenqingbiao.doc", 2);
            return true;
        default:
            return CStartPage::OnCommand(id, code, control);
    }
}

// ---- the help tab ----

bool CIndexhelpdlg::OnInitDialog() {
    if (!m_bDeferBrowser) CreateBrowser();
    return true;
}

void CIndexhelpdlg::CreateBrowser() {
    if (m_bBound || !IsWindow()) return;
    const Rect r = GetClientRect();
    m_browser.Create("", WS_CHILD | WS_VISIBLE, {-2, -2, r.Width() - 2, r.Height() - 2}, this, kIdBrowser);
    m_browser.Navigate(AppDir() + "help.html");
    m_bBound = true;
}

void CIndexhelpdlg::OnSize(unsigned type, int cx, int cy) {
    Default();
    if (m_bBound) m_browser.MoveWindow(-2, -2, cx, cy);
}

// ---- the guide ----

CGuideDlg::CGuideDlg(Window* parent) : Dialog(parent) {
    SetTemplate("", WS_POPUP, Size{876, 594});  // 584 x 366 dialog units
}

bool CGuideDlg::ShouldShow(const std::string& preGenerate, const std::string& preUsed) {
    auto trim = [](const std::string& s) {
        const auto b = s.find_first_not_of(" \t\r\n");
        return b == std::string::npos ? std::string() : s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
    };
    return trim(preGenerate) == "1" && trim(preUsed) == "0";
}

bool CGuideDlg::OnInitDialog() {
    const HCursor hand = LoadCursorResource(kCursorHand);
    m_close.Create("", WS_CHILD | WS_VISIBLE, MapDialogRect({551, 7, 577, 25}), this, kClose);
    m_link.Create("", WS_CHILD | WS_VISIBLE, MapDialogRect({238, 307, 340, 341}), this, kLink);
    for (CUIButton* b : {&m_close, &m_link}) {
        b->SetCaption("", 0);
        b->SetCursors(hand, hand);
    }
    CenterOnScreen();
    return true;
}

void CGuideDlg::OnPaint() {
    PaintDc dc(this);
    platform::ui::Image guide;
    if (guide.Load(ImageFile("guide.png"))) dc.DrawImage(guide, 0, 0);
}

bool CGuideDlg::OnCommand(unsigned id, unsigned code, Hwnd control) {
    if (id == kClose) {
        EndDialog(IDOK);
        return true;
    }
    if (id == kLink) {
        OpenUrlInDefaultBrowser("", g_pubdata ? g_pubdata->m_strGuideUrl : std::string(), 2);
        return true;
    }
    return Dialog::OnCommand(id, code, control);
}
