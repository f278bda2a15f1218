#pragma once

#include "bind/terminal_binding.h"

// What a binding runs after its 8000 that the sign-in owns: the T+0 query, the
// card phone, the saved credentials for the automatic login, the terminal-
// management check and the program's end. The login page and the main window's
// re-bind command pass them to the binding dialog.
bind::BindServices SignInFollowUps();
