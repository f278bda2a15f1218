// Feeds arbitrary bytes as a front-end reply to everything that reads one: the JSON
// readers (the in-place one must read it as the tree reader does), the text check of
// the result code, the text cutters and the trace filter.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/debug_out.h"
#include "base/helpers.h"
#include "base/json_text.h"
#include "base/server_request.h"
#include "json_agreement.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string raw(reinterpret_cast<const char*>(data), size);
    if (const std::string d = json_agreement::Disagreement(raw); !d.empty()) {
        std::fprintf(stderr, "the in-place reader parts from the tree: %s\n", d.c_str());
        std::abort();
    }
    Json::Value reply;
    (void)ParseJsonText(raw, reply);
    (void)JsonMemberText(reply, "RetCode");
    if (reply.isObject())
        if (const Json::Value* inner = reply.find("bankData0", "bankData0" + 9))
            (void)JsonMemberText(*inner, "bankName");

    static CServerRequest request;
    char message[kRequestMessageSize] = {};
    (void)request.CheckReplyCode(raw, message);
    for (const char* key : {"FeePayFlag", "RetCode", "userData", ""})
        (void)request.ReplyTextValue(raw, key, ":", ",");
    (void)JsonValueToText(raw, "RetCode", "\":\"", "\"");
    (void)JsonValueToText(raw, "", "", "");
    (void)RedactSecrets(raw);
    return 0;
}
