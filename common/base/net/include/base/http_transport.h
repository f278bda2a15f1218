#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// HTTP exchanges of the client programs, on libcurl. Each call runs on the caller's
// thread and keeps nothing of one transfer for the next (no connection either: each
// post has its own), so threads may post at the same time.

// Size of the error text that the transfers write (libcurl's error buffer).
inline constexpr std::size_t kHttpErrorTextSize = 256;

// The most a reply may hold, the posted body included. The biggest legitimate
// answers (a goods batch, an order list) are well under a megabyte; a peer
// that sends more is broken or hostile and must not fill the memory.
inline constexpr std::size_t kHttpReplyMax = 64u << 20;

// POSTs `body` (its bytes up to the first zero, unchanged: GBK) to `url` with the
// header "Content-Type: textml", following redirects to http/https addresses only.
// On a performed transfer `reply` becomes the body followed by every byte received
// (an HTTP error status with a body counts as an answer); on a failed one `reply` is
// left as it was and `errorText` (at least kHttpErrorTextSize bytes, may be null)
// gets libcurl's message (for a reply past kHttpReplyMax: "Reply larger than
// 67108864 bytes"). Returns 0 when the transfer was set up and performed,
// whether or not it succeeded; 1 when it could not be set up.
int HttpPostJson(const std::string& url, std::string body, std::string& reply, char* errorText,
                 int timeoutSeconds);

// While one lives on a thread, every diagnostic line the transfers of that
// thread write to the standard error stream is handed to `sink` too (without
// its line end); the one made last wins, the one before comes back after it.
class HttpDiagnostics {
public:
    explicit HttpDiagnostics(std::function<void(const std::string& line)> sink);
    ~HttpDiagnostics();
    HttpDiagnostics(const HttpDiagnostics&) = delete;
    HttpDiagnostics& operator=(const HttpDiagnostics&) = delete;

private:
    std::function<void(const std::string&)> sink_;
    HttpDiagnostics* before_;
};

// Fetches `url` into the file `path` with "user:password" authentication. The file
// is opened (emptied) only when the first bytes arrive. An HTTP error status, a stall
// of a minute, a file that cannot be written or a body past `maxBytes` (an endless
// one would fill the disk) fail the download (1) and remove what was written; 0 when
// the download was performed.
int HttpDownloadToFile(const std::string& url, const std::string& path, const std::string& user,
                       const std::string& password, std::uint64_t maxBytes = UINT64_MAX);

// libcurl write callbacks: append to a std::string, whose whole text the module
// keeps a copy of (CurlReplyCopy), refusing (0) what would take it past
// kHttpReplyMax; write to a (path, file) target.
std::size_t CurlWriteToString(char* data, std::size_t size, std::size_t count, void* target);
// The module's copy of the text that CurlWriteToString last appended to.
std::string CurlReplyCopy();
std::size_t CurlWriteToFile(char* data, std::size_t size, std::size_t count, void* target);
