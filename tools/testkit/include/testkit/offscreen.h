#pragma once

namespace testkit {

// The screens programs render windows into picture files, so they pick Qt's
// offscreen platform themselves: the same pictures with a display or without
// one. A QT_QPA_PLATFORM already set still wins. Call before the window layer starts.
void RenderOffscreen();

}  // namespace testkit
