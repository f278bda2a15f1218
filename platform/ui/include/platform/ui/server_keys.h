#pragma once

#include "platform/export.h"

namespace platform::ui::testing {

// A key with its modifiers (MOD_*, virtual-key code) pressed and released on
// the X server by another client, as a keyboard does it, whichever window has
// the input; returns once a registered hot key's press has reached this
// program (true), or after a short wait when none did (false). Without an X
// display (offscreen) the key goes to the hot keys as PressHotKey gives it.
PLATFORM_API bool PressKeyOnServer(unsigned modifiers, unsigned vk);

}  // namespace platform::ui::testing
