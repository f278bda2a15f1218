#include "base/http_transport.h"

#include <curl/curl.h>

#include <algorithm>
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
using Easy = std::unique_ptr<CURL, EasyDeleter>;

// Everything one post owns; nothing of it outlives the call but the handle, which
// goes back to the pool (see PostHandle).
struct PostTransfer {
    CURL* handle = nullptr;
    char error[CURL_ERROR_SIZE] = {};
    std::string reply;  // the body, then every byte received (the posted bytes are apart)
};

// The posts' one header list, made once and only read by the transfers.
const curl_slist* postHeaders() {
    static const curl_slist* headers = [] {
        curl_slist* list = curl_slist_append(nullptr, "Content-Type: textml");
        // Never wait for a "100 Continue" before sending a large body.
        if (list && !curl_slist_append(list, "Expect:")) {
            curl_slist_free_all(list);
            list = nullptr;
        }
        return list;
    }();
    return headers;
}

// Idle post handles, reset for each post: making one costs a good part of a
// loopback round trip. A handle keeps no connection for another request (a
// request is never sent again on a connection that turns out dead). The pool
// itself is never destroyed, since a worker may post at exit; its handles are
// freed when the module is unloaded or the process ends, and a handle given back
// after that is freed at once.
struct HandlePool {
    static constexpr int kKept = 4;
    std::mutex lock;
    CURL* idle[kKept] = {};
    int count = 0;
    bool closed = false;
};

struct PoolCloser {
    HandlePool& pool;
    ~PoolCloser() {
        std::lock_guard<std::mutex> hold(pool.lock);
        pool.closed = true;
        while (pool.count > 0) curl_easy_cleanup(pool.idle[--pool.count]);
    }
};

HandlePool& handlePool() {
    static HandlePool& pool = *new HandlePool;
    static PoolCloser closer{pool};
    return pool;
}

// A handle of the pool (or a new one) for one post, given back when it ends.
class PostHandle {
public:
    PostHandle() {
        HandlePool& pool = handlePool();
        {
            std::lock_guard<std::mutex> hold(pool.lock);
            if (pool.count > 0) handle_ = pool.idle[--pool.count];
        }
        if (handle_)
            curl_easy_reset(handle_);
        else
            handle_ = curl_easy_init();
    }
    ~PostHandle() {
        if (!handle_) return;
        HandlePool& pool = handlePool();
        {
            std::lock_guard<std::mutex> hold(pool.lock);
            if (!pool.closed && pool.count < HandlePool::kKept) {
                // Kept past the post: its error buffer must not point into it.
                curl_easy_setopt(handle_, CURLOPT_ERRORBUFFER, nullptr);
                pool.idle[pool.count++] = handle_;
                return;
            }
        }
        curl_easy_cleanup(handle_);
    }
    PostHandle(const PostHandle&) = delete;
    PostHandle& operator=(const PostHandle&) = delete;
    CURL* get() const { return handle_; }

private:
    CURL* handle_ = nullptr;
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
    if (!t.handle) {
        Diagnose("Failed to create Json::CURL connection");
        return false;
    }
    CURL* h = t.handle;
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
    // An announced length past the limit fails before any byte is kept.
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kHttpReplyMax));
    curl_easy_setopt(h, CURLOPT_HEADER, 0L);
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, const_cast<curl_slist*>(postHeaders()));
    curl_easy_setopt(h, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(h, CURLOPT_TCP_NODELAY, 1L);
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
    std::uint64_t written = 0;
    std::uint64_t max = UINT64_MAX;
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
    if (n > kHttpReplyMax - std::min(before, kHttpReplyMax)) return 0;  // stops the transfer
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
    const std::uint64_t n = std::uint64_t(size) * count;
    if (n > t->max - std::min(t->written, t->max)) return 0;  // stops the transfer
    t->written += n;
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
    globalInit();
    PostHandle handle;
    PostTransfer t;
    t.handle = handle.get();
    t.reply.assign(body.c_str());
    if (!HttpInitConnection(body, t, url, timeoutSeconds)) {
        Diagnose("Connection initializion failed");
        copyError(errorText, t.error, CURLE_FAILED_INIT);
        return 1;
    }
    const CURLcode rc = curl_easy_perform(t.handle);
    if (rc == CURLE_WRITE_ERROR || rc == CURLE_FILESIZE_EXCEEDED) {
        // The writer refuses nothing else: the reply went past the limit.
        char line[64];
        std::snprintf(line, sizeof line, "Reply larger than %zu bytes", kHttpReplyMax);
        Diagnose("%s", line);
        if (errorText) std::snprintf(errorText, kHttpErrorTextSize, "%s", line);
        return 0;
    }
    if (rc != CURLE_OK) {
        copyError(errorText, t.error, rc);
        return 0;
    }
    reply = std::move(t.reply);
    return 0;
}

int HttpDownloadToFile(const std::string& url, const std::string& path, const std::string& user,
                       const std::string& password, std::uint64_t maxBytes) {
    globalInit();
    Easy handle(curl_easy_init());
    if (!handle) return 1;
    CURL* h = handle.get();
    std::string credentials = user + ":" + password;
    if (credentials.size() > 2047) credentials.resize(2047);
    FileTarget target;
    target.path = path;
    target.max = maxBytes;
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_USERPWD, credentials.c_str());
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &CurlWriteToFile);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &target);
    if (maxBytes <= std::uint64_t(INT64_MAX))
        curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBytes));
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
