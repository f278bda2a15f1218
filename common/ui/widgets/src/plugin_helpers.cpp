/*
 * Small helpers for showing a message box, drawing a bitmap resource and reading a value from an
 * XML configuration file, plus a window that paints nothing.
 */
#include "widgets/plugin_helpers.h"

#include <cstring>
#include <vector>

#include "commonui/ui_messages.h"
#include "platform/ui/image.h"
#include "platform/ui/msgbox.h"
#include "xml/xml_config.h"

namespace ui = platform::ui;

void ShowHintMessage(ui::Hwnd owner, std::string text, int kind) {
    unsigned icon = 0;
    switch (kind) {
        case 0: icon = ui::MB_ICONINFORMATION; break;
        case 1: icon = ui::MB_ICONWARNING; break;
        case 2: icon = ui::MB_ICONERROR; break;
        // Any other kind shows no box at all.
        default: return;
    }
    ui::MessageBox(owner, text, kHintCaption, ui::MB_OK | icon);
}

bool DrawBitmapAt(ui::Dc& dc, int bitmapId, int x, int y) {
    ui::Image bitmap;
    if (!bitmap.LoadResource(bitmapId)) return false;
    dc.DrawImage(bitmap, x, y);
    return true;
}

bool ReadKey(const std::string& file, const std::string& section, const std::string& key, char* buffer,
             std::size_t capacity) {
    if (!buffer || capacity == 0) return false;
    // The holder terminates what it copies; a spare byte keeps the caller's
    // whole buffer for the value.
    std::vector<char> value(capacity + 1, '\0');
    CXmlConfig config;
    // A failed lookup returns before the caller's buffer is touched.
    if (!config.GetValue(file.c_str(), section.c_str(), key.c_str(), value.data(), value.size())) return false;
    // Copies the value's bytes without a terminator: "abc" writes three bytes. A caller that wants
    // a string has to zero the buffer first and allow for a value that fills it.
    std::memcpy(buffer, value.data(), std::min(capacity, std::strlen(value.data())));
    return true;
}

void CPluginWaitfordlg::OnPaint() { ui::PaintDc dc(this); }
