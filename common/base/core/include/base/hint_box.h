#pragma once

#include <functional>
#include <string>

// A modal message box with an OK button, shown by the host's user interface; code
// without windows asks for one through here. Kinds: 0 information, 1 warning, 2 error.
enum class HintKind { Information = 0, Warning = 1, Error = 2 };

void ShowHintBox(const std::string& text, HintKind kind);

// The host installs its message box; without one the text goes to the debugger output.
// Requests running on worker threads call it too: the handler brings the box to the
// user-interface thread and returns once the user has closed it.
void SetHintBoxHandler(std::function<void(const std::string& text, HintKind kind)> handler);
