// The stand-in noticeboard plug-in.

#include <cstdint>
#include <string>

#include "stub_panel_window.h"

#define STUB_API extern "C" __attribute__((visibility("default")))

namespace {
panelstub::PanelWindow g_notices;
const void* Anchor() {
    return reinterpret_cast<const void*>(&Anchor);
}
void Record(const char* name, const std::string& args) {
    (void)panelstub::Call(Anchor(), "noticeboard", name, args);
}
}  // namespace

// The notice panel, made once as a child of the parent and moved on every call.
STUB_API std::uint64_t ShowNoticeBoardForm(std::uint64_t parent, void* host, int x, int y, int w, int h) {
    Record("ShowNoticeBoardForm", std::to_string(parent != 0) + "|" + std::to_string(host != nullptr) + "|" +
                                      panelstub::RectText(x, y, w, h));
    return g_notices.ShowAt(parent, x, y, w, h, true);
}

// 5 shows, 0 hides; other values are ignored.
STUB_API void ShowOrHideWindow(int command) {
    Record("ShowOrHideWindow", std::to_string(command));
    if (command == 5) g_notices.Show(true);
    if (command == 0) g_notices.Show(false);
}
