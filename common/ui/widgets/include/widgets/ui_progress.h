#pragma once

#include <string>

#include "platform/ui/controls.h"
#include "platform/ui/types.h"

// A progress bar painted as a colour gradient up to its position, the rest in
// a background colour, optionally with the percentage as text.
class CUIProgress : public platform::ui::ProgressBar {
public:
    CUIProgress();

    void SetPos(int position);
    void SetRange(int lower, int upper);
    void SetShowPercent(bool show) { showPercent_ = show; Invalidate(true); }

    int GetPosition() const { return position_; }
    int GetLower() const { return lower_; }
    int GetUpper() const { return upper_; }
    // The percentage text as painted ("33%"); empty when nothing would be painted.
    std::string PercentText() const;
    // The right edge of the filled part for a width (0 when nothing is filled).
    int FilledWidth(int clientWidth) const;

protected:
    bool OnEraseBkgnd(platform::ui::Dc&) override { return true; }
    void OnPaint() override;

private:
    std::string caption_;
    int lower_ = 0;
    int upper_ = 100;
    int step_ = 10;
    int position_ = 0;
    platform::ui::ColorRef startColor_ = platform::ui::Rgb(255, 0, 0);
    platform::ui::ColorRef endColor_ = platform::ui::Rgb(0, 0, 255);
    platform::ui::ColorRef background_;
    platform::ui::ColorRef textColor_ = platform::ui::Rgb(255, 255, 255);
    bool showPercent_ = false;
};
