#include "base/url_opener.h"

#include <cctype>
#include <memory>
#include <mutex>

#include "base/daily_log.h"
#include "base/debug_out.h"
#include "platform/open_url.h"
#include "platform/private_file.h"

namespace {

using Opener = std::function<bool(const std::string&)>;

std::mutex& openerLock() {
    static std::mutex& lock = *new std::mutex;
    return lock;
}

std::shared_ptr<Opener>& installed() {
    static std::shared_ptr<Opener>& opener = *new std::shared_ptr<Opener>;
    return opener;
}

bool startsWithNoCase(const std::string& s, const char* prefix) {
    std::size_t i = 0;
    for (; prefix[i]; ++i)
        if (i >= s.size() || std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return s.size() > i;
}

bool desktopOpen(const std::string& address) {
    const platform::OpenUrlError rc = platform::OpenUrl(address);
    if (rc == platform::OpenUrlError::Ok) return true;
    WriteLog("打开网页", platform::OpenUrlErrorText(rc));
    return false;
}

}  // namespace

std::string PercentEncode(const std::string& value) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : value) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '.' || c == '_' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(digits[c >> 4]);
            out.push_back(digits[c & 0x0F]);
        }
    }
    return out;
}

bool IsWebAddress(const std::string& address) {
    if (!startsWithNoCase(address, "http://") && !startsWithNoCase(address, "https://")) return false;
    for (unsigned char c : address)
        if (c <= 0x20 || c == 0x7F) return false;
    return true;
}

bool OpenWebAddress(const std::string& address) {
    if (!IsWebAddress(address)) {
        WriteLog("打开网页", ("refused: not a web address: " + address.substr(0, 200)).c_str());
        return false;
    }
    std::shared_ptr<Opener> opener;
    {
        std::lock_guard<std::mutex> hold(openerLock());
        opener = installed();
    }
    return opener ? (*opener)(address) : desktopOpen(address);
}

namespace {
std::shared_ptr<Opener> currentOpener() {
    std::lock_guard<std::mutex> hold(openerLock());
    return installed();
}
}  // namespace

bool OpenMailAddress(const std::string& address) {
    if (!platform::IsMailAddress(address)) {
        WriteLog("打开邮件", "refused: not a mail address");
        return false;
    }
    if (auto opener = currentOpener()) return (*opener)("mailto:" + address);
    const platform::OpenUrlError rc = platform::OpenMailTo(address);
    if (rc != platform::OpenUrlError::Ok) WriteLog("打开邮件", platform::OpenUrlErrorText(rc));
    return rc == platform::OpenUrlError::Ok;
}

bool OpenPrivatePage(const std::string& path) {
    if (!platform::IsPrivateFile(path)) {
        WriteLog("打开网页", "refused: not a private page");
        return false;
    }
    if (auto opener = currentOpener()) return (*opener)("file://" + path);
    const platform::OpenUrlError rc = platform::OpenLocalPage(path);
    if (rc != platform::OpenUrlError::Ok) WriteLog("打开网页", platform::OpenUrlErrorText(rc));
    return rc == platform::OpenUrlError::Ok;
}

void SetUrlOpener(std::function<bool(const std::string& address)> opener) {
    std::lock_guard<std::mutex> hold(openerLock());
    if (opener)
        installed() = std::make_shared<Opener>(std::move(opener));
    else
        installed().reset();
}
