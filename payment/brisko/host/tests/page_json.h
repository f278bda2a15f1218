#pragma once
// The bridge's and the browser's JSON messages as the tests read and write them.
#include <json/json.h>

#include <sstream>
#include <string>

namespace briskohost::test {

inline Json::Value Parse(const std::string& text) {
    Json::Value v;
    Json::CharReaderBuilder b;
    std::istringstream in(text);
    std::string errors;
    Json::parseFromStream(b, in, &v, &errors);
    return v;
}

inline std::string Compact(const Json::Value& v) {
    Json::StreamWriterBuilder b;
    b["indentation"] = "";
    b["emitUTF8"] = true;
    return Json::writeString(b, v);
}

}  // namespace briskohost::test
