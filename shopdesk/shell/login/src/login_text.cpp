#include "shell/login_text.h"

std::string TrimBlanks(const std::string& text) {
    const char* blanks = " \t\r\n";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

std::string AnswerAfterBody(const std::string& reply, const std::string& body, std::size_t limit) {
    if (reply.size() <= body.size()) return {};
    return reply.substr(body.size(), limit);
}
