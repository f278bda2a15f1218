#include "countertill/shortcut_dlg.h"

#include "countertill/hot_keys.h"

void RunShortcutStartup(platform::ui::Window*) { WriteDefaultHotKeys(); }
