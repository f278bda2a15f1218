#pragma once

#include "platform/ui/dc.h"

// A bitmap resource at its own size, or stretched into a rectangle; nothing
// for an id the resource table does not hold.
void PaintBitmap(platform::ui::Dc& dc, int bitmapId, int x, int y);
void PaintBitmapStretched(platform::ui::Dc& dc, int bitmapId, int x, int y, int width, int height);
// A band of `steps` rows from (left + 1, top + 1) to right - 1 whose colour
// grows by one in each channel per row, starting at (red, green, blue); it
// stops before a row would be white. The bottom argument is not used.
void PaintGradient(platform::ui::Dc& dc, int left, int top, int right, int bottom, int red, int green,
                   int blue, int steps);
