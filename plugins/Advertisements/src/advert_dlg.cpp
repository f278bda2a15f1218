#include "advert_dlg.h"

#include "base/background_requests.h"
#include "base/daily_log.h"
#include "base/host_context.h"
#include "base/lookup_lists.h"
#include "base/public_data.h"
#include "base/request_head.h"
#include "clientdb/client_db.h"
#include "commonui/html_template.h"
#include "commonui/image_cache.h"
#include "homepanel/login_pages.h"
#include "platform/ui/dc.h"
#include "platform/ui/window.h"

namespace ui = platform::ui;

namespace {
constexpr int kHandCursor = 9003;
constexpr const char* kPageFailure = "主界面修改html失败";

std::string AppDir() {
    return g_pubdata ? g_pubdata->m_strAppDir : std::string();
}
}  // namespace

CAdvertiseDlg::CAdvertiseDlg(ui::Window* parent, bool large) : Dialog(parent), m_bLarge(large) {
    SetTemplate("", ui::WS_CHILD, {309 * 3 / 2, 177 * 3 / 2});
    m_rotation = std::make_unique<AdvertRotation>(large, std::vector<AdvertEntry>{});
}

bool CAdvertiseDlg::OnInitDialog() {
    {
        CClientDb store;
        if (store.Open(AppDir() + "client.db")) store.GetUrlInfo();
        store.Close();
    }
    std::string flat;
    ReadAdvertList(AppDir() + "advertiseList.xml", flat);
    m_rotation = std::make_unique<AdvertRotation>(m_bLarge, SplitAdvertList(flat));
    if (auto t = m_rotation->First()) SetTimer(static_cast<std::uintptr_t>(t->id), static_cast<unsigned>(t->period));
    return true;
}

void CAdvertiseDlg::OnTimer(std::uintptr_t id) {
    std::optional<RotationTimer> next;
    if (m_rotation->OnTimer(static_cast<int>(id), next)) {
        KillTimer(id);
        if (next) SetTimer(static_cast<std::uintptr_t>(next->id), static_cast<unsigned>(next->period));
    }
    Invalidate();
}

bool CAdvertiseDlg::OnEraseBkgnd(ui::Dc& /*dc*/) {
    return true;  // the picture covers the window: no flicker
}

void CAdvertiseDlg::OnPaint() {
    ui::PaintDc dc(this);
    if (m_rotation->Image().empty()) return;
    const ui::Image picture = imagecache::Get(AppDir() + "image/" + m_rotation->Image(), true);
    if (!picture.IsNull()) dc.DrawImage(picture, GetClientRect());
}

void CAdvertiseDlg::OnMouseMove(unsigned /*flags*/, ui::Point /*pt*/) {
    if (const ui::HCursor hand = ui::LoadCursorResource(kHandCursor)) ui::SetCursor(hand);
}

void CAdvertiseDlg::OnLButtonDown(unsigned /*flags*/, ui::Point /*pt*/) {
    StartWorkerThread("首页-底部广告");
    const std::string target = m_rotation->Target();
    if (IsPortalTarget(target)) return OpenPortal();
    // Only web addresses reach the opener; anything else is logged.
    OpenUrlInDefaultBrowser("", target, 2);
}

void CAdvertiseDlg::OpenPortal() {
    static const HostContext empty;
    const HostContext& c = g_pubdata ? *g_pubdata : empty;
    const bool hasCard = !c.m_strCardPhone.empty();
    std::string third;
    if (!hasCard) LookupCodeText(kPortalAddressKey, third);
    CHtmlTemplate page("loginftk.html");
    if (page.ReplaceHtmlValue(c.m_strUserId) == 1) return WriteLog(kPageFailure, "读取文件失败或者没有打开文件");
    if (page.ReplaceHtmlValue(c.m_strPassword) == 2) return WriteLog(kPageFailure, "没有找到关键字");
    if (page.ReplaceHtmlValue(third) == 3) return WriteLog(kPageFailure, hasCard ? "没有找到关键字" : "文件有误");
    if (!ShowLoginPage(page.PageText())) WriteLog(kPageFailure, "页面写入失败");
}
