#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The longest head of a GBK text within `maxBytes` that ends between two
// characters (a lead byte is never left without its trail byte).
std::string CutGbkText(std::string_view text, std::size_t maxBytes);

// Where `needle` first starts in the GBK text at a character boundary (a
// match that begins on a trail byte is not one); npos for an empty needle.
std::size_t FindGbkText(std::string_view text, std::string_view needle);
