#include "base/json_reply.h"

#include <json/value.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "base/json_text.h"
#include "json_scan.h"

// The reader walks the text token by token in the order, and with the quirks, of
// the tree reader behind ParseJsonText with the settings it is built with
// (comments allowed, trailing commas allowed, nothing checked after the first
// value, 1000 levels at most, a UTF-8 byte order mark skipped), so that both take
// and refuse the same texts. Where the tree reader reads on past a token it did
// not expect (after a comment that follows a member), this one does the same.

namespace {

using Kind = JsonReply::Kind;
using Node = JsonReply::Node;

constexpr unsigned kStackLimit = 1000;

enum class Tok { ObjectBegin, ObjectEnd, ArrayBegin, ArrayEnd, String, Number, True, False, Null,
                 ArraySeparator, MemberSeparator, Comment, EndOfStream, Error };

struct Token {
    Tok type = Tok::Error;
    const char* start = nullptr;
    const char* end = nullptr;
    bool plain = false;  // a string known to hold no escape
};

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool fourHex(const char*& at, const char* end, unsigned& value) {
    if (end - at < 4) return false;
    value = 0;
    for (int i = 0; i < 4; ++i) {
        const int d = hexDigit(*at++);
        if (d < 0) return false;
        value = value * 16 + static_cast<unsigned>(d);
    }
    return true;
}

void appendUtf8(std::string& out, unsigned cp) {
    if (cp <= 0x7F) {
        out += static_cast<char>(cp);
    } else if (cp <= 0x7FF) {
        out += static_cast<char>(0xC0 | (0x1F & (cp >> 6)));
        out += static_cast<char>(0x80 | (0x3F & cp));
    } else if (cp <= 0xFFFF) {
        out += static_cast<char>(0xE0 | (0xF & (cp >> 12)));
        out += static_cast<char>(0x80 | (0x3F & (cp >> 6)));
        out += static_cast<char>(0x80 | (0x3F & cp));
    } else if (cp <= 0x10FFFF) {
        out += static_cast<char>(0xF0 | (0x7 & (cp >> 18)));
        out += static_cast<char>(0x80 | (0x3F & (cp >> 12)));
        out += static_cast<char>(0x80 | (0x3F & (cp >> 6)));
        out += static_cast<char>(0x80 | (0x3F & cp));
    }
}

// A string's bytes between its quotes with their escapes resolved; false on an
// escape the tree reader refuses. Without `out` it only checks.
bool decodeString(const char* at, const char* end, std::string* out) {
    while (at != end) {
        const char c = *at++;
        if (c != '\\') {
            if (out) *out += c;
            continue;
        }
        if (at == end) return false;
        const char escape = *at++;
        char plain = 0;
        switch (escape) {
            case '"': plain = '"'; break;
            case '/': plain = '/'; break;
            case '\\': plain = '\\'; break;
            case 'b': plain = '\b'; break;
            case 'f': plain = '\f'; break;
            case 'n': plain = '\n'; break;
            case 'r': plain = '\r'; break;
            case 't': plain = '\t'; break;
            case 'u': {
                unsigned cp = 0;
                if (!fourHex(at, end, cp)) return false;
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    // The second half is taken as it comes, as the tree reader takes it.
                    if (end - at < 6) return false;
                    if (*at++ != '\\' || *at++ != 'u') return false;
                    unsigned low = 0;
                    if (!fourHex(at, end, low)) return false;
                    cp = 0x10000 + ((cp & 0x3FF) << 10) + (low & 0x3FF);
                }
                if (out) appendUtf8(*out, cp);
                continue;
            }
            default: return false;
        }
        if (out) *out += plain;
    }
    return true;
}

// An integer token's text as the tree gives it; false when the tree holds it as a
// floating-point number (a fraction, an exponent, a sign inside, too many digits).
bool integerText(const char* at, const char* end, std::string* out) {
    const bool negative = at != end && *at == '-';
    if (negative) ++at;
    const std::uint64_t threshold = negative ? std::uint64_t(922337203685477580ULL)
                                             : std::numeric_limits<std::uint64_t>::max() / 10;
    const unsigned maxLast = negative ? 8 : 5;
    std::uint64_t value = 0;
    while (at < end) {
        const char c = *at++;
        if (c < '0' || c > '9') return false;
        const unsigned digit = static_cast<unsigned>(c - '0');
        if (value >= threshold && (value > threshold || at != end || digit > maxLast)) return false;
        value = value * 10 + digit;
    }
    if (out) {
        out->clear();
        if (negative && value != 0) *out += '-';
        *out += std::to_string(value);
    }
    return true;
}

