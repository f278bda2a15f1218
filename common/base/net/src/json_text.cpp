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

}  // namespace

std::string WriteJsonCompact(const Json::Value& value) {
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

std::string JsonValueText(const Json::Value& v) {
    if (v.isString() || v.isBool() || v.isNumeric()) return v.asString();
    return {};
}

std::string JsonMemberText(const Json::Value& object, const char* name) {
    if (!object.isObject()) return {};
    const Json::Value* v = object.find(name, name + std::char_traits<char>::length(name));
    return v ? JsonValueText(*v) : std::string();
}
