#include "mem_dc.h"

#include <algorithm>

CMemDC1::CMemDC1(platform::ui::Dc& target, const platform::ui::Rect& rect)
    : target_(target), rect_(rect), memory_(std::max(1, rect.right), std::max(1, rect.bottom)) {}

CMemDC1::~CMemDC1() {
    target_.BitBlt(rect_.left, rect_.top, rect_.Width(), rect_.Height(), memory_, rect_.left, rect_.top);
}
