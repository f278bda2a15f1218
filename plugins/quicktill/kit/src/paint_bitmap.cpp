#include "quicktill_kit/paint_bitmap.h"

#include "widgets/plugin_helpers.h"

bool PaintBitmapPlugin(platform::ui::Dc& dc, int bitmapId, int y) {
    return DrawBitmapAt(dc, bitmapId, 1, y);
}