// A floating-point token's text, through the tree reader itself: its rounding
// and its refusals are the ones the tree keeps.
bool realText(const char* at, const char* end, std::string* out) {
    Json::Value v;
    if (!ParseJsonText(std::string(at, end), v) || !v.isNumeric()) return false;
    if (out) *out = JsonValueText(v);
    return true;
}

class Reader {
public:
    Reader(std::string_view text, std::vector<Node>& nodes)
        : begin_(text.data()), end_(text.data() + text.size()), current_(begin_), nodes_(nodes) {
        if (text.size() >= 3 && std::memcmp(begin_, "\xEF\xBB\xBF", 3) == 0) current_ += 3;
    }

    bool readRoot() { return readValue(); }

private:
    char next() { return current_ == end_ ? '\0' : *current_++; }

    void skipSpaces() {
        if (current_ != end_ && static_cast<unsigned char>(*current_) > ' ') return;  // the usual case
        while (current_ != end_ && (*current_ == ' ' || *current_ == '\t' || *current_ == '\r' || *current_ == '\n'))
            ++current_;
    }

    bool match(const char* rest, int n) {
        if (end_ - current_ < n) return false;
        if (std::memcmp(current_, rest, static_cast<std::size_t>(n)) != 0) return false;
        current_ += n;
        return true;
    }

    bool readCStyleComment() {
        while (current_ + 1 < end_) {
            const char c = next();
            if (c == '*' && *current_ == '/') break;
        }
        return next() == '/';
    }

    void readCppStyleComment() {
        while (current_ != end_) {
            const char c = next();
            if (c == '\n') break;
            if (c == '\r') {
                if (current_ != end_ && *current_ == '\n') ++current_;
                break;
            }
        }
    }

    bool readComment() {
        const char c = next();
        if (c == '*') return readCStyleComment();
        if (c != '/') return false;
        readCppStyleComment();
        return true;
    }

    bool readString(bool& plain) {
        // Most strings hold no escape: their end is then the first quote.
        const char* p = json_scan::StringStop(current_, end_);
        if (p != end_ && *p == '"') {
            current_ = p + 1;
            plain = true;
            return true;
        }
        char c = 0;
        while (current_ != end_) {
            c = next();
            if (c == '\\')
                next();
            else if (c == '"')
                break;
        }
        return c == '"';
    }

    // Returns false only for an infinity's letter after the sign.
    bool readNumber(bool checkInf) {
        const char* p = current_;
        if (checkInf && p != end_ && *p == 'I') {
            current_ = ++p;
            return false;
        }
        auto step = [&]() { return (current_ = p) < end_ ? *p++ : '\0'; };
        char c = '0';
        while (c >= '0' && c <= '9') c = step();
        if (c == '.') {
            c = step();
            while (c >= '0' && c <= '9') c = step();
        }
        if (c == 'e' || c == 'E') {
            c = step();
            if (c == '+' || c == '-') c = step();
            while (c >= '0' && c <= '9') c = step();
        }
        return true;
    }

    bool readToken(Token& token) {
        skipSpaces();
        token.start = current_;
        token.plain = false;
        const char c = next();
        bool ok = true;
        switch (c) {
            case '{': token.type = Tok::ObjectBegin; break;
            case '}': token.type = Tok::ObjectEnd; break;
            case '[': token.type = Tok::ArrayBegin; break;
            case ']': token.type = Tok::ArrayEnd; break;
            case '"': token.type = Tok::String; ok = readString(token.plain); break;
            case '/': token.type = Tok::Comment; ok = readComment(); break;
            case '0': case '1': case '2': case '3': case '4':
            case '5': case '6': case '7': case '8': case '9':
                token.type = Tok::Number;
                readNumber(false);
                break;
            case '-':
            case '+':
                token.type = Tok::Number;
                ok = readNumber(true);  // no infinities
                break;
            case 't': token.type = Tok::True; ok = match("rue", 3); break;
            case 'f': token.type = Tok::False; ok = match("alse", 4); break;
            case 'n': token.type = Tok::Null; ok = match("ull", 3); break;
            case ',': token.type = Tok::ArraySeparator; break;
            case ':': token.type = Tok::MemberSeparator; break;
            case '\0': token.type = Tok::EndOfStream; break;
            default: ok = false; break;
        }
        if (!ok) token.type = Tok::Error;
        token.end = current_;
        return ok;
    }

