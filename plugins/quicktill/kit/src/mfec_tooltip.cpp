#include "quicktill_kit/mfec_tooltip.h"

#include <algorithm>

#include "platform/ui/dc.h"

using namespace platform::ui;

namespace {
constexpr int kFontHeight = 14;
constexpr int kShrunkFontHeight = 12;
}  // namespace

bool CMFECToolTip::AddControlInfo(int controlId, const std::vector<std::string>& lines) {
    auto info = std::make_unique<ToolTipInfo>();
    info->controlId = controlId;
    info->lineCount = int(lines.size());
    info->lines = lines;
    m_infos.push_back(std::move(info));
    return true;
}

const ToolTipInfo* CMFECToolTip::FindControlInfo(int controlId) const {
    for (const auto& info : m_infos)
        if (info->controlId == controlId) return info.get();
    return nullptr;
}

void CMFECToolTip::TrackMouse(Point pt) {
    if (!m_pParent) return;
    // Over no control the parent itself is under the point, as the system answers.
    const Rect client = m_pParent->GetClientRect();
    Window* child = m_pParent->ChildWindowFromPoint(pt);
    if (!child && client.Contains(pt)) child = m_pParent;
    if (!child) return;
    const int id = child->GetDlgCtrlID();
    if (id == m_nCurrentId) return;
    EraseToolTip(m_nCurrentId);
    const ToolTipInfo* info = FindControlInfo(id);
    m_nCurrentId = info ? id : 0;
    if (info) DrawToolTip(*info);
}

void CMFECToolTip::CalcTipSize(const std::vector<std::string>& lines) {
    m_nLineCount = int(lines.size());
    m_nLongest = 0;
    for (const auto& l : lines) m_nLongest = std::max(m_nLongest, int(l.size()));  // bytes of the GBK text
    m_nHeight = m_nLineCount * (m_nFontHeight - 1) + 12;
    m_nWidth = 10 + int(7.5 * m_nLongest);
}

void CMFECToolTip::CalcTipRect(int controlId, Rect& rect) {
    Rect p = m_pParent->GetWindowRect();
    m_pParent->ScreenToClient(p);
    Rect c{};
    if (Window* control = m_pParent->GetDlgItem(controlId)) {
        c = control->GetWindowRect();
        m_pParent->ScreenToClient(c);
    }
    m_nFontHeight = kFontHeight;
    if (p.bottom < m_nHeight + c.bottom - (c.bottom - c.top) / 2) {
        if (p.bottom - p.top < m_nHeight) {
            m_nHeight = m_nLineCount * 11 + 12;
            m_nFontHeight = kShrunkFontHeight;
            m_nWidth = m_nLongest * 7 + 10;
        }
        rect.bottom = p.bottom - 1;
        rect.top = rect.bottom - m_nHeight;
    } else {
        rect.top = c.bottom;
        rect.bottom = rect.top + m_nHeight;
    }
    const int x = (c.left + c.right) / 2;
    if (p.right >= x + m_nWidth) {
        rect.left = x;
        rect.right = x + m_nWidth;
    } else if (p.left < x - m_nWidth) {
        rect.right = x;
        rect.left = x - m_nWidth;
    } else {
        rect.left = p.left + 1;
        rect.right = rect.left + m_nWidth;
    }
}

void CMFECToolTip::DrawToolTip(const ToolTipInfo& info) {
    if (!m_pParent || info.lines.empty()) return;
    // Sized at the normal height: a tip after a shrunk one keeps its lines inside the box.
    m_nFontHeight = kFontHeight;
    CalcTipSize(info.lines);
    Rect r{};
    CalcTipRect(info.controlId, r);
    ClientDc dc(m_pParent);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(info.textColor);
    LogFont lf;
    lf.lfHeight = m_nFontHeight;
    lf.lfWeight = 400;
    lf.SetFaceName("Courier New");
    dc.SelectObject(Font(lf));
    dc.FillRect(r, Brush(info.backColor));
    dc.DrawEdge(r, EDGE_ETCHED, BF_RECT);
    for (std::size_t i = 0; i < info.lines.size(); ++i)
        dc.TextOut(r.left + 8, r.top + 5 + int(i) * (m_nFontHeight - 1), info.lines[i]);
    m_drawn = r;
}

void CMFECToolTip::EraseToolTip(int /*controlId*/) {
    if (!m_pParent || m_nHeight == 0 || m_nWidth == 0) return;
    // The rectangle last drawn: a click on another control still wipes the tip.
    m_pParent->InvalidateRect(&m_drawn, true);
    m_pParent->UpdateWindow();
    m_nHeight = m_nWidth = 0;
    m_drawn = Rect{};
}
