// The stand-in homepanel plug-in.

#include <cstdint>
#include <string>

#include "stub_panel_window.h"

#define STUB_API extern "C" __attribute__((visibility("default")))

namespace {
panelstub::PanelWindow g_groupPanel;
const void* Anchor() {
    return reinterpret_cast<const void*>(&Anchor);
}
std::string Text(const char* p) {
    return p ? p : "(null)";
}
void Record(const char* name, const std::string& args) {
    (void)panelstub::Call(Anchor(), "homepanel", name, args);
}
}  // namespace

// The group button panel and the home page panel, made once at the rectangle;
// later calls only return the handle.
STUB_API std::uint64_t ShowDlg(std::uint64_t parent, void* host, int x, int y, int w, int h) {
    Record("ShowDlg", std::to_string(parent != 0) + "|" + std::to_string(host != nullptr) + "|" +
                          panelstub::RectText(x, y, w, h));
    return g_groupPanel.ShowAt(parent, x, y, w, h, false);
}

STUB_API void ShowOrHide(int mode) {
    Record("ShowOrHide", std::to_string(mode));
    if (mode == 2) g_groupPanel.Show(true);
    if (mode == 1 || mode == 3) g_groupPanel.Show(false);
}

STUB_API void SetShowPos(int group) {
    Record("SetShowPos", std::to_string(group));
}

STUB_API int DllPreTranslateMessage(void* msg) {
    Record("DllPreTranslateMessage", msg ? "msg" : "(null)");
    return 0;
}

// The vector itself is the host's; only its kind is recorded.
STUB_API void SetBtnVector(const char* kind, void* buttons) {
    Record("SetBtnVector", Text(kind) + "|" + (buttons ? "vector" : "(null)"));
}

STUB_API void SetParam(const char* name, const char* value) {
    Record("SetParam", Text(name) + "|" + Text(value));
}
