#pragma once

#include <string>
#include <vector>

#include "platform/ui/msgbox.h"

namespace testkit {

// Message boxes answered OK at once while it lives, their texts kept.
struct MessageBoxes {
    std::vector<std::string> texts;
    platform::ui::MessageBoxHook previous;
    MessageBoxes() {
        previous = platform::ui::SetMessageBoxHook([this](const platform::ui::MessageBoxCall& c) {
            texts.push_back(c.text);
            return platform::ui::IDOK;
        });
    }
    ~MessageBoxes() { platform::ui::SetMessageBoxHook(previous); }
    MessageBoxes(const MessageBoxes&) = delete;
    MessageBoxes& operator=(const MessageBoxes&) = delete;
};

}  // namespace testkit
