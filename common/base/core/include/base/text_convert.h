#pragma once

#include <memory>
#include <string>

// UTF-16 copy of a GBK text with its terminating zero; null when there is nothing.
std::unique_ptr<char16_t[]> AnsiToWide(const std::string& text);
