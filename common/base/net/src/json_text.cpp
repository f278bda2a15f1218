#include "base/json_text.h"

#include <json/reader.h>
#include <json/writer.h>

#include <cstring>
#include <exception>
#include <memory>
#include <sstream>

namespace {

const Json::StreamWriterBuilder& compactBuilder() {
    static const Json::StreamWriterBuilder builder = [] {
        Json::StreamWriterBuilder b;
        b["indentation"] = "";
        b["emitUTF8"] = true;  // without it GBK bytes are read as UTF-8 and turned into \u escapes
        b["commentStyle"] = "None";
        return b;
    }();
    return builder;
}

// A writer and a reader per thread, made once: making them from their builders
// costs as much as writing or reading a typical message. Neither is shared between
// threads; one that threw is made afresh.
struct ThreadJson {
    std::unique_ptr<Json::StreamWriter> writer;
    std::ostringstream out;
    std::unique_ptr<Json::CharReader> reader;
};

ThreadJson& threadJson() {
    thread_local ThreadJson json;
    return json;
}

const Json::CharReaderBuilder& readerBuilder() {
    static const Json::CharReaderBuilder builder = [] {
        Json::CharReaderBuilder b;
        b["collectComments"] = false;  // comments are allowed; nothing reads them back
        return b;
    }();
    return builder;
}

// The writer's quoting with emitUTF8: the quotation mark, the backslash and control
// characters escaped, every other byte (GBK included) as it is.
void appendQuoted(std::string& out, const char* text, std::size_t n) {
    static const char kHex[] = "0123456789abcdef";
    out += '"';
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    out += "\\u00";
                    out += kHex[c >> 4];
                    out += kHex[c & 15];
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    out += '"';
}

// Front-end messages hold only objects, texts and nulls: those are written here
// as jsoncpp's compact writer writes them (members in its map's byte order),
// without its per-object name lists and stream. False for anything else.
bool writeMessage(const Json::Value& v, std::string& out) {
    switch (v.type()) {
        case Json::nullValue:
            out += "null";
            return true;
        case Json::stringValue: {
            const char* begin = nullptr;
            const char* end = nullptr;
            if (!v.getString(&begin, &end)) return false;
            appendQuoted(out, begin, static_cast<std::size_t>(end - begin));
            return true;
        }
        case Json::objectValue: {
            out += '{';
            bool first = true;
            for (auto it = v.begin(); it != v.end(); ++it) {
                if (!first) out += ',';
                first = false;
                const char* end = nullptr;
                const char* name = it.memberName(&end);
                appendQuoted(out, name, static_cast<std::size_t>(end - name));
                out += ':';
                if (!writeMessage(*it, out)) return false;
            }
            out += '}';
            return true;
        }
        default:
            return false;
    }
}

// A reader of the plain JSON that front-end replies are: objects, arrays, texts
// (simple escapes), true, false and null. Anything else (numbers, \\u escapes,
// comments, trailing commas, text after the root, deep nesting, an error) it
// leaves to jsoncpp, which then reads the whole text as always. What it builds is
// the value jsoncpp builds from the same text; it saves jsoncpp's byte-by-byte
// token decoding, which is half of reading a goods batch.
class PlainJsonReader {
public:
    PlainJsonReader(const char* begin, const char* end) : p_(begin), end_(end) {}

    bool read(Json::Value& root) {
        skipBlanks();
        if (!value(root, 0)) return false;
        skipBlanks();
        return p_ == end_;
    }

private:
    static constexpr int kMaxDepth = 256;