    std::uint32_t offset(const char* at) const { return static_cast<std::uint32_t>(at - begin_); }

    std::size_t push(Kind kind, const char* from, const char* to, bool escaped = false) {
        nodes_.push_back(Node{kind, escaped, offset(from), offset(to), 0});
        nodes_.back().next = static_cast<std::uint32_t>(nodes_.size());
        return nodes_.size() - 1;
    }

    bool pushString(const Token& t) {
        const char* from = t.start + 1;
        const char* to = t.end - 1;
        const bool escaped =
            !t.plain && std::memchr(from, '\\', static_cast<std::size_t>(to - from)) != nullptr;
        if (escaped && !decodeString(from, to, nullptr)) return false;
        push(Kind::String, from, to, escaped);
        return true;
    }

    bool readValue() {
        if (depth_ > kStackLimit) return false;  // the tree reader throws here
        Token token;
        do {
            readToken(token);
        } while (token.type == Tok::Comment);
        switch (token.type) {
            case Tok::ObjectBegin: {
                const std::size_t at = push(Kind::Object, token.start, token.end);
                const bool ok = readObject();
                nodes_[at].next = static_cast<std::uint32_t>(nodes_.size());
                return ok;
            }
            case Tok::ArrayBegin: {
                const std::size_t at = push(Kind::Array, token.start, token.end);
                const bool ok = readArray();
                nodes_[at].next = static_cast<std::uint32_t>(nodes_.size());
                return ok;
            }
            case Tok::Number:
                if (integerText(token.start, token.end, nullptr)) {
                    push(Kind::Integer, token.start, token.end);
                    return true;
                }
                if (!realText(token.start, token.end, nullptr)) return false;
                push(Kind::Real, token.start, token.end);
                return true;
            case Tok::String: return pushString(token);
            case Tok::True: push(Kind::True, token.start, token.end); return true;
            case Tok::False: push(Kind::False, token.start, token.end); return true;
            case Tok::Null: push(Kind::Null, token.start, token.end); return true;
            default: return false;
        }
    }

    bool readMember() {
        ++depth_;
        const bool ok = readValue();
        --depth_;
        return ok;
    }

    bool readObject() {
        Token name;
        while (readToken(name)) {
            bool ok = true;
            while (name.type == Tok::Comment && ok) ok = readToken(name);
            if (!ok) break;
            if (name.type == Tok::ObjectEnd) return true;  // empty, or after a trailing comma
            if (name.type != Tok::String) break;
            if (!pushString(name)) return false;
            Token colon;
            if (!readToken(colon) || colon.type != Tok::MemberSeparator) return false;
            if (!readMember()) return false;
            Token comma;
            if (!readToken(comma) ||
                (comma.type != Tok::ObjectEnd && comma.type != Tok::ArraySeparator && comma.type != Tok::Comment))
                return false;
            bool more = true;
            while (comma.type == Tok::Comment && more) more = readToken(comma);
            if (comma.type == Tok::ObjectEnd) return true;
        }
        return false;
    }

    bool readArray() {
        for (;;) {
            skipSpaces();
            if (current_ != end_ && *current_ == ']') {  // empty, or after a trailing comma
                ++current_;
                return true;
            }
            if (!readMember()) return false;
            Token after;
            bool ok = readToken(after);
            while (after.type == Tok::Comment && ok) ok = readToken(after);
            if (!ok || (after.type != Tok::ArraySeparator && after.type != Tok::ArrayEnd)) return false;
            if (after.type == Tok::ArrayEnd) return true;
        }
    }

    const char* begin_;
    const char* end_;
    const char* current_;
    std::vector<Node>& nodes_;
    unsigned depth_ = 1;
};

}  // namespace

