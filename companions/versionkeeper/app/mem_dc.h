#pragma once

#include "platform/ui/dc.h"
#include "platform/ui/types.h"

// Paints into an off-screen picture of a rectangle and copies it to the target
// when it goes, so that a control's paint never flickers.
class CMemDC1 {
public:
    CMemDC1(platform::ui::Dc& target, const platform::ui::Rect& rect);
    ~CMemDC1();
    CMemDC1(const CMemDC1&) = delete;
    CMemDC1& operator=(const CMemDC1&) = delete;

    // Drawing coordinates are those of the target.
    platform::ui::Dc& dc() { return memory_; }

private:
    platform::ui::Dc& target_;
    platform::ui::Rect rect_;
    platform::ui::MemoryDc memory_;
};
