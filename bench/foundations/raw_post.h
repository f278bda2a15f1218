#pragma once

// The raw HTTP round trip that the client's exchanges are measured against: one
// POST with libcurl alone, a new handle each time as the client makes one, the
// answer collected into a string. Nothing else: no JSON, no log, no trace.

#include <curl/curl.h>

#include <string>

namespace bench {

inline std::size_t CollectAnswer(char* data, std::size_t size, std::size_t count, void* target) {
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

// True when the transfer was performed and something came back.
inline bool RawPost(const std::string& url, const std::string& body, std::string& answer) {
    CURL* h = curl_easy_init();
    if (!h) return false;
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: textml");
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &CollectAnswer);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &answer);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_TIMEOUT, 30L);
    answer.clear();
    const CURLcode rc = curl_easy_perform(h);
    curl_slist_free_all(headers);
    curl_easy_cleanup(h);
    return rc == CURLE_OK && !answer.empty();
}

}  // namespace bench
