#pragma once

#include <cstddef>
#include <optional>
#include <string>

// Posts a message to the front end: the answer is what came after the
// request's own text, cut to `limit` bytes; nullopt when nothing came.
std::optional<std::string> PostToFrontEnd(const std::string& url, const std::string& body, std::size_t limit,
                                          int timeoutSeconds = 30);
