// The stand-in Advertisements plug-in, as the login page and the main window bind it.

#include <cstdint>
#include <string>

#include "stub_panel_window.h"

#define STUB_API extern "C" __attribute__((visibility("default")))

namespace {
panelstub::PanelWindow g_advert;
const void* Anchor() {
    return reinterpret_cast<const void*>(&Anchor);
}
std::string Text(const char* p) {
    return p ? p : "(null)";
}
void Record(const char* name, const std::string& args) {
    (void)panelstub::Call(Anchor(), "Advertisements", name, args);
}
}  // namespace

STUB_API void SetWindType(const char* name, const char* value) {
    Record("SetWindType", Text(name) + "|" + Text(value));
}

// The advertisement window, made once as a child of the parent at the rectangle.
STUB_API std::uint64_t ShowAdvertForm(std::uint64_t parent, void* host, int x, int y, int w, int h) {
    Record("ShowAdvertForm", std::to_string(parent != 0) + "|" + std::to_string(host != nullptr) + "|" +
                                 panelstub::RectText(x, y, w, h));
    return g_advert.ShowAt(parent, x, y, w, h, false);
}