    void skipBlanks() {
        while (p_ != end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\n' || *p_ == '\r')) ++p_;
    }
    bool literal(const char* word, std::size_t n) {
        if (static_cast<std::size_t>(end_ - p_) < n || std::memcmp(p_, word, n) != 0) return false;
        p_ += n;
        return true;
    }
    // A text after its opening quote: [begin, end) of its bytes when it has no
    // escape, else decoded into `scratch_`.
    bool text(const char*& begin, const char*& end) {
        const char* start = p_;
        while (p_ != end_ && *p_ != '"' && *p_ != '\\') ++p_;
        if (p_ == end_) return false;
        if (*p_ == '"') {
            begin = start;
            end = p_++;
            return true;
        }
        scratch_.assign(start, p_);
        while (p_ != end_) {
            const char c = *p_++;
            if (c == '"') {
                begin = scratch_.data();
                end = begin + scratch_.size();
                return true;
            }
            if (c != '\\') {
                scratch_ += c;
                continue;
            }
            if (p_ == end_) return false;
            switch (*p_++) {
                case '"':
                    scratch_ += '"';
                    break;
                case '\\':
                    scratch_ += '\\';
                    break;
                case '/':
                    scratch_ += '/';
                    break;
                case 'b':
                    scratch_ += '\b';
                    break;
                case 'f':
                    scratch_ += '\f';
                    break;
                case 'n':
                    scratch_ += '\n';
                    break;
                case 'r':
                    scratch_ += '\r';
                    break;
                case 't':
                    scratch_ += '\t';
                    break;
                default:
                    return false;  // \\u and the rest: jsoncpp's to read
            }
        }
        return false;
    }
    bool value(Json::Value& into, int depth) {
        if (p_ == end_ || depth > kMaxDepth) return false;
        switch (*p_) {
            case '{':
                return object(into, depth);
            case '[':
                return array(into, depth);
            case '"': {
                ++p_;
                const char* b = nullptr;
                const char* e = nullptr;
                if (!text(b, e)) return false;
                into = Json::Value(b, e);
                return true;
            }
            case 't':
                into = true;
                return literal("true", 4);
            case 'f':
                into = false;
                return literal("false", 5);
            case 'n':
                into = Json::Value();
                return literal("null", 4);
            default:
                return false;
        }
    }
    // Steps over a mark; true when it is there.
    bool take(char mark) {
        skipBlanks();
        if (p_ == end_ || *p_ != mark) return false;
        ++p_;
        skipBlanks();
        return true;
    }
    // After an opening mark or an item: the closing mark ends the container
    // (`closed`); otherwise a comma must follow, unless this is the first item.
    bool next(char close, bool first, bool& closed) {
        skipBlanks();
        closed = p_ != end_ && *p_ == close;
        if (closed) {
            ++p_;
            return true;
        }
        return first || take(',');
    }
    bool object(Json::Value& into, int depth) {
        ++p_;
        into = Json::Value(Json::objectValue);
        for (bool first = true, closed = false;; first = false) {
            if (!next('}', first, closed)) return false;
            if (closed) return true;
            if (p_ == end_ || *p_ != '"') return false;
            ++p_;
            const char* b = nullptr;
            const char* e = nullptr;
            if (!text(b, e)) return false;
            Json::Value* member = into.demand(b, e);  // a repeated name takes the later value
            if (!take(':') || !member || !value(*member, depth + 1)) return false;
        }
    }
    bool array(Json::Value& into, int depth) {
        ++p_;
        into = Json::Value(Json::arrayValue);
        Json::ArrayIndex i = 0;
        for (bool first = true, closed = false;; first = false) {
            if (!next(']', first, closed)) return false;
            if (closed) return true;
            if (!value(into[i++], depth + 1)) return false;
        }
    }

    const char* p_;
    const char* end_;
    std::string scratch_;
};

}  // namespace

std::string WriteJsonCompact(const Json::Value& value) {
    std::string text;
    text.reserve(1024);
    if (writeMessage(value, text)) return text += '\n';
    ThreadJson& json = threadJson();
    if (!json.writer) json.writer.reset(compactBuilder().newStreamWriter());
    json.out.str(std::string());
    json.out.clear();
    try {
        json.writer->write(value, &json.out);
    } catch (...) {
        json.writer.reset();
        throw;
    }
    json.out << '\n';
    return json.out.str();
}

bool ParseJsonText(const std::string& text, Json::Value& out) {
    out = Json::Value();
    if (PlainJsonReader(text.data(), text.data() + text.size()).read(out)) return true;
    return ParseJsonTextWithJsoncpp(text, out);
}

bool ParseJsonTextWithJsoncpp(const std::string& text, Json::Value& out) {
    ThreadJson& json = threadJson();
    if (!json.reader) json.reader.reset(readerBuilder().newCharReader());
    std::string errors;
    out = Json::Value();
    try {
        return json.reader->parse(text.data(), text.data() + text.size(), &out, &errors);
    } catch (const std::exception&) {
        // Nesting past the reader's stack limit is thrown, not reported: it is not JSON we read.
        json.reader.reset();
        return false;
    }
}

std::string JsonValueText(const Json::Value& v) {
    if (v.isString() || v.isBool() || v.isNumeric()) return v.asString();
    return {};
}

std::string JsonMemberText(const Json::Value& object, const char* name) {
    if (!object.isObject()) return {};
    const Json::Value* v = object.find(name, name + std::char_traits<char>::length(name));
    return v ? JsonValueText(*v) : std::string();
}
