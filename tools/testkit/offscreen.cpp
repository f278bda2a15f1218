/*
 * Selects Qt's offscreen platform, but keeps a QT_QPA_PLATFORM already set.
 */
#include "testkit/offscreen.h"

#include <cstdlib>

namespace testkit {

void RenderOffscreen() {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
}

}  // namespace testkit
