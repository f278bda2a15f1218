#pragma once

// The front-end simulator behind a narrow face, for tests that also include
// the terminal simulator (both simulators name a type sim::Script).

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace saletest {

struct SeenRequest {
    std::string transType;
    bool enveloped = false;
    std::string message;  // the JSON text (opened when enveloped)
    std::string packet;   // decoded TransDataReq, empty when none
    // What the server made of it: the reply it built (decoded TransDataRsp,
    // empty when none) and whether that reply reached the client's link.
    std::string replyPacket;
    std::string replyRetCode;
    bool replyDelivered = false;
};

struct CardProof {
    bool macOk = false;
    std::string pin;
};

class FrontEnd {
public:
    FrontEnd();
    ~FrontEnd();
    std::string url() const;
    std::vector<SeenRequest> requests() const;
    int count(const std::string& transType) const;
    void clear();
    void refuse(const std::string& transType, const std::string& retCode, const std::string& message,
                int times);
    void drop(const std::string& transType, int times);
    void delay(const std::string& transType, std::chrono::milliseconds d, int times);
    // A link fault in the simulator program's text form ("garble", "cut=40",
    // "twice", "drop,times=3" ...), for the next request unless it gives its
    // times; false when the text is not understood.
    bool fault(const std::string& transType, const std::string& script);
    void prompt(const std::string& message);
    // The next balance query reply carries these 12 digits of fen.
    void balance(const std::string& fen12);
    // The next void reply carries a MAC that does not match its bytes.
    void spoilNextVoidMac();
    // The next daily sign-in hands out a fully encrypted key block (type "0111").
    void signInEncrypted();
    // The next reprint answers that the order was made on the dial-up terminal.
    void reprintIsDialup();  // the next 1004 answers with a PromptMessage
    std::optional<SeenRequest> waitFor(const std::string& transType, std::chrono::milliseconds timeout) const;
    static CardProof check(const std::string& packet);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace saletest
