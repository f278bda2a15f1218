/*
 * Paints a gradient progress bar with an optional centred percentage. SetPos and SetRange keep
 * copies of the position and bounds as well as passing them to the base class, then ask for a
 * repaint without erasing. OnPaint works from those copies and composes the picture in a memory
 * surface before one blit. At a position of 0 or less neither bar nor text is drawn.
 */
#include "widgets/ui_progress.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/ui/dc.h"

namespace ui = platform::ui;

CUIProgress::CUIProgress() : background_(ui::GetSysColor(ui::COLOR_BTNFACE)) {}

void CUIProgress::SetPos(int position) {
    position_ = position;
    ProgressBar::SetPos(position);
    Invalidate(false);
}

void CUIProgress::SetRange(int lower, int upper) {
    lower_ = lower;
    upper_ = upper;
    position_ = lower;
    ProgressBar::SetRange32(std::int16_t(lower), std::int16_t(upper));
    Invalidate(false);
}

// A range of (0, 0) (an import of no rows) would divide by zero: an upper
// bound of 0 or less counts as a full bar.
static double Fraction(int position, int upper) {
    if (upper <= 0) return 1.0;
    return double(position) / double(upper);
}

// Position 50 of 200 in a width of 300 gives 0.25 * 300 = 75 pixels. A position above the upper
// bound gives more than the width, so OnPaint never meets its stop and fills the whole bar.
int CUIProgress::FilledWidth(int clientWidth) const {
    if (position_ <= 0) return 0;
    return int(Fraction(position_, upper_) * clientWidth);
}

std::string CUIProgress::PercentText() const {
    if (position_ <= 0) return {};
    char text[32];
    std::snprintf(text, sizeof text, "%.0f%%", Fraction(position_, upper_) * 100.0);
    return text;
}

void CUIProgress::OnPaint() {
    ui::PaintDc paint(this);
    if (position_ <= 0) return;
    const ui::Rect rc = GetClientRect();
    const int w = rc.Width();
    const int h = rc.Height();
    if (w <= 0 || h <= 0) return;
    ui::MemoryDc mem(w, h);
    // The memory surface starts from what the bar shows beneath.
    mem.FillSolidRect(rc, ui::GetSysColor(ui::COLOR_BTNFACE));
    const int x = FilledWidth(w);
    const int dR = int(ui::GetRValue(endColor_)) - int(ui::GetRValue(startColor_));
    const int dG = int(ui::GetGValue(endColor_)) - int(ui::GetGValue(startColor_));
    const int dB = int(ui::GetBValue(endColor_)) - int(ui::GetBValue(startColor_));
    // One band for each step of the channel that changes most, so neighbouring bands differ by at
    // most 1 per channel. From (0, 0, 0) to (100, 200, 50) n is 200, and band 100 is (50, 100,
    // 25).
    const int n = std::max({std::abs(dR), std::abs(dG), std::abs(dB)});
    if (n > 0) {
        const double band = double(w) / n;
        for (int i = 0; i < n; ++i) {
            const int left = int(i * band);
            const int right = int((i + 1) * band);
            mem.FillSolidRect({left, 0, right, h + 1},
                              ui::Rgb(unsigned(int(ui::GetRValue(startColor_)) + i * dR / n),
                                      unsigned(int(ui::GetGValue(startColor_)) + i * dG / n),
                                      unsigned(int(ui::GetBValue(startColor_)) + i * dB / n)));
            // The first band to end past x is kept whole and the background covers the rest: with
            // w = 400, n = 200 and x = 75, band 37 spans 74 to 76 and the fill ends at 76.
            if (right > x) {
                mem.FillSolidRect({right, 0, w, h + 1}, background_);
                break;
            }
        }
    }
    if (showPercent_) {
        mem.SetBkMode(ui::TRANSPARENT);
        mem.SetTextColor(textColor_);
        mem.DrawText(PercentText(), rc, ui::DT_CENTER | ui::DT_VCENTER | ui::DT_SINGLELINE);
    }
    paint.BitBlt(0, 0, w, h, mem, 0, 0, ui::SRCCOPY);
}
