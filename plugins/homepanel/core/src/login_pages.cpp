#include "homepanel/login_pages.h"

#include <chrono>
#include <filesystem>
#include <mutex>
#include <vector>

#include "base/url_opener.h"
#include "platform/private_file.h"

namespace {

class LoginPages {
public:
    ~LoginPages() {
        std::lock_guard<std::mutex> hold(lock_);
        for (const auto& p : pages_) platform::RemovePrivateFile(p.path);
    }
    bool Show(const std::string& html) {
        std::lock_guard<std::mutex> hold(lock_);
        const auto now = std::chrono::steady_clock::now();
        for (auto it = pages_.begin(); it != pages_.end();) {
            if (now - it->made < kKeepFor) {
                ++it;
                continue;
            }
            platform::RemovePrivateFile(it->path);
            it = pages_.erase(it);
        }
        const auto file = platform::WritePrivateFile("temp", ".html", html);
        if (!file) return false;
        pages_.push_back({*file, now});
        return OpenPrivatePage(file->string());
    }

private:
    static constexpr std::chrono::seconds kKeepFor{30};
    struct Page {
        std::filesystem::path path;
        std::chrono::steady_clock::time_point made;
    };
    std::mutex lock_;
    std::vector<Page> pages_;
};

}  // namespace

bool ShowLoginPage(const std::string& html) {
    static LoginPages pages;
    return pages.Show(html);
}
