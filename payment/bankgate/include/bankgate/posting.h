#pragma once

#include <string>
#include <vector>

#include <json/json.h>

namespace bankgate {

// One POST of `request` to `url`. `reply` becomes the request text followed by
// the server's answer; on a failed transfer it stays as it was and `errorText`
// (1024 bytes) gets libcurl's message. 0 when the transfer was set up, 1 when not.
int PostJson(const std::string& url, const std::string& request, std::string& reply, int timeoutSeconds,
             char* errorText);
// The server's answer in a reply of PostJson: what follows the request.
std::string AnswerOf(const std::string& reply, const std::string& request);

void MakeAppHead(const std::string& transType, Json::Value& head);
std::string NowHhmmss();
std::string GetLocalIp();
int HexTextToBin(int length, unsigned char* out, int capacity, const char* hex);
void SplitText(const std::string& text, std::vector<std::string>& pieces, char separator);
void DebugPrintNumber(int n);

}  // namespace bankgate
