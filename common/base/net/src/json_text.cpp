#include "base/json_text.h"

#include <json/reader.h>
#include <json/writer.h>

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
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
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

std::string JsonMemberText(const Json::Value& object, const char* name) {
    if (!object.isObject()) return {};
    const Json::Value* v = object.find(name, name + std::char_traits<char>::length(name));
    if (!v) return {};
    if (v->isString()) return v->asString();
    if (v->isBool() || v->isNumeric()) return v->asString();
    return {};
}
