/*
 * Cuts XML or HTML text into tokens and finds names and attribute values in it without building a
 * tree. The functions share an XmlScanner: they start at its offset, move it past what they took,
 * and give a name back as nameStart and nameEnd, both inclusive, so an empty name has nameEnd one
 * below nameStart. ScanToken hands markup to MarkupScan and takes blanks and text itself. Bad
 * markup does not stop the scan: it becomes a kTokenIllFormed token whose text is the message. To
 * read attributes, a caller sets the offset back to the tag name before FindAttribute.
 */
#include "xml/xml_scanner.h"

#include <cstring>

namespace xml {

namespace {

// The set ends at its zero byte, so a zero byte in the text counts as outside the set.
bool InSet(char c, const char* set) {
    for (; *set; ++set)
        if (*set == c) return true;
    return false;
}

// Bytes from 0x80 up pass, which lets names begin with a multi-byte character. The parameter is
// unsigned because a signed char would make those bytes negative.
bool StartsTagName(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x7B;
}

bool EndsTagName(char c) {
    return IsBlank(c) || c == '/' || c == '>';
}

bool IsQuote(char c) {
    return c == '"' || c == '\'';
}

// Holds a view, not a copy, so the text must outlive the scan. Offsets are int, which limits the
// text to a length an int can hold.
class MarkupScan {
public:
    MarkupScan(std::string_view t) : t_(t), n_(static_cast<int>(t.size())) {}

    // Scans the markup item that starts with '<' at p; returns the offset after it.
    int Markup(int p, bool inDoctype, XmlToken& tok, int& nameStart, int& nameEnd) const {
        tok.start = p;
        tok.flags = 0;
        tok.text.clear();
        if (p + 1 >= n_) return Unterminated(p, "tag", tok);
        const char c1 = t_[p + 1];
        if (StartsTagName(static_cast<unsigned char>(c1))) return StartTag(p, tok);
        if (c1 == '/') {
            int q = p + 2;
            while (q < n_ && !EndsTagName(t_[q])) ++q;
            // Only an end tag sets the name offsets; other markup leaves the caller's old ones. In
            // "</a>" at offset 0 both become 2, while "</>" gives 2 and 1, the empty name.
            nameStart = p + 2;
            nameEnd = q - 1;
            const std::size_t r = t_.find('>', p + 2);
            if (r == std::string_view::npos) return Unterminated(p, "Element end tag", tok);
            return Done(p, static_cast<int>(r) + 1, kTokenEndTag, tok);
        }
        if (c1 == '?') {
            int q = p + 2;
            while (q < n_ && !EndsTagName(t_[q])) ++q;
            tok.text.assign(t_.substr(p + 2, q - p - 2));
            for (int r = p + 3; r < n_; ++r)
                if (t_[r] == '>' && t_[r - 1] == '?') return Done(p, r + 1, kTokenPi, tok);
            return Unterminated(p, "Processing instruction", tok);
        }
        if (c1 != '!') return Incorrect(p, "tag name character", tok);
        if (p + 2 >= n_) return Unterminated(p, "tag", tok);
        const char c2 = t_[p + 2];
        if (c2 == '-') {
            if (p + 3 >= n_ || t_[p + 3] != '-') return Incorrect(p, "comment tag", tok);
            // The shortest comment, "<!---->", has its '>' at p + 6; an earlier start would let
            // the opening dashes count as closing ones.
            for (int r = p + 6; r < n_; ++r)
                if (t_[r] == '>' && t_[r - 1] == '-' && t_[r - 2] == '-')
                    return Done(p, r + 1, kTokenComment, tok);
            return Unterminated(p, "Comment", tok);
        }
        if (c2 == '[' && !inDoctype) {
            if (p + 3 >= n_ || t_[p + 3] != 'C') return Incorrect(p, "tag", tok);
            // The opening takes nine bytes, so the '>' of the first possible "]]>" is at p + 11.
            for (int r = p + 11; r < n_; ++r)
                if (t_[r] == '>' && t_[r - 1] == ']' && t_[r - 2] == ']')
                    return Done(p, r + 1, kTokenCData, tok);
            return Unterminated(p, "CDATA Section", tok);
        }
        if (c2 == 'D' && !inDoctype) return Doctype(p, tok);
        // A '>' inside quotes must not end the declaration: <!ENTITY a ">"> runs to its last byte.
        if (c2 == 'E' || c2 == 'A' || c2 == 'N') {
            const int r = FindCloseOutsideQuotes(p + 2);
            if (r < 0) return Unterminated(p, "Doctype", tok);
            return Done(p, r + 1, kTokenDeclaration, tok);
        }
        // Inside a doctype, '[' and 'D' after "<!" end up here, so CDATA sections and further
        // doctypes are refused there.
        return Incorrect(p, "! tag", tok);
    }

private:
    // Puts the tag name in tok.text, then walks the attributes only to find the '>' that closes
    // the tag. FindAttribute reads the attributes themselves later.
    int StartTag(int p, XmlToken& tok) const {
        int q = p + 1;
        while (q < n_ && !EndsTagName(t_[q])) ++q;
        const int nameLast = q - 1;
        tok.text.assign(t_.substr(p + 1, q - p - 1));
        // A quote opens a value only as the first byte other than a blank after '='.
        bool afterEq = false;
        for (; q < n_; ++q) {
            const char c = t_[q];
            if (c == '>') break;
            if (c == '=') {
                afterEq = true;
            } else if (IsQuote(c) && afterEq) {
                // Jumping to the matching quote hides any '>' or '/' in the value. Without it, <a
                // b='x>y'> would end after the x.
                const std::size_t r = t_.find(c, q + 1);
                if (r == std::string_view::npos) return Unterminated(p, "Element tag", tok);
                q = static_cast<int>(r);
                afterEq = false;
            } else if (!IsBlank(c)) {
                afterEq = false;
            }
        }
        if (q >= n_) return Unterminated(p, "Element tag", tok);
        // The '/' marks an empty element only after the name, a blank or a quote. In <a/> the byte
        // before it is the last of the name, so the flag is set; in <a b=x/> it is the x, and the
        // slash belongs to the value, as FindAttribute also reads it.
        if (t_[q - 1] == '/' && q - 2 > p) {
            const int b = q - 2;
            if (b == nameLast || IsBlank(t_[b]) || IsQuote(t_[b])) tok.flags = kTokenEmptyElement;
        }
        return Done(p, q + 1, kTokenStartTag, tok);
    }

