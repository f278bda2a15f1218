#pragma once

#include <functional>

namespace platform::ui {
class Window;
}

// Runs a slow exchange on a worker while the wait window plays over `owner`;
// returns when the exchange is done. The owner takes no clicks meanwhile.
void RunBehindWait(platform::ui::Window* owner, const std::function<void()>& exchange);