bool JsonReply::Parse(std::string_view text) {
    text_ = text;
    nodes_.clear();
    parsed_ = false;
    if (text.size() >= std::numeric_limits<std::uint32_t>::max()) return false;
    // Rarely more than one node per 8 bytes in a reply: one allocation rather than
    // one per doubling (none for the empty text that forgets a reply). A large
    // reply grows past the cap as before.
    nodes_.reserve(std::min<std::size_t>(text.size() / 8, 4096));
    parsed_ = Reader(text, nodes_).readRoot();
    return parsed_;
}

bool JsonReply::sameName(const Node& key, std::string_view name) const {
    const std::string_view raw = text_.substr(key.begin, key.end - key.begin);
    if (!key.escaped) return raw == name;
    scratch_.clear();
    decodeString(raw.data(), raw.data() + raw.size(), &scratch_);
    return scratch_ == name;
}

bool JsonReply::Value::IsNull() const {
    return reply_ && reply_->nodes_[at_].kind == Kind::Null;
}

bool JsonReply::Value::IsObject() const {
    return reply_ && reply_->nodes_[at_].kind == Kind::Object;
}

bool JsonReply::Value::IsString() const {
    return reply_ && reply_->nodes_[at_].kind == Kind::String;
}

JsonReply::Value JsonReply::Value::Member(std::string_view name) const {
    if (!IsObject()) return {};
    const std::vector<Node>& nodes = reply_->nodes_;
    Value found;
    for (std::uint32_t key = at_ + 1; key < nodes[at_].next; key = nodes[key + 1].next)
        if (reply_->sameName(nodes[key], name)) found = Value(reply_, key + 1);
    return found;
}

void JsonReply::Value::eachMember(void (*visit)(void*, std::string_view, const Value&), void* context) const {
    if (!IsObject()) return;
    const std::vector<Node>& nodes = reply_->nodes_;
    for (std::uint32_t key = at_ + 1; key < nodes[at_].next; key = nodes[key + 1].next) {
        const Node& k = nodes[key];
        std::string_view name = reply_->text_.substr(k.begin, k.end - k.begin);
        if (k.escaped) {
            reply_->scratch_.clear();
            decodeString(name.data(), name.data() + name.size(), &reply_->scratch_);
            name = reply_->scratch_;
        }
        visit(context, name, Value(reply_, key + 1));
    }
}

std::size_t JsonReply::Value::Size() const {
    if (!reply_) return 0;
    const std::vector<Node>& nodes = reply_->nodes_;
    const Node& n = nodes[at_];
    std::size_t count = 0;
    if (n.kind == Kind::Array) {
        for (std::uint32_t at = at_ + 1; at < n.next; at = nodes[at].next) ++count;
        return count;
    }
    if (n.kind != Kind::Object) return 0;
    // Names as the tree keys them: decoded, a repeated one once. Views into the
    // text; only escaped names are copied, all before any view of them is taken.
    std::size_t escaped = 0;
    for (std::uint32_t key = at_ + 1; key < n.next; key = nodes[key + 1].next) escaped += nodes[key].escaped;
    std::vector<std::string> decoded;
    decoded.reserve(escaped);
    thread_local std::vector<std::string_view> names;
    names.clear();
    for (std::uint32_t key = at_ + 1; key < n.next; key = nodes[key + 1].next) {
        const Node& k = nodes[key];
        const std::string_view raw = reply_->text_.substr(k.begin, k.end - k.begin);
        if (!k.escaped) {
            names.push_back(raw);
            continue;
        }
        decoded.emplace_back();
        decodeString(raw.data(), raw.data() + raw.size(), &decoded.back());
        names.push_back(decoded.back());
    }
    std::sort(names.begin(), names.end());
    return std::size_t(std::unique(names.begin(), names.end()) - names.begin());
}

std::string JsonReply::Value::Text() const {
    if (!reply_) return {};
    const Node& n = reply_->nodes_[at_];
    const char* from = reply_->text_.data() + n.begin;
    const char* to = reply_->text_.data() + n.end;
    std::string out;
    switch (n.kind) {
        case Kind::String:
            if (!n.escaped) return std::string(from, to);
            decodeString(from, to, &out);
            return out;
        case Kind::Integer: integerText(from, to, &out); return out;
        case Kind::Real: realText(from, to, &out); return out;
        case Kind::True: return "true";
        case Kind::False: return "false";
        default: return out;
    }
}