    // Brackets are not counted. Each '<' inside is scanned whole by Markup, so the next '>' seen
    // here closes the doctype. In <!DOCTYPE a [<!ENTITY b "c">]> the entity takes offsets 13 to
    // 27, the ']' at 28 is passed and the '>' at 29 ends the token.
    int Doctype(int p, XmlToken& tok) const {
        // The first inner error is kept while the scan goes on, so the ill-formed token still
        // covers the whole doctype.
        std::string error;
        int q = p + 2;
        while (q < n_) {
            const char c = t_[q];
            if (c == '>') {
                const int end = Done(p, q + 1, kTokenDeclaration, tok);
                if (!error.empty()) {
                    tok.type = kTokenIllFormed;
                    tok.text = error;
                }
                return end;
            }
            if (c == '<') {
                XmlToken inner;
                // Local offsets, so that an end tag inside the doctype does not change the
                // caller's name.
                int ns = 0, ne = -1;
                const int e = Markup(q, true, inner, ns, ne);
                // An inner item that ran to the end of the text leaves no '>' for the doctype, so
                // the message names the doctype instead.
                if (inner.type == kTokenIllFormed && e >= n_) break;
                if (inner.type == kTokenIllFormed && error.empty()) error = inner.text;
                q = e;
                continue;
            }
            ++q;
        }
        return Unterminated(p, "Doctype", tok);
    }

    // Remembers which quote opened, so the other kind inside it is plain text. Returns -1 for a
    // missing '>' and also when a quote stays open.
    int FindCloseOutsideQuotes(int from) const {
        char quote = 0;
        for (int q = from; q < n_; ++q) {
            const char c = t_[q];
            if (quote) {
                if (c == quote) quote = 0;
            } else if (IsQuote(c)) {
                quote = c;
            } else if (c == '>') {
                return q;
            }
        }
        return -1;
    }

