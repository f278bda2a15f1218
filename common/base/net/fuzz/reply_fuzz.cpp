// Feeds arbitrary bytes as a front-end reply to everything that reads one: the JSON
// readers, the text check of the result code, the text cutters and the trace filter.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/debug_out.h"
#include "base/helpers.h"
#include "base/json_text.h"
#include "base/server_request.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string raw(reinterpret_cast<const char*>(data), size);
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
