#include "panel_dlgs.h"

#include <cstdlib>

#include <algorithm>

#include "base/host_context.h"
#include "clientdb/client_db.h"
#include "commonui/image_cache.h"
#include "homepanel/list_readers.h"
#include "homepanel/group_layout.h"
#include "homepanel/nav_actions.h"
#include "homepanel_state.h"
#include "platform/ui/dc.h"
#include "platform/ui/wheel.h"
#include "platform/ui/window.h"

namespace ui = platform::ui;

namespace {
constexpr ui::Size kPanelSize{621, 409};
constexpr int kHandCursor = 6031;

constexpr int kWheelStep = 45;  // pixels per notch

std::string AppDir() {
    const HostContext* ctx = HomePanel().ctx;
    return ctx ? ctx->m_strAppDir : std::string();
}
std::string ImageDir() {
    return AppDir() + "image/";
}
}  // namespace

HomePanelState& HomePanel() {
    static HomePanelState state;
    return state;
}

CPanelPage::CPanelPage(ui::Window* parent) : Dialog(parent) {
    SetTemplate("", ui::WS_CHILD, kPanelSize);
}

bool CPanelPage::CreateAt(int x, int y, int cx, int cy) {
    m_bCreating = true;
    const bool made = CreateModeless();
    if (made) ShowWindow(ui::SW_HIDE);  // the host shows one panel at a time
    m_bCreating = false;
    if (!made) return false;
    MoveWindow(x, y, cx, cy, true);
    return true;
}

bool CPanelPage::OnCommand(unsigned id, unsigned code, ui::Hwnd control) {
    if (id == ui::IDOK || id == ui::IDCANCEL) return true;
    return Dialog::OnCommand(id, code, control);
}

CNoticeBoardMidDlg::CNoticeBoardMidDlg(ui::Window* parent) : CPanelPage(parent) {
    SetTemplateFont("宋体", 10);
}

bool CNoticeBoardMidDlg::OnInitDialog() {
    CPanelPage::OnInitDialog();
    const ui::Rect tip = MapDialogRect({57, 90, 57 + 199, 90 + 53});
    if (m_tipBox.Create("静态", ui::WS_CHILD, tip, this, kTipBoxId)) {
        m_tipBox.ShowWindow(ui::SW_HIDE);  // the buttons show it while hovered
        m_tipBox.SetImage(ImageDir() + "border.png", false, true);
    }
    LoadTips();
    LoadUrlTable();
    ui::EnableMouseWheel(this);
    return true;
}

void CNoticeBoardMidDlg::LoadTips() {
    std::string text;
    ReadTipList(AppDir() + "tooltip.xml", text);
    for (const TipEntry& t : SplitTipList(text)) m_tipBox.AddTipText(t.id, t.text);
}

void CNoticeBoardMidDlg::LoadUrlTable() {
    CClientDb store;
    if (store.Open(AppDir() + "client.db")) store.GetUrlInfo();
    store.Close();
}

void CNoticeBoardMidDlg::OnPaint() {
    ui::PaintDc dc(this);
    const ui::Rect r = GetClientRect();
    dc.FillSolidRect(r, ui::Rgb(255, 255, 255));
    const ui::Image bg = imagecache::Get(ImageDir() + "noticeboardmid_bg.png", false);
    if (!bg.IsNull()) dc.DrawImage(bg, r);
}

void CNoticeBoardMidDlg::OnShowWindow(bool show, unsigned status) {
    CPanelPage::OnShowWindow(show, status);
    if (!show || m_bCreating) return;
    if (const HostContext* ctx = HomePanel().ctx) m_strPrefix = ::SignOnPrefix(*ctx);
    if (HomePanel().params.rebuild || !m_bShown) {
        for (std::size_t i = 0; i < kPanelGroups.size(); ++i) {
            const auto& list = HomePanel().params.Buttons(kPanelGroups[i].kind);
            BuildGroupButtons(kPanelGroups[i].code, list, m_groups[i]);
        }
    }
    m_bShown = true;
}

void CNoticeBoardMidDlg::BuildGroupButtons(int code, const std::vector<PanelButton>& list, Group& group) {
    group.buttons.clear();  // their windows go with them
    group.built = list.size();
    const std::string dir = ImageDir();
    const ui::HCursor hand = ui::LoadCursorResource(kHandCursor);
    for (std::size_t i = 0; i < list.size(); ++i) {
        const PanelButton& entry = list[i];
        const ButtonCell c = CellOf(static_cast<int>(i));
        auto b = std::make_unique<CUIButton>();
        // New buttons are hidden: a group shows through SetShowPos only.
        if (!b->Create("", ui::WS_CHILD, {c.left, c.top, c.right, c.bottom}, this, std::atoi(entry.id.c_str())))
            continue;
        b->m_hNotifyWnd = GetSafeHwnd();
        b->m_strFunctionCode = entry.id;
        if (hand) b->SetCursors(hand, hand);
        const ButtonImages img = ButtonImagesFor(dir, code, entry.id);
        b->SetImages(img.normal, img.hover, img.pressed, img.disabled, false, entry.permitted == 0);
        b->SetHoverCompanion(kTipBoxId, true, 2);
        group.buttons.push_back(std::move(b));
    }
}

bool CNoticeBoardMidDlg::GroupVisible(const Group& group) {
    return !group.buttons.empty() && group.buttons.front()->IsWindowVisible();
}

void CNoticeBoardMidDlg::ShowGroupButtons(Group& group, bool show) {
    for (auto& b : group.buttons) b->ShowWindow(show ? ui::SW_SHOW : ui::SW_HIDE);
}

void CNoticeBoardMidDlg::ShowGroup(int group) {
    m_nGroup = group;
    std::size_t chosen = kPanelGroups.size();
    for (std::size_t i = 0; i < kPanelGroups.size(); ++i)
        if (kPanelGroups[i].code == group) chosen = i;
    if (chosen == kPanelGroups.size()) return;
    if (m_nScroll != 0) {
        m_nScroll = 0;
        for (auto& g : m_groups) PlaceGroup(g);
    }
    for (std::size_t i = 0; i < m_groups.size(); ++i)
        if (i != chosen && GroupVisible(m_groups[i])) ShowGroupButtons(m_groups[i], false);
    if (!GroupVisible(m_groups[chosen])) ShowGroupButtons(m_groups[chosen], true);
}

void CNoticeBoardMidDlg::TrackTip(const MSG& msg) {
    if (msg.message != ui::WM_MOUSEMOVE || !m_tipBox.IsWindow()) return;
    ui::Point pt{msg.ptX, msg.ptY};
    ScreenToClient(pt);
    m_tipBox.DrawTipAt(pt);
}

void CNoticeBoardMidDlg::PlaceGroup(Group& group) {
    for (std::size_t i = 0; i < group.buttons.size(); ++i) {
        const ButtonCell c = CellOf(static_cast<int>(i));
        group.buttons[i]->MoveWindow(c.left, c.top - m_nScroll, c.right - c.left, c.bottom - c.top, true);
    }
}

void CNoticeBoardMidDlg::ScrollGroup(int wheelDelta) {
    Group* shown = nullptr;
    for (auto& g : m_groups)
        if (GroupVisible(g)) shown = &g;
    if (!shown) return;
    const int most = std::max(0, RowsHeight(static_cast<int>(shown->buttons.size())) - GetClientRect().Height());
    const int next = std::clamp(m_nScroll - wheelDelta * kWheelStep / ui::WHEEL_DELTA, 0, most);
    if (next == m_nScroll) return;
    m_nScroll = next;
    PlaceGroup(*shown);
}

