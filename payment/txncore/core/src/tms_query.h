#pragma once

// The terminal-management version query "103": a 2-byte big-endian length, the
// routing prefix 60 00 02 00 00, a fixed-layout body and an XOR check byte.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/socket.h"

namespace txncore {

struct TmsQueryRecord;

inline constexpr std::size_t kTmsRequestBody = 150;
// The reply fields read reach offset 114.
inline constexpr std::size_t kTmsReplyMinBody = 115;
inline constexpr std::size_t kTmsMaxFrame = 4096;

std::uint8_t XorCheck(const std::uint8_t* bytes, std::size_t length);
// The 150-byte request body.
std::string TmsRequestBody(const TmsQueryRecord& record, const char* queryCode);
// The text of a response code ("未知返回码" for one not listed).
const char* TmsResponseText(const std::string& code);

// Reads a reply body: 0 with the level and last version, -1 for a short body
// or a response code other than "00" (`code` then holds it when it was there).
int ParseTmsReply(const std::string& body, TmsQueryRecord& record, std::string* code = nullptr);

// 0 / -1, as the steps of the query.
int TmsSendFrame(platform::TcpClient& socket, const std::string& body, int checkFlag);
int TmsReceiveFrame(platform::TcpClient& socket, std::string& body, int checkFlag);
int TmsRequest(platform::TcpClient& socket, TmsQueryRecord& record, const char* queryCode);
int TmsConnectAndQuery(const std::string& host, std::uint16_t port, TmsQueryRecord& record);
// The server from the settings "TmsHost" and "TmsPort" (default port 3459).
int TmsQuery(TmsQueryRecord& record);

}  // namespace txncore
