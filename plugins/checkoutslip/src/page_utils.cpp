#include "checkoutslip/page_utils.h"

#include <cstring>

#include "base/debug_out.h"
#include "base/lookup_lists.h"
#include "base/request_head.h"
#include "commonui/create_static.h"
#include "platform/ui/dc.h"
#include "platform/ui/image.h"

using namespace platform::ui;

void FormatTaggedLine(const char* tag, const char* text, char* out) {
    if (!out) return;
    const std::string line = FormatTaggedLine(tag ? tag : "", text ? text : "");
    std::memcpy(out, line.data(), line.size());
    out[line.size()] = '\0';
}

std::string FormatTaggedLine(const std::string& tag, const std::string& text) {
    std::string line = tag.empty() ? text : "[" + tag + "] " + text;
    if (line.size() > 1023) line.resize(1023);
    return line;
}

int HexTextToBytesCount(const char* text, int length, unsigned char* bytes, int size) {
    return HexToBytes(text, length, bytes, size);
}

void DebugOutInt(int value) {
    DebugOutLine(std::to_string(value));
}

std::unique_ptr<CCreateStatic> CreateClickableStatic(int fontHeight, bool underline, ColorRef color,
                                                     const std::string& text, const Rect& rect, Window* parent,
                                                     int id, bool drawNow) {
    auto s = std::make_unique<CCreateStatic>();
    s->SetTextColor(color);
    s->SetFontStyle(fontHeight, underline, 400);
    s->SetItemText(text, rect, parent, id);
    s->Invalidate();
    if (drawNow) s->UpdateWindow();
    return s;
}

void PaintBitmapAt(Dc& dc, int bitmapId, int x, int y) {
    Image img;
    if (img.LoadResource(bitmapId)) dc.DrawImage(img, x, y);
}

void LookupUrlInfo(std::int32_t id, std::string& out) {
    LookupCodeText(id, out);
}
