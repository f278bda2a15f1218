#pragma once

#include <string>

// Start with the desktop session: the Run value "Brisko" under
// HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Run holds the
// relauncher's path (<program directory>/Automatic), and the desktop's own
// autostart entry "Brisko.desktop" starts the same program. `programDir` ends
// with a separator; empty: the running program's directory.

// on: writes both when Automatic exists there; 0 when the value was written,
// 1 when nothing was (no relauncher, or the key cannot be written). off: what
// DeleteAutoStart gives.
int SetAutoStart(bool on, const std::string& programDir = {});
// 0 when the value was deleted; 1 when the key cannot be opened or the value
// cannot be deleted (also when it does not exist). The desktop entry goes too.
int DeleteAutoStart();
// The value's text, at most 259 characters; empty when the key or the value is missing.
std::string GetAutoStartCommand();