    // The bad markup runs to the next '>' outside quotes, or to the byte before the next '<'.
    int Incorrect(int p, const char* word, XmlToken& tok) const {
        // Stopping before a '<' saves the next tag: "<1<a>" gives a bad token of length 2 and then
        // <a>. The end is at least p + 1, so a scan loop moves on. A quote left open leads to the
        // unterminated message below.
        char quote = 0;
        for (int q = p + 1; q < n_; ++q) {
            const char c = t_[q];
            if (quote) {
                if (c == quote) quote = 0;
                continue;
            }
            if (IsQuote(c)) {
                quote = c;
            } else if (c == '>' || c == '<') {
                const int end = c == '>' ? q + 1 : q;
                Done(p, end, kTokenIllFormed, tok);
                tok.text = std::string("Incorrect ") + word + " at offset " + std::to_string(p);
                return end;
            }
        }
        return Unterminated(p, "tag", tok);
    }

    // The token takes all the remaining text, so the next ScanToken call reports kTokenEnd. The
    // message replaces any tag name already stored in tok.text.
    int Unterminated(int p, const char* kind, XmlToken& tok) const {
        Done(p, n_, kTokenIllFormed, tok);
        tok.flags = 0;
        tok.text = std::string(kind) + " at offset " + std::to_string(p) + " unterminated";
        return n_;
    }

    static int Done(int p, int end, int type, XmlToken& tok) {
        tok.type = type;
        tok.start = p;
        tok.length = end - p;
        return end;
    }

