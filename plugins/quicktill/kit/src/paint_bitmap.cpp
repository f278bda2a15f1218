#include "quicktill_kit/paint_bitmap.h"

#include <optional>

#include "platform/ui/dc.h"
#include "platform/ui/image.h"
#include "platform/ui/resources.h"

bool PaintBitmapPlugin(platform::ui::Dc& dc, int bitmapId, int y) {
    using namespace platform::ui;
    const auto file = ResourcePath(ResourceKind::Bitmap, bitmapId);
    Image picture;
    if (!file || !picture.Load(*file)) return false;
    dc.DrawImage(picture, 1, y);
    return true;
}
