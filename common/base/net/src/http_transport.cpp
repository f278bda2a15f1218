#include "base/http_transport.h"

#include <curl/curl.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>

namespace {

thread_local HttpDiagnostics* t_diagnostics = nullptr;
thread_local const std::function<void(const std::string&)>* t_sink = nullptr;

// A diagnostic line: the standard error stream, and the thread's sink.
void Diagnose(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Diagnose(const char* format, ...) {
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    std::fprintf(stderr, "%s\n", line);
    if (t_sink && *t_sink) (*t_sink)(line);
}

// libcurl's global state is made once per process and never torn down: a cleanup
// while another thread posts is not safe.
void globalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_ALL); });
}

struct EasyDeleter {
    void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
struct ListDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;
using HeaderList = std::unique_ptr<curl_slist, ListDeleter>;

// Everything one post owns; nothing of it outlives the call.
struct PostTransfer {
    Easy handle;
    HeaderList headers;
    char error[CURL_ERROR_SIZE] = {};
    std::string reply;  // the body, then every byte received (the posted bytes are apart)
};

void copyError(char* out, const char* error, CURLcode code) {
    if (!out) return;
    const char* text = error && *error ? error : curl_easy_strerror(code);
    std::snprintf(out, kHttpErrorTextSize, "%s", text);
}

void limitProtocols(CURL* h) {
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);  // time-outs without signals: safe on worker threads
}

bool HttpInitConnection(const std::string& body, PostTransfer& t, const std::string& url,
                        int timeoutSeconds) {
    globalInit();
    t.handle.reset(curl_easy_init());
    if (!t.handle) {
        Diagnose("Failed to create Json::CURL connection");
        return false;
    }
    CURL* h = t.handle.get();
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE, static_cast<long>(std::strlen(body.c_str())));
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.c_str());
    CURLcode rc = curl_easy_setopt(h, CURLOPT_ERRORBUFFER, t.error);
    if (rc != CURLE_OK) {
        Diagnose("Failed to set error buffer [%d]", static_cast<int>(rc));
        return false;
    }
    if (curl_easy_setopt(h, CURLOPT_URL, url.c_str()) != CURLE_OK) {
        Diagnose("Failed to set URL [%s]", t.error);
        return false;
    }
    if (curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L) != CURLE_OK) {
        Diagnose("Failed to set redirect option [%s]", t.error);
        return false;
    }
    if (curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &CurlWriteToString) != CURLE_OK) {
        Diagnose("Failed to set writer [%s]", t.error);
        return false;
    }
    if (curl_easy_setopt(h, CURLOPT_WRITEDATA, &t.reply) != CURLE_OK) {
        Diagnose("Failed to set write data [%s]", t.error);
        return false;
    }
    limitProtocols(h);
    curl_easy_setopt(h, CURLOPT_TIMEOUT, static_cast<long>(timeoutSeconds));
    curl_easy_setopt(h, CURLOPT_HEADER, 0L);
    t.headers.reset(curl_slist_append(nullptr, "Content-Type: textml"));
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, t.headers.get());
    return true;
}

// The module's copy of the reply text a transfer has made so far (the last one to
// receive wins when transfers overlap).
struct ReplyCopy {
    std::mutex lock;
    std::string text;
    const std::string* of = nullptr;  // the target it copies
};

ReplyCopy& replyCopy() {
    static ReplyCopy& copy = *new ReplyCopy;  // never destroyed: a worker may post at exit
    return copy;
}

struct FileTarget {
    std::string path;
    FILE* file = nullptr;
    bool failed = false;
};

}  // namespace

HttpDiagnostics::HttpDiagnostics(std::function<void(const std::string& line)> sink)
    : sink_(std::move(sink)), before_(t_diagnostics) {
    t_diagnostics = this;
    t_sink = &sink_;
}

HttpDiagnostics::~HttpDiagnostics() {
    t_diagnostics = before_;
    t_sink = before_ ? &before_->sink_ : nullptr;
}

std::size_t CurlWriteToString(char* data, std::size_t size, std::size_t count, void* target) {
    auto* out = static_cast<std::string*>(target);
    if (!out) return 0;
    const std::size_t n = size * count;
    const std::size_t before = out->size();
    out->append(data, n);
    ReplyCopy& copy = replyCopy();
    std::lock_guard<std::mutex> hold(copy.lock);
    // The copy is the whole text; while it follows the same target, adding the new
    // bytes keeps it so without copying the text again for every block.
    if (copy.of == out && copy.text.size() == before)
        copy.text.append(data, n);
    else
        copy.text = *out;
    copy.of = out;
    return n;
}

std::string CurlReplyCopy() {
    ReplyCopy& copy = replyCopy();
    std::lock_guard<std::mutex> hold(copy.lock);
    return copy.text;
}

std::size_t CurlWriteToFile(char* data, std::size_t size, std::size_t count, void* target) {
    auto* t = static_cast<FileTarget*>(target);
    if (!t) return 0;
    if (!t->file) {
        t->file = std::fopen(t->path.c_str(), "wb");
        if (!t->file) {
            t->failed = true;
            return 0;  // stops the transfer
        }
    }
    return std::fwrite(data, size, count, t->file) * size;
}

int HttpPostJson(const std::string& url, std::string body, std::string& reply, char* errorText,
                 int timeoutSeconds) {
    PostTransfer t;
    t.reply.assign(body.c_str());
    if (!HttpInitConnection(body, t, url, timeoutSeconds)) {
        Diagnose("Connection initializion failed");
        copyError(errorText, t.error, CURLE_FAILED_INIT);
        return 1;
    }
    const CURLcode rc = curl_easy_perform(t.handle.get());
    if (rc != CURLE_OK) {
        copyError(errorText, t.error, rc);
        return 0;
    }
    reply = std::move(t.reply);
    return 0;
}

int HttpDownloadToFile(const std::string& url, const std::string& path, const std::string& user,
                       const std::string& password) {
    globalInit();
    Easy handle(curl_easy_init());
    if (!handle) return 1;
    CURL* h = handle.get();
    std::string credentials = user + ":" + password;
    if (credentials.size() > 2047) credentials.resize(2047);
    FileTarget target;
    target.path = path;
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_USERPWD, credentials.c_str());
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &CurlWriteToFile);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &target);
    curl_easy_setopt(h, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, 30L);
    // A large package may take long; a transfer that stalls for a minute has failed.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, 60L);
    limitProtocols(h);
    const CURLcode rc = curl_easy_perform(h);
    std::fill(credentials.begin(), credentials.end(), '\0');
    bool ok = rc == CURLE_OK && !target.failed;
    if (target.file && std::fclose(target.file) != 0) ok = false;
    if (!ok && target.file) {
        std::error_code ec;
        std::filesystem::remove(path, ec);
    }
    return ok ? 0 : 1;
}
