#pragma once

// The front end's binding, login and order-information replies for the tests,
// behind the narrow face (see outside_fe.h).

#include <json/value.h>

#include <string>

namespace outsidetest {

Json::Value BindingReply(const Json::Value& m);
Json::Value LoginReply(const Json::Value& m);
Json::Value OrderInfoReply(const Json::Value& m, const std::string& info);
std::string SealedPassword(const std::string& password, const std::string& keyHex);
std::string TripleDesHex(const std::string& keyHex, const std::string& dataHex);
std::string ProgramKeyHex();
std::string InitialKeyHex();
std::string ClientTail();

}  // namespace outsidetest
