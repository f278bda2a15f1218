#pragma once

#include <string>

// Small text helpers of the sign-in.

// The text without leading and trailing blanks (space, tab, CR, LF).
std::string TrimBlanks(const std::string& text);
// What the server sent: the reply of HttpPostJson after the echoed body, cut
// to `limit` characters; empty when nothing came.
std::string AnswerAfterBody(const std::string& reply, const std::string& body, std::size_t limit);
