#pragma once

#include "platform/ui/window.h"

namespace uitest {
// A window that counts its paints.
class PaintCounted : public platform::ui::Window {
public:
    int paints = 0;

protected:
    void OnPaint() override {
        ++paints;
        Window::OnPaint();
    }
};
}  // namespace uitest
