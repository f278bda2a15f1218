/*
 * Shows a panel with a title, two buttons and a clickable picture, and turns clicks into a message
 * to the host or a page in the browser. OnInitDialog builds the controls once and fixes the image
 * folder that OnPaint reads from later. Button clicks arrive in OnCommand and the picture's click
 * in WindowProc. Page addresses are looked up in config.xml at each click through the global host
 * context, which therefore has to be set before the panel is created and stay valid while it is in
 * use.
 */
#include "noticeboard_dlg.h"

#include "base/background_requests.h"
#include "base/daily_log.h"
#include "base/host_context.h"
#include "base/plugin_abi.h"
#include "base/public_data.h"
#include "base/request_head.h"
#include "commonui/image_cache.h"
#include "commonui/ui_messages.h"
#include "platform/ui/dc.h"
#include "platform/ui/messages.h"
#include "platform/ui/window.h"
#include "widgets/plugin_helpers.h"

namespace ui = platform::ui;

namespace {
constexpr int kButtonCursor = 10000, kPictureCursor = 10001;
// The two web addresses are settings of the installation (config.xml Info).
constexpr const char* kBusinessCircleSetting = "BusinessCircleLogin";  // the provider's cLogin.do
constexpr const char* kShopPageSetting = "ShopPageUrl";

// Gives an empty string when there is no host context or the key cannot be read, so callers have
// one case to test. The size passed is one less than the buffer, which leaves the zeroed last byte
// as terminator.
std::string InfoValue(const char* key) {
    if (!g_pubdata) return {};
    char value[512] = {};
    if (!ReadKey(g_pubdata->m_strAppDir + "config.xml", "Info", key, value, sizeof value - 1)) return {};
    return value;
}

void OpenSetting(const char* key) {
    const std::string address = InfoValue(key);
    // Without an address the click ends in a log line naming the missing key, and no browser is
    // started.
    if (address.empty()) return WriteLog("推荐功能", (std::string("没有设置地址 ") + key).c_str());
    OpenUrlInDefaultBrowser("", address, 2);
}
}  // namespace

CNoticeBoardRightDlg::CNoticeBoardRightDlg(ui::Window* parent) : Dialog(parent) {
    SetTemplate("", ui::WS_CHILD, {303, 409});
}

bool CNoticeBoardRightDlg::OnInitDialog() {
    m_strImageDir = (g_pubdata ? g_pubdata->m_strAppDir : std::string()) + "image/";
    m_title.Create("推荐功能", ui::WS_CHILD | ui::WS_VISIBLE, MapDialogRect({14, 2, 14 + 45, 2 + 14}), this, kTitle);
    m_title.SetTextColor(ui::Rgb(3, 101, 200));
    m_title.SetBold(true);
    const ui::HCursor hand = ui::LoadCursorResource(kButtonCursor);
    struct {
        // A reference, so the loop creates the dialog's own members and the table holds no copies.
        CUIButton& button;
        int id;
        int top;
        const char* normal;
        const char* hover;
    } buttons[] = {{m_quickTill, kQuickTill, 15, "fastbtn.png", "fastbtnmove.png"},
                   {m_businessCircle, kBusinessCircle, 55, "vipbtn.png", "vipbtnmove.png"}};
    for (auto& b : buttons) {
        b.button.Create("", ui::WS_CHILD | ui::WS_VISIBLE, MapDialogRect({2, b.top, 2 + 137, b.top + 34}), this, b.id);
        if (hand) b.button.SetCursors(hand, hand);
        const std::string normal = m_strImageDir + b.normal;
        b.button.SetImages(normal, m_strImageDir + b.hover, normal, normal, false, false);
    }
    m_shopPicture.Create("静态", ui::WS_CHILD | ui::WS_VISIBLE, MapDialogRect({3, 109, 3 + 138, 109 + 149}), this,
                         kShopPicture);
    m_shopPicture.SetCursorId(kPictureCursor);
    m_shopPicture.m_strFunctionCode = std::to_string(kShopPicture);
    // Placed from the parent's client size; the panel clips what lies outside.
    if (ui::Window* parent = GetParent()) {
        // Measured once, at creation. A parent of 400 by 600 gives x 15, y 170, width 360 and
        // height 585; the last two arguments are sizes, not a right and bottom edge.
        const ui::Rect pc = parent->GetClientRect();
        m_shopPicture.MoveWindow(15, pc.Height() - 430, pc.Width() - 40, pc.Height() - 15, true);
    }
    return true;
}

void CNoticeBoardRightDlg::OnPaint() {
    ui::PaintDc dc(this);
    const ui::Rect r = GetClientRect();
    // White goes down first, so the panel is still fully painted when the background image cannot
    // be loaded.
    dc.FillSolidRect(r, ui::Rgb(255, 255, 255));
    const ui::Image bg = imagecache::Get(m_strImageDir + "noticeboardrightbg.png", false);
    if (!bg.IsNull()) dc.DrawImage(bg, r);
    // The title's rectangle comes in screen coordinates and has to be converted before the band
    // can be placed relative to it, 15 to the left and 5 down.
    ui::Rect title = m_title.GetWindowRect();
    ScreenToClient(title);
    const ui::Image band = imagecache::Get(m_strImageDir + "title_blue_bg.png", true);
    if (!band.IsNull()) dc.DrawImage(band, title.left - 15, title.top + 5);
    m_shopPicture.SetImage(m_strImageDir + "pubrightad.png", true, true);
}

// Handled buttons return true; other ids go on to Dialog. m_hHostWnd is filled in by
// ShowNoticeBoardForm only after the window exists, hence the test before posting.
bool CNoticeBoardRightDlg::OnCommand(unsigned id, unsigned code, ui::Hwnd control) {
    if (id == kQuickTill) {
        StartWorkerThread("推荐功能-快速收银");
        // Posted: the host opens the cashier after this click has returned.
        if (m_hHostWnd) ui::PostMessage(m_hHostWnd, WM_HOST_OPENMODULE, 1, 0);
        return true;
    }
    if (id == kBusinessCircle) {
        StartWorkerThread("推荐功能-商圈管理");
        OpenSetting(kBusinessCircleSetting);
        return true;
    }
    return Dialog::OnCommand(id, code, control);
}

ui::LResult CNoticeBoardRightDlg::WindowProc(const ui::Message& msg) {
    // The picture reports its click by a message of its own instead of a command, so OnCommand
    // would not see it.
    if (msg.id == WM_HOST_PICTURECLICK) {
        OpenSetting(kShopPageSetting);
        return 0;
    }
    return Dialog::WindowProc(msg);
}
