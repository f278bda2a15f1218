#include "platform/open_url.h"

#include <cerrno>
#include <string>

#include "platform/process.h"

namespace platform {
namespace {

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = s[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c | 0x20);
        if (c != prefix[i]) return false;
    }
    return true;
}

}  // namespace

const char* OpenUrlErrorText(OpenUrlError e) {
    switch (e) {
        case OpenUrlError::Ok: return "ok";
        case OpenUrlError::NotAllowed: return "only http and https addresses are opened";
        case OpenUrlError::BadUrl: return "malformed address";
        case OpenUrlError::NoOpener: return "no desktop opener installed";
        case OpenUrlError::Failed: return "the opener failed";
    }
    return "unknown";
}

namespace {
OpenUrlError StartOpener(const std::string& target) {
    Process opener;
    switch (opener.Start("xdg-open", {target})) {
        case ProcessError::Ok: return OpenUrlError::Ok;  // reaped in the background
        case ProcessError::NotFound: return OpenUrlError::NoOpener;
        default: return OpenUrlError::Failed;
    }
}

bool MailChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
           c == '_' || c == '+';
}
}  // namespace

bool IsMailAddress(std::string_view address) {
    const std::size_t at = address.find('@');
    if (at == 0 || at == std::string_view::npos || at + 1 >= address.size() || address.size() > 254) return false;
    if (address.find('@', at + 1) != std::string_view::npos) return false;
    const std::string_view domain = address.substr(at + 1);
    if (domain.find('.') == std::string_view::npos || domain.front() == '.' || domain.back() == '.') return false;
    for (char c : address)
        if (c != '@' && !MailChar(c)) return false;
    return address.front() != '-';
}

OpenUrlError OpenMailTo(std::string_view address) {
    if (!IsMailAddress(address)) return OpenUrlError::BadUrl;
    return StartOpener("mailto:" + std::string(address));
}

OpenUrlError OpenUrl(std::string_view url) {
    std::size_t rest = 0;
    if (StartsWithNoCase(url, "https://")) rest = 8;
    else if (StartsWithNoCase(url, "http://")) rest = 7;
    else return OpenUrlError::NotAllowed;
    if (url.size() > 8192 || rest >= url.size() || url[rest] == '/' || url[rest] == '?' || url[rest] == '#')
        return OpenUrlError::BadUrl;
    for (unsigned char c : url)
        if (c <= 0x20 || c >= 0x7F) return OpenUrlError::BadUrl;
    return StartOpener(std::string(url));
}

}  // namespace platform
