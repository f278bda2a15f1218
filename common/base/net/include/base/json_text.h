#pragma once

#include <json/value.h>

#include <string>

// The compact text of a front-end message: no blanks, members in ascending byte order
// of their names, GBK bytes written through unchanged (only the quotation mark, the
// backslash and control characters are escaped), one line feed at the end.
std::string WriteJsonCompact(const Json::Value& value);

// Parses a JSON text (comments allowed); false when it is not JSON (nesting past the
// reader's depth limit included), with whatever the reader made of it in `out`.
bool ParseJsonText(const std::string& text, Json::Value& out);

// The text of member `name` of an object: strings as they are, numbers and booleans
// in their text form; empty for a missing member, null, an object or an array.
std::string JsonMemberText(const Json::Value& object, const char* name);
// The same text of one value.
std::string JsonValueText(const Json::Value& value);
