#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/types.h"

class CCreateStatic;
namespace platform::ui {
class Dc;
class Window;
}  // namespace platform::ui

// Small pieces the payment form and its pages share.

// "[tag] text", or the text alone for an empty tag, cut to 1023 bytes; nothing
// when out is null. The string form returns the same text.
void FormatTaggedLine(const char* tag, const char* text, char* out);
std::string FormatTaggedLine(const std::string& tag, const std::string& text);

// Pairs of hex digits (either case) into bytes, at most min(size, length / 2),
// stopping at a pair whose first character is no hex digit; the bytes written.
int HexTextToBytesCount(const char* text, int length, unsigned char* bytes, int size);

// The number as one debugger line.
void DebugOutInt(int value);

// A run-time static with that colour, height, underline (a link) and weight
// 400, drawn at once unless `drawNow` is false (a caller making several draws
// them together); the caller owns it.
std::unique_ptr<CCreateStatic> CreateClickableStatic(int fontHeight, bool underline, platform::ui::ColorRef color,
                                                     const std::string& text, const platform::ui::Rect& rect,
                                                     platform::ui::Window* parent, int id, bool drawNow = true);

// Draws a bitmap of the resource table at its own size with its top left at (x, y).
void PaintBitmapAt(platform::ui::Dc& dc, int bitmapId, int x, int y);

// The address of the first UrlInfo entry with that identifier; empty when none.
void LookupUrlInfo(std::int32_t id, std::string& out);
