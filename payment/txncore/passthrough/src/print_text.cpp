#include "passthrough/print_text.h"

namespace txncore::posp {

std::string FormatPospPrintText(const std::string& text, bool newFormat) {
    if (text.empty()) return text;  // nothing to print stays nothing
    if (newFormat) {
        if (text.find_first_of("<>") != std::string::npos) return text;
        return "<h6>" + text + "</h6>";
    }
    std::string out;
    out.reserve(text.size());
    bool inTag = false;
    for (const char c : text) {
        if (c == '<') {
            inTag = true;
        } else if (c == '>') {
            inTag = false;
        } else if (!inTag) {
            out.push_back(c);
        }
    }
    return out;
}

}  // namespace txncore::posp
