#include "base/json_text.h"

#include <json/reader.h>
#include <json/writer.h>

#include <exception>
#include <memory>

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

}  // namespace

std::string WriteJsonCompact(const Json::Value& value) {
    return Json::writeString(compactBuilder(), value) + "\n";
}

bool ParseJsonText(const std::string& text, Json::Value& out) {
    static const Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    out = Json::Value();
    try {
        return reader->parse(text.data(), text.data() + text.size(), &out, &errors);
    } catch (const std::exception&) {
        // Nesting past the reader's stack limit is thrown, not reported: it is not JSON we read.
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
