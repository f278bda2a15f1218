#pragma once

#include <functional>
#include <string>

namespace platform::ui {
class Window;
}

// Runs `job` on a worker while the modal wait dialog with the picture
// `gifPath` shows over `parent` (input blocked, the window repainting);
// returns once the job is done and the dialog gone.
void RunBehindWaitDialog(platform::ui::Window* parent, const std::string& gifPath, const std::function<void()>& job);
