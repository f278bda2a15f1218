#pragma once

// The front-end simulator behind a narrow face, for tests that also include
// the terminal simulator (both simulators name a type sim::Script).

#include <json/value.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sim/passthrough_replies.h"

namespace pospt {

struct Seen {
    std::string transType;
    Json::Value message;
    std::string packet;  // TransDataReq decoded
    // What the server made of it: whether it built an answer with RetCode
    // "00", and whether that answer reached the client's link.
    bool answeredOk = false;
    bool delivered = false;
};

class FrontEnd {
public:
    FrontEnd();
    ~FrontEnd();
    std::string url() const;
    std::vector<Seen> requests(const std::string& transType) const;
    void clear();
    // The next 4001 answers, one each, in order.
    void relayAnswer(const sim::RelayAnswerSpec& spec);
    // The next reply to that TransType built from the request message.
    void reply(const std::string& transType, std::function<Json::Value(const Json::Value&)> build, int times = 1);
    // The next reply's body as given (JSON or not).
    void replyText(const std::string& transType, const std::string& body, int times = 1);
    void drop(const std::string& transType, int times = 1);
    // A link fault in the simulator program's text form ("garble", "cut=40",
    // "twice" ...), for the next request unless it gives its times; false
    // when the text is not understood.
    bool fault(const std::string& transType, const std::string& script);
    void delay(const std::string& transType, std::chrono::milliseconds d, int times = 1);
    // The default reply of a TransType.
    static Json::Value defaultReply(const std::string& transType, const Json::Value& message);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace pospt
