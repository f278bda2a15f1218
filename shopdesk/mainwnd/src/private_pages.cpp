#include "mainwnd/private_pages.h"

#include <mutex>

#include "base/daily_log.h"
#include "base/url_opener.h"
#include "platform/private_file.h"

namespace privatepages {
namespace {

struct Page {
    std::string path;
    std::chrono::steady_clock::time_point shown;
};

std::mutex& Lock() {
    static std::mutex& lock = *new std::mutex;
    return lock;
}
std::vector<Page>& Pages() {
    static std::vector<Page>& pages = *new std::vector<Page>;
    return pages;
}

}  // namespace

bool Show(const std::string& html) {
    const auto file = platform::WritePrivateFile("page", ".html", html);
    if (!file) {
        WriteLog("主界面修改html失败", "页面写入失败");
        return false;
    }
    const std::string path = file->string();
    {
        std::lock_guard<std::mutex> hold(Lock());
        Pages().push_back({path, std::chrono::steady_clock::now()});
    }
    if (OpenPrivatePage(path)) return true;
    std::lock_guard<std::mutex> hold(Lock());
    platform::RemovePrivateFile(path);
    auto& pages = Pages();
    for (auto it = pages.begin(); it != pages.end(); ++it)
        if (it->path == path) {
            pages.erase(it);
            break;
        }
    return false;
}

void Sweep(std::chrono::seconds age) {
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard<std::mutex> hold(Lock());
    auto& pages = Pages();
    for (auto it = pages.begin(); it != pages.end();) {
        if (now - it->shown >= age) {
            platform::RemovePrivateFile(it->path);
            it = pages.erase(it);
        } else {
            ++it;
        }
    }
}

void RemoveAll() {
    std::lock_guard<std::mutex> hold(Lock());
    for (const auto& p : Pages()) platform::RemovePrivateFile(p.path);
    Pages().clear();
}

std::vector<std::string> Kept() {
    std::lock_guard<std::mutex> hold(Lock());
    std::vector<std::string> out;
    for (const auto& p : Pages()) out.push_back(p.path);
    return out;
}

}  // namespace privatepages
