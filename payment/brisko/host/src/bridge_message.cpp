#include "host/bridge_message.h"

#include <json/json.h>

#include <sstream>

namespace briskohost {

namespace {

// A member as text: strings as they are, numbers and booleans in their text
// form (a page may send 0 for "0"); objects, arrays and null are refused.
bool AsText(const Json::Value& v, std::string& out) {
    if (!v.isString() && !v.isNumeric() && !v.isBool()) return false;
    out = v.asString();
    return true;
}

// An optional text member: absent is fine, the wrong type is not.
bool OptionalText(const Json::Value& m, const char* name, std::optional<std::string>& out) {
    if (!m.isMember(name)) return true;
    std::string text;
    if (!AsText(m[name], text)) return false;
    out = std::move(text);
    return true;
}

Request Create(const Json::Value& m) {
    CreateRequest r;
    if (!m["clsid"].isString()) return BadRequest{"created", "clsid is not a text"};
    r.clsid = m["clsid"].asString();
    if (!OptionalText(m, "caption", r.caption)) return BadRequest{"created", "caption is not a text"};
    if (!OptionalText(m, "webctl", r.webctl)) return BadRequest{"created", "webctl is not a text"};
    return r;
}

Request Call(const Json::Value& m) {
    CallRequest r;
    if (m.isMember("seq")) {
        if (!m["seq"].isInt64()) return BadRequest{"result", "seq is not a whole number"};
        r.seq = m["seq"].asInt64();
    }
    auto bad = [&r](const char* why) { return BadRequest{"result", why, r.seq}; };
    if (m.isMember("kind")) {
        const Json::Value& k = m["kind"];
        if (!k.isString()) return bad("kind is not a text");
        const std::string kind = k.asString();
        if (kind == "get")
            r.kind = CallKind::Get;
        else if (kind == "put")
            r.kind = CallKind::Put;
        else if (kind == "method")
            r.kind = CallKind::Method;
        else
            return bad("unknown kind");
    }
    if (m.isMember("dispid")) {
        if (!m["dispid"].isInt()) return bad("dispid is not a whole number");
        r.dispid = m["dispid"].asInt();
    } else {
        if (!m["name"].isString()) return bad("name is not a text");
        r.name = m["name"].asString();
    }
    if (m.isMember("args")) {
        const Json::Value& a = m["args"];
        if (!a.isArray()) return bad("args is not a list");
        if (a.size() > kCallArgsMax) return bad("too many args");
        for (const auto& v : a) {
            std::string text;
            if (!AsText(v, text)) return bad("an arg is not a text");
            r.args.push_back(std::move(text));
        }
    }
    return r;
}

}  // namespace

Request ParseRequest(const std::string& text) {
    Json::Value m;
    try {
        Json::CharReaderBuilder b;
        b["stackLimit"] = kMessageDepthMax;
        b["failIfExtra"] = true;
        std::string errors;
        std::istringstream in(text);
        if (!Json::parseFromStream(b, in, &m, &errors) || !m.isObject())
            return BadRequest{"error", "not a JSON object"};
    } catch (const std::exception&) {
        return BadRequest{"error", "not a JSON object"};  // nested too deep
    }
    const Json::Value& op = m["op"];
    if (!op.isString()) return BadRequest{"error", "unknown op"};
    const std::string name = op.asString();
    if (name == "create") return Create(m);
    if (name == "call") return Call(m);
    if (name == "close") return CloseRequest{};
    return BadRequest{"error", "unknown op"};
}

}  // namespace briskohost
