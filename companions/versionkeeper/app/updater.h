#pragma once

#include <string>

#include "platform/ui/controls.h"
#include "platform/ui/dc.h"
#include "platform/ui/types.h"

// The download's progress bar: a red-to-blue gradient over the whole control,
// of which the part up to the position shows, with the percentage on top.
class CUpdater : public platform::ui::ProgressBar {
public:
    static constexpr std::uint32_t PBS_VERTICAL = 0x04;

    CUpdater();
    void SetRange(int lower, int upper);
    void SetPos(int position);
    void SetStep(int step);
    void StepIt();

    int GetPosition() const { return position_; }
    // The text drawn over the bar ("%3.0f %%"); empty when only the background shows.
    std::string PercentText() const;
    // Draws what a paint shows into `dc` over the client rectangle `rc`.
    void Draw(platform::ui::Dc& dc, const platform::ui::Rect& rc);

protected:
    bool OnEraseBkgnd(platform::ui::Dc&) override { return true; }
    void OnPaint() override;

private:
    bool showsBar() const { return position_ > lower_ && position_ <= upper_; }
    void drawGradient(platform::ui::Dc& dc, const platform::ui::Rect& rc, double length, bool vertical);

    int lower_ = 0;
    int upper_ = 100;
    int step_ = 10;
    int position_ = 0;
    platform::ui::ColorRef startColor_ = platform::ui::Rgb(255, 0, 0);
    platform::ui::ColorRef endColor_ = platform::ui::Rgb(0, 0, 255);
    platform::ui::ColorRef background_;
    platform::ui::ColorRef textColor_ = platform::ui::Rgb(255, 255, 255);
    bool showPercent_ = true;
};
