#pragma once

namespace platform::ui {
class Dc;
}

// Draws the module's bitmap resource `bitmapId` at x 1 and `y`, in its own
// size. False (nothing drawn) when the resource is unknown or does not load.
bool PaintBitmapPlugin(platform::ui::Dc& dc, int bitmapId, int y);
