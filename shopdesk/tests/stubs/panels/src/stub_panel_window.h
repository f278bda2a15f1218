#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/window.h"
#include "stub_script.h"

// What the stand-in panel plug-ins share: their calls recorded beside the
// library, and the one child window each shows in its host.
namespace panelstub {

// Records the call in <plugin>_calls.txt; the scripted answer of <plugin>_stub.txt.
std::optional<sim::stub::ScriptLine> Call(const void* anchor, const char* plugin, const char* exportName,
                                          const std::string& args);

// "x,y,w,h"
std::string RectText(int x, int y, int w, int h);

// An empty child window of the host's parent window, made once and placed at
// the rectangle; 0 when the parent is not a window of this process.
class PanelWindow {
public:
    std::uint64_t ShowAt(std::uint64_t parent, int x, int y, int w, int h, bool moveEveryCall);
    void Show(bool show);
    std::uint64_t handle() const;

private:
    std::unique_ptr<platform::ui::Window> wnd_;
};

}  // namespace panelstub
