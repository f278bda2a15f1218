#pragma once

#include <curl/curl.h>

#include <chrono>
#include <string>

// A plain libcurl POST as the product's clients make it.
struct PostResult {
    CURLcode code = CURLE_OK;
    long status = 0;
    std::string body;
};

inline PostResult post(const std::string& url, const std::string& body,
                       std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    PostResult r;
    CURL* h = curl_easy_init();
    if (!h) {
        r.code = CURLE_FAILED_INIT;
        return r;
    }
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: textml");
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count()));
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(
        h, CURLOPT_WRITEFUNCTION, +[](char* p, size_t s, size_t n, void* out) {
            static_cast<std::string*>(out)->append(p, s * n);
            return s * n;
        });
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &r.body);
    r.code = curl_easy_perform(h);
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &r.status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(h);
    return r;
}
