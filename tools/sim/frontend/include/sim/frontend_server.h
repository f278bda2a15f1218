#pragma once

#include <json/value.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sim {

// The envelope key of the test front end (32 hexadecimal digits); the product
// ships the same value as the default of its setting.
inline constexpr const char* kEnvelopeTestKey = "A7C2E95B40D6F18374BE2C90D5A16F3E";

// One request as it arrived.
struct RecordedRequest {
    std::string method;
    std::string path;
    std::vector<std::pair<std::string, std::string>> headers;  // as sent, ordered by name
    std::string body;                                          // byte for byte
    bool enveloped = false;                                    // the body began with "1111"
    std::string opened;     // the decrypted JSON text of an envelope that opened
    std::string transType;  // AppHead.TransType; empty when it could not be read
    std::string error;      // why the message was refused; empty when it was routed
    // Filled once the answer has gone (empty while a delay runs or after a
    // drop; a cut answer keeps what was built and counts as dropped).
    int replyStatus = 0;
    std::string replyBody;  // as sent (sealed when the request was enveloped)
    std::string replyJson;  // the reply before sealing
    bool dropped = false;

    // The first header of that name (case-insensitive), empty when absent.
    std::string header(const std::string& name) const;
    // The JSON message: the opened text of an envelope, else the body.
    const std::string& message() const { return enveloped ? opened : body; }
};

// Builds the reply JSON for a request; `message` is the parsed request.
using ReplyBuilder = std::function<Json::Value(const RecordedRequest& request, const Json::Value& message)>;

// What the server does with the next matching request(s). Without text or
// builder the answer is the default one, after the delay and with the status.
struct Script {
    std::optional<std::string> text;  // reply body as given (GBK bytes, JSON or not)
    ReplyBuilder builder;             // reply as a function of the request
    std::chrono::milliseconds delay{0};
    int status = 200;
    bool drop = false;  // close the connection without any answer
    bool raw = false;   // send the reply as given even to an enveloped request
    int times = -1;     // how many requests it serves; -1 every request from now on
};

// Faults of the link, applied to a script's answer as it would go out (after
// sealing).
struct LinkFault {
    bool garble = false;                  // a run of its bytes overwritten, so it neither opens nor parses
    std::optional<std::size_t> cutAfter;  // only the first N bytes of the HTTP answer, then the link closes
    bool twice = false;                   // the whole answer is written once more behind the first
    bool endless = false;                 // the answer, then bytes without end and without a length
};

struct FaultScript {
    Script script;
    LinkFault link;
};

// Parts for FrontEndServer::script(code, parts...).
struct Reply {
    std::string text;
};
struct ReplyWith {
    ReplyBuilder builder;
};
struct Delay {
    std::chrono::milliseconds value;
};
struct Status {
    int value;
};
struct Drop {};
struct Raw {};
struct Times {
    int value;
};
struct Garble {};
struct CutAfter {
    std::size_t bytes;
};
struct Twice {};
struct Endless {};

// A fault script from its text form, as the simulator program takes it:
// "delay=<ms>", "drop", "garble", "cut=<bytes>", "twice", "endless", "status=<code>",
// joined by ',' (for example "delay=70000" or "twice,delay=20"); "times=<n>"
// limits it. nullopt when a part is not understood.
std::optional<FaultScript> parseFaultScript(const std::string& text);

struct FrontEndOptions {
    std::string host = "127.0.0.1";
    int port = 0;  // 0: a free port chosen by the system
    std::string envelopeKeyHex = kEnvelopeTestKey;
    // Called for each request once it is recorded, on the server's worker
    // threads (several at once when requests overlap).
    std::function<void(const RecordedRequest&)> onRequest;
};

// A simulated front-end server: HTTP POST of JSON messages routed by
// AppHead.TransType, the "1111" envelope, scripts, default replies, and a record
// of every request. Runs on its own thread; stops and joins in its destructor.
class FrontEndServer {
public:
    explicit FrontEndServer(FrontEndOptions options = {});
    ~FrontEndServer();
    FrontEndServer(const FrontEndServer&) = delete;
    FrontEndServer& operator=(const FrontEndServer&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:<port>"; every path is served.
    std::string baseUrl() const;
    // The front-end address as clients configure it: baseUrl() + "/cgi-bin/entrans".
    std::string url() const;
    const std::string& envelopeKeyHex() const { return options_.envelopeKeyHex; }

    // Scripts are kept per TransType ("*" matches any request, after the
    // specific ones) and served in the order they were added.
    void script(const std::string& transType, Script s, LinkFault link = {});
    template <class... Parts>
    void script(const std::string& transType, Parts&&... parts) {
        FaultScript f;
        (apply(f, std::forward<Parts>(parts)), ...);
        script(transType, std::move(f.script), f.link);
    }
    // A fault script in its text form (parseFaultScript) for the next request
    // of that TransType, or as many as its "times=" says; false when not understood.
    bool fault(const std::string& transType, const std::string& text);
    void clearScripts();

    // The requests in order of arrival (a body over 8 MB is refused unrecorded).
    std::vector<RecordedRequest> requests() const;
    std::size_t requestCount() const;
    // How many of them were of that TransType.
    std::size_t requestCount(const std::string& transType) const;
    void clearRequests();
    // Waits until at least n requests have arrived.
    bool waitForRequests(std::size_t n, std::chrono::milliseconds timeout) const;
    // Waits for the first request of that TransType (among all recorded so far).
    std::optional<RecordedRequest> waitForTransType(const std::string& transType,
                                                    std::chrono::milliseconds timeout) const;
    // Waits until the request at that index has been answered (or dropped).
    std::optional<RecordedRequest> waitForReply(std::size_t index, std::chrono::milliseconds timeout) const;

    class Impl;

private:
    static void apply(FaultScript& f, Reply p) { f.script.text = std::move(p.text); }
    static void apply(FaultScript& f, ReplyWith p) { f.script.builder = std::move(p.builder); }
    static void apply(FaultScript& f, Delay p) { f.script.delay = p.value; }
    static void apply(FaultScript& f, Status p) { f.script.status = p.value; }
    static void apply(FaultScript& f, Drop) { f.script.drop = true; }
    static void apply(FaultScript& f, Raw) { f.script.raw = true; }
    static void apply(FaultScript& f, Times p) { f.script.times = p.value; }
    static void apply(FaultScript& f, Garble) { f.link.garble = true; }
    static void apply(FaultScript& f, CutAfter p) { f.link.cutAfter = p.bytes; }
    static void apply(FaultScript& f, Twice) { f.link.twice = true; }
    static void apply(FaultScript& f, Endless) { f.link.endless = true; }

    FrontEndOptions options_;
    int port_ = 0;
    std::unique_ptr<Impl> impl_;
};

// Compact JSON as the product writes it: members in ascending order, no blanks,
// GBK bytes passed through unescaped, one line feed at the end.
std::string writeJson(const Json::Value& value);
// Parses a JSON text; nullopt with the reason in *error when it is not JSON.
std::optional<Json::Value> parseJson(const std::string& text, std::string* error = nullptr);

}  // namespace sim
