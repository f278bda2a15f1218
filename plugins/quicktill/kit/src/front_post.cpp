#include "quicktill_kit/front_post.h"

#include "base/http_transport.h"

std::optional<std::string> PostToFrontEnd(const std::string& url, const std::string& body, std::size_t limit,
                                          int timeoutSeconds) {
    std::string reply;
    char transport[kHttpErrorTextSize] = {};
    if (HttpPostJson(url, body, reply, transport, timeoutSeconds) != 0 || reply.size() <= body.size())
        return std::nullopt;
    std::string answer = reply.substr(body.size());
    if (answer.size() > limit) answer.resize(limit);
    return answer;
}
