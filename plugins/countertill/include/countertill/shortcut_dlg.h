#pragma once

#include "platform/ui/window.h"

// What the settings dialog's hidden start-up does for `owner` (the counter
// cashier window): the missing keys written with their defaults and the
// first-use mark set. The window runs it at its start and whenever one of its
// dialogs closes.
void RunShortcutStartup(platform::ui::Window* owner);
