#include <curl/curl.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <system_error>

#include "versionkeeper/package.h"
#include "versionkeeper/update_log.h"

namespace {

void globalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_ALL); });
}

struct EasyDeleter {
    void operator()(CURL* h) const { curl_easy_cleanup(h); }
};

bool isHttpAddress(const std::string& url) {
    auto startsWith = [&](const char* scheme) {
        const std::size_t n = std::char_traits<char>::length(scheme);
        if (url.size() <= n) return false;
        for (std::size_t i = 0; i < n; ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
        return true;
    };
    return startsWith("http://") || startsWith("https://");
}

// One attempt's state, seen by the libcurl callbacks.
struct Transfer {
    CURL* handle = nullptr;
    std::string partPath;
    std::string localPath;  // the name the log shows
    std::FILE* file = nullptr;
    bool fileFailed = false;
    bool statusOk = false;
    long status = 0;
    curl_off_t received = 0;
    int lastPercent = -1;
    const ProgressFn* progress = nullptr;
    const platform::StopFlag* stop = nullptr;

    ~Transfer() {
        if (file) std::fclose(file);
    }

    bool openFile() {
        UpdateLog().Write("文件路径：%s", localPath.c_str());
        file = std::fopen(partPath.c_str(), "wb");
        if (!file) {
            UpdateLog().Write("创建文件失败，LastError:%d,请查找原因", errno);
            fileFailed = true;
        }
        return file != nullptr;
    }

    void report() {
        curl_off_t total = -1;
        curl_easy_getinfo(handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total);
        if (total <= 0 || !progress || !*progress) return;
        const int percent = static_cast<int>(static_cast<double>(received) / static_cast<double>(total) * 100.0);
        if (percent == lastPercent) return;  // one window call per percent, not per piece
        lastPercent = percent;
        (*progress)(percent);
    }
};

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* target) {
    auto* t = static_cast<Transfer*>(target);
    const std::size_t bytes = size * count;
    if (!t->file && !t->fileFailed) {
        curl_easy_getinfo(t->handle, CURLINFO_RESPONSE_CODE, &t->status);
        t->statusOk = t->status == 200;
        if (!t->statusOk) return bytes;  // an error page is read and dropped, never stored
        if (!t->openFile()) return 0;
    }
    if (!t->file) return t->statusOk ? 0 : bytes;
    if (std::fwrite(data, 1, bytes, t->file) != bytes) {
        UpdateLog().Write("创建文件失败，LastError:%d,请查找原因", errno);
        t->fileFailed = true;
        return 0;
    }
    t->received += static_cast<curl_off_t>(bytes);
    t->report();
    return bytes;
}

int onProgress(void* target, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* t = static_cast<Transfer*>(target);
    return t->stop && t->stop->requested() ? 1 : 0;
}

}  // namespace

DownloadResult DownloadFile(const std::string& url, const std::string& localPath, const ProgressFn& progress,
                            const platform::StopFlag* stop, const DownloadOptions& options) {
    globalInit();
    UpdateLog().Write("下载地址:%s", url.c_str());
    std::error_code ec;
    std::filesystem::remove(localPath, ec);  // an older package must not outlive a failed fetch
    std::unique_ptr<CURL, EasyDeleter> handle(curl_easy_init());
    if (!handle || !isHttpAddress(url)) {
        UpdateLog().Write("打开Http服务器连接失败，请查找原因!");
        return DownloadResult::SendFailed;
    }

    for (int attempt = 0;; ++attempt) {
        Transfer t;
        t.handle = handle.get();
        t.partPath = localPath + ".part";
        t.localPath = localPath;
        t.progress = &progress;
        t.stop = stop;
        CURL* h = handle.get();
        curl_easy_reset(h);
        curl_easy_setopt(h, CURLOPT_URL, url.c_str());
        curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
        curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connectTimeout.count()));
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(options.stallTimeout.count()));
        curl_easy_setopt(h, CURLOPT_USERAGENT, "versionkeeper");
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &onBody);
        curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
        curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &onProgress);
        curl_easy_setopt(h, CURLOPT_XFERINFODATA, &t);
        curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
        const CURLcode rc = curl_easy_perform(h);
        if (!t.file && !t.fileFailed) curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &t.status);

        DownloadResult result = DownloadResult::Transfer;
        if (t.fileFailed) {
            result = DownloadResult::FileFailed;
        } else if (rc == CURLE_OK && t.status != 200) {
            result = DownloadResult::BadStatus;
        } else if (rc == CURLE_OK) {
            // An empty body still makes an (empty) file.
            if (!t.file && !t.openFile()) {
                result = DownloadResult::FileFailed;
            } else if (std::fflush(t.file) != 0 || std::fclose(t.file) != 0) {
                t.file = nullptr;
                result = DownloadResult::FileFailed;
            } else {
                t.file = nullptr;
                std::filesystem::rename(t.partPath, localPath, ec);
                result = ec ? DownloadResult::FileFailed : DownloadResult::Ok;
            }
        }
        if (t.file) {
            std::fclose(t.file);
            t.file = nullptr;
        }
        if (result != DownloadResult::Ok) std::filesystem::remove(t.partPath, ec);

        curl_off_t connectTime = 0;
        curl_easy_getinfo(h, CURLINFO_CONNECT_TIME_T, &connectTime);
        const bool notConnected = rc == CURLE_COULDNT_CONNECT || (rc == CURLE_OPERATION_TIMEDOUT && connectTime == 0);
        if (result == DownloadResult::Transfer && notConnected && attempt < options.connectRetries &&
            !(stop && stop->requested()))
            continue;
        return result;
    }
}
