#include "updater.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "mem_dc.h"
#include "platform/ui/gdi.h"

using namespace platform::ui;

CUpdater::CUpdater() : background_(GetSysColor(COLOR_BTNFACE)) {}

void CUpdater::SetRange(int lower, int upper) {
    lower_ = lower;
    upper_ = upper;
    position_ = lower;
    if (IsWindow()) {
        SetRange32(lower, upper);
        Invalidate(false);
    }
}

void CUpdater::SetPos(int position) {
    position_ = position;
    if (IsWindow()) {
        ProgressBar::SetPos(position);
        Invalidate(false);
    }
}

void CUpdater::SetStep(int step) { step_ = step; }

void CUpdater::StepIt() { SetPos(position_ + step_); }

std::string CUpdater::PercentText() const {
    if (!showsBar() || !showPercent_ || upper_ == lower_) return {};
    char text[32];
    std::snprintf(text, sizeof text, "%3.0f %%",
                  static_cast<double>(position_ - lower_) * 100.0 / static_cast<double>(upper_ - lower_));
    return text;
}

void CUpdater::drawGradient(Dc& dc, const Rect& rc, double length, bool vertical) {
    const int dr = int(GetRValue(endColor_)) - int(GetRValue(startColor_));
    const int dg = int(GetGValue(endColor_)) - int(GetGValue(startColor_));
    const int db = int(GetBValue(endColor_)) - int(GetBValue(startColor_));
    const int bands = std::max({std::abs(dr), std::abs(dg), std::abs(db)});
    const int along = vertical ? rc.Height() : rc.Width();
    auto span = [&](int from, int to) {
        return vertical ? Rect{0, from, rc.Width() + 1, to} : Rect{from, 0, to, rc.Height() + 1};
    };
    if (bands == 0) {  // one colour: no bands to step through
        const int edge = static_cast<int>(length);
        dc.FillSolidRect(span(0, edge), startColor_);
        dc.FillSolidRect(span(edge, along), background_);
        return;
    }
    const double bandSize = static_cast<double>(along) / bands;
    for (int i = 0; i < bands; ++i) {
        const int from = static_cast<int>(i * bandSize);
        const int to = static_cast<int>((i + 1) * bandSize);
        const auto channel = [&](unsigned start, int diff) {
            return static_cast<unsigned>(static_cast<int>(start + i * (static_cast<double>(diff) / bands)) & 0xFF);
        };
        dc.FillSolidRect(span(from, to), Rgb(channel(GetRValue(startColor_), dr), channel(GetGValue(startColor_), dg),
                                             channel(GetBValue(startColor_), db)));
        if (length < (i + 1) * bandSize) {
            dc.FillSolidRect(span(to, along), background_);
            return;
        }
    }
}

void CUpdater::Draw(Dc& dc, const Rect& rc) {
    if (!showsBar() || upper_ == 0) {
        dc.FillSolidRect(rc, background_);
        return;
    }
    const bool vertical = IsWindow() && (GetStyle() & PBS_VERTICAL) != 0;
    const double length = static_cast<double>(position_) / upper_ * (vertical ? rc.Height() : rc.Width());
    {
        CMemDC1 memory(dc, rc);
        drawGradient(memory.dc(), rc, length, vertical);
    }
    const std::string text = PercentText();
    if (text.empty()) return;
    dc.SetTextColor(textColor_);
    dc.SetBkMode(TRANSPARENT);
    dc.DrawText(text, rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void CUpdater::OnPaint() {
    PaintDc dc(this);
    Draw(dc, GetClientRect());
}
