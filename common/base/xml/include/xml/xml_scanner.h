#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace xml {

// Document flag: element and attribute names compare without regard to ASCII case.
inline constexpr std::uint32_t kIgnoreCase = 0x8;

// Token types; also the node-type bits of CXmlDocument::FindNode.
enum TokenType : int {
    kTokenEnd = -2,        // end of text
    kTokenIllFormed = -1,  // bad markup, skipped; its text is the error message
    kTokenEndTag = 0,
    kTokenStartTag = 1,
    kTokenText = 2,
    kTokenBlanks = 4,
    kTokenCData = 8,
    kTokenPi = 16,
    kTokenComment = 32,
    kTokenDeclaration = 64,  // document type, or <!ELEMENT / <!ATTLIST / <!NOTATION / <!ENTITY
};

inline constexpr int kTokenEmptyElement = 0x10000;

// Scanner over one text. The name span (end inclusive, empty when end = start - 1)
// is the last name read by ReadName or FindAttribute, or an end tag's name.
struct XmlScanner {
    int nameStart = 0;
    int nameEnd = -1;
    int offset = 0;
    std::string_view text;
    std::uint32_t flags = 0;

    XmlScanner() = default;
    XmlScanner(std::string_view t, std::uint32_t f, int at = 0) : offset(at), text(t), flags(f) {}
    std::string_view Name() const {
        return nameEnd >= nameStart ? text.substr(nameStart, nameEnd - nameStart + 1) : std::string_view{};
    }
};

struct XmlToken {
    int type = kTokenEnd;
    int start = 0;
    int length = 0;
    int flags = 0;
    std::string text;  // start tags and processing instructions: the name; ill-formed: the message
};

inline bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Reads the token at the scanner's offset and moves past it; returns its type.
int ScanToken(XmlScanner& s, XmlToken& token);

// Skips blanks and reads one name; false (empty name at the offset) at the end of the text.
bool ReadName(XmlScanner& s);

// Over a start tag or processing instruction from just after its '<' (or "<?"):
// finds an attribute by name (name given) or by index (name null) and leaves
// its value (by name) or its name (by index) as the name span. When nothing is
// found the offset is left at the end of the last item before the tag's end.
// `hasValue` (optional) tells whether a found attribute was written with '='
// and `quoted` whether its value was in quotes.
bool FindAttribute(XmlScanner& s, const char* name, int index, bool* hasValue = nullptr,
                   bool* quoted = nullptr);

// Whether the `n`-byte name in `text` at `at` matches `given`: equal bytes, and
// `given` ends there or goes on with ' ', '=', '/', '[' or ']'. Under kIgnoreCase
// ASCII letters compare case-free until a byte of 0x80 or above has matched.
bool MatchName(std::string_view name, std::string_view given, std::uint32_t flags);

}  // namespace xml