    std::string_view t_;
    int n_;
};

}  // namespace

// Tokens follow each other without gaps, each starting where the last one ended. At the end of the
// text the offset stays put, so further calls give kTokenEnd again.
int ScanToken(XmlScanner& s, XmlToken& tok) {
    const std::string_view t = s.text;
    const int n = static_cast<int>(t.size());
    const int p = s.offset;
    tok = XmlToken{};
    tok.start = p;
    if (p >= n) {
        tok.type = kTokenEnd;
        return tok.type;
    }
    int q = p;
    // Blanks are a token of their own only before a '<' or the end. Before other text they belong
    // to it: in "  ab<c>" the first token is text of length 4.
    if (t[q] != '<') {
        while (q < n && IsBlank(t[q])) ++q;
        if (q >= n || t[q] == '<') {
            tok.type = kTokenBlanks;
        } else {
            // Text ends before a '<' or after a '>', which it keeps.
            tok.type = kTokenText;
            while (q < n && t[q] != '<') {
                if (t[q++] == '>') break;
            }
        }
        tok.length = q - p;
        s.offset = q;
        return tok.type;
    }
    MarkupScan scan(t);
    s.offset = scan.Markup(p, false, tok, s.nameStart, s.nameEnd);
    return tok.type;
}

// A stop character that comes first is a name of one byte, so "charset=gb2312" is read as
// "charset", "=" and "gb2312"; DetectCharset relies on this. At the end of the text the name is
// empty and the result false.
bool ReadName(XmlScanner& s) {
    static const char kStops[] = " \t\n\r<>=\\/?!\"';";
    const std::string_view t = s.text;
    const int n = static_cast<int>(t.size());
    int q = s.offset;
    while (q < n && IsBlank(t[q])) ++q;
    s.nameStart = q;
    if (q >= n) {
        s.nameEnd = q - 1;
        s.offset = q;
        return false;
    }
    int r = q + 1;
    if (!InSet(t[q], kStops))
        while (r < n && !InSet(t[r], kStops)) ++r;
    s.nameEnd = r - 1;
    s.offset = r;
    return true;
}

// Expects the offset at the tag name, since the first item is passed over uncompared, and the
// closing '>' within the text. With a name, the span found is the value: in "a b='x' c>" a search
// for b gives 5 and 5, with the offset at 7. With a null name it is the name of attribute number
// index, counted from 0. An attribute without '=' gives its own name, with hasValue false.
bool FindAttribute(XmlScanner& s, const char* name, int index, bool* hasValue, bool* quoted) {
    const std::string_view t = s.text;
    const int n = static_cast<int>(t.size());
    int q = s.offset;
    // The end of the last item passed. After a failed search the offset stands there, before any
    // blanks or the "/>" that close the tag.
    int lastEnd = q;
    bool first = true, afterEq = false, matched = false;
    int matchStart = 0, matchEnd = -1, attrNo = -1;
    auto found = [&](int is, int ie, int at, bool withValue, bool inQuotes) {
        s.nameStart = is;
        s.nameEnd = ie;
        s.offset = at;
        if (hasValue) *hasValue = withValue;
        if (quoted) *quoted = inQuotes;
        return true;
    };
    for (;;) {
        while (q < n && IsBlank(t[q])) ++q;
        if (q >= n) {
            s.offset = lastEnd;
            return false;
        }
        const char c = t[q];
        int is = q, ie = q, itemEnd = q + 1;
        bool isQuoted = false;
        if (IsQuote(c)) {
            const std::size_t r = t.find(c, q + 1);
            if (r == std::string_view::npos) {
                s.offset = lastEnd;
                return false;
            }
            is = q + 1;
            ie = static_cast<int>(r) - 1;
            itemEnd = static_cast<int>(r) + 1;
            isQuoted = true;
        } else {
            // Directly after '=' an unquoted value may hold '/', '?' and '='.
            const char* stops = afterEq ? " \t\n\r>" : "= \t\n\r>/?";
            if (!InSet(c, stops)) {
                int r = q + 1;
                while (r < n && !InSet(t[r], stops)) ++r;
                ie = r - 1;
                itemEnd = r;
            }
        }
        const bool ends = !isQuoted && (c == '>' || (!afterEq && (c == '/' || c == '?')));
        if (ends) {
            if (matched && afterEq) return found(q, q - 1, q, true, false);  // x= right before the end
            if (matched) return found(matchStart, matchEnd, lastEnd, false, false);
            s.offset = lastEnd;
            return false;
        }
        if (first) {
            // Values are consumed in the branch for afterEq, so a value that equals the wanted
            // name is not taken for an attribute.
            first = false;  // the tag name
        } else if (!isQuoted && c == '=' && !afterEq) {
            afterEq = true;
            lastEnd = itemEnd;
            q = itemEnd;
            continue;
        } else if (afterEq) {
            afterEq = false;
            if (matched) return found(is, ie, itemEnd, true, isQuoted);
        } else if (matched) {
            return found(matchStart, matchEnd, lastEnd, false, false);  // written without '='
        } else if (!isQuoted) {
            ++attrNo;
            const std::string_view item = t.substr(is, ie - is + 1);
            if (name) {
                if (MatchName(item, name, s.flags)) {
                    matched = true;
                    matchStart = is;
                    matchEnd = ie;
                }
            } else if (attrNo == index) {
                return found(is, ie, itemEnd, false, false);
            }
        }
        lastEnd = itemEnd;
        q = itemEnd;
    }
}

// The given name may go on after the match with a blank, '=', '/' or a bracket: "item" matches
// "item[2]" and "item/x" but not "items". With kIgnoreCase only ASCII letters are folded.
bool MatchName(std::string_view name, std::string_view given, std::uint32_t flags) {
    if (given.size() < name.size()) return false;
    bool exactFromHere = !(flags & kIgnoreCase);
    for (std::size_t i = 0; i < name.size(); ++i) {
        const unsigned char a = static_cast<unsigned char>(name[i]);
        const unsigned char b = static_cast<unsigned char>(given[i]);
        if (a == b) {
            // In a double-byte encoding such as GBK the second byte of a character can be an ASCII
            // letter. Folding its case would make two different characters equal, so the rest is
            // compared exactly.
            if (a >= 0x80) exactFromHere = true;
            continue;
        }
        if (!exactFromHere &&
            ((a >= 'a' && a <= 'z' && a - 32 == b) || (b >= 'a' && b <= 'z' && b - 32 == a)))
            continue;
        return false;
    }
    if (given.size() == name.size()) return true;
    const char c = given[name.size()];
    return c == ' ' || c == '=' || c == '/' || c == '[' || c == ']';
}

}  // namespace xml
