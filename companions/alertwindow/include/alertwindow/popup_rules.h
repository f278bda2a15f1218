#pragma once

#include <string>

#include "platform/ui/types.h"

// Where the pop-ups stand and what they show; no windows here.

// The notice pop-up: 302 x 201 at (screen width - 305, screen height - 240).
platform::ui::Rect NoticePopupRect(platform::ui::Size screen);

// The cached picture of a notice's picture address, relative to the program
// directory: "image/popcache/<last path element>" for an http(s) address whose
// last element is a plain file name ending in png, jpg, jpeg, bmp or gif;
// empty otherwise (the default picture is shown then).
std::string PictureCacheFile(const std::string& address);
inline constexpr const char* kDefaultPicture = "image/popdefaultimage.bmp";
inline constexpr std::size_t kPictureMaxBytes = 2 * 1024 * 1024;

// The status pop-ups (kind 0 network, 1 payment device) stand above the
// taskbar, one above the other when both show.
int StatusPopupTop(int taskbarTop, int kind, bool otherVisible);
// The status text; empty for a state that leaves the text as it was.
std::string StatusText(int kind, int state);
