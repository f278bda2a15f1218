#pragma once

#include <cstdint>

// Messages the skinned controls send to their owners. A message that names a
// function code or an order number carries a copy of that text
// (platform::ui::Message::text); wParam, which held the sender's own buffer,
// is 0.
constexpr std::uint32_t WM_HOST_OPENFUNCTION = 0x7D6F;  // a pressed CUIButton; lParam 1 when restricted
constexpr std::uint32_t WM_HOST_PICTURECLICK = 0x7D70;  // a clicked CUIPicture
constexpr std::uint32_t WM_HOST_LABELPAINTED = 0xD81;   // a CUILabel after each paint
constexpr std::uint32_t WM_HOST_SHOWORDER = 0x820;      // a clicked link CCreateStatic; lParam its parent
constexpr std::uint32_t WM_HOST_LINKUSED = 0x2B10;      // then to the static's parent

// Caption of the kit's message boxes.
inline constexpr const char* kHintCaption = "岚帆台温馨提示";
