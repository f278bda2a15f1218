#include "login_fe.h"

#include "sim/frontend_cipher.h"
#include "sim/terminal_login_replies.h"

namespace outsidetest {

Json::Value BindingReply(const Json::Value& m) {
    return sim::terminalBindingReply(m);
}
Json::Value LoginReply(const Json::Value& m) {
    return sim::terminalLoginReply(m);
}
Json::Value OrderInfoReply(const Json::Value& m, const std::string& info) {
    return sim::orderInfoReply(m, info);
}
std::string SealedPassword(const std::string& password, const std::string& keyHex) {
    return sim::terminalPassword(password, keyHex);
}
std::string TripleDesHex(const std::string& keyHex, const std::string& dataHex) {
    const auto out = sim::cipher::tripleDesEcb(*sim::cipher::fromHex(keyHex), *sim::cipher::fromHex(dataHex), true);
    return out ? sim::cipher::toHex(*out) : std::string();
}
std::string ProgramKeyHex() {
    return sim::TerminalLoginKeys::kProgramKey;
}
std::string InitialKeyHex() {
    return sim::TerminalLoginKeys::kInitialKey;
}
std::string ClientTail() {
    return sim::TerminalLoginKeys::kClientTail;
}

}  // namespace outsidetest
