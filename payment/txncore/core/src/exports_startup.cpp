// Start-up and release of the payment core, plain and text form, and the
// self tests.
#include <curl/curl.h>

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "base/json_text.h"
#include "core_state.h"
#include "txncore/exports.h"
#include "txncore/frontend.h"
#include "txncore/padlink_entries.h"
#include "txncore/session.h"
#include "txncore/status.h"
#include "txncore/terminal.h"
#include "txncore/utilities.h"

using namespace txncore;

// The card road, when it is built in, runs order-state notifications on threads
// of its own; they post through the core, so they end before the core does.
namespace txncore::sale {
__attribute__((weak)) void JoinOrderNotifyThreads();
}

namespace {
void StopCardRoadThreads() {
    if (&txncore::sale::JoinOrderNotifyThreads) txncore::sale::JoinOrderNotifyThreads();
}
}  // namespace

namespace {

// The text form's HTTP client handle, used by test_curl.
std::mutex gCurlLock;
CURL* gCurl = nullptr;

void FreeCurl() {
    std::lock_guard<std::mutex> g(gCurlLock);
    if (gCurl) curl_easy_cleanup(gCurl);
    gCurl = nullptr;
}

// The parts of the library that must be gone before padlink and the stores:
// its own threads, then the global objects and the open ports.
void ReleaseCore() {
    StopKeepAlive();
    detail::JoinDisplayThreads();
    DeleteOtherValues();
    detail::CloseStores();
    CallExitComPort();
    CallExitComPortDpos();
    detail::UnloadPadlink();
}

std::uint64_t HexFieldToInt(const std::string& text) {
    std::uint64_t v = 0;
    for (char c : text) {
        int d = 0;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        v = (v << 4) | std::uint64_t(d);
    }
    return v;
}

std::string TextFormName(const std::string& field) {
    return field.size() >= 32 ? std::string("default") : field;
}

}  // namespace

TXNCORE_API int init_brisko(const PaySessionInit* init) try {
    PaySessionInit zero{};
    const PaySessionInit& in = init ? *init : zero;
    const std::filesystem::path dir = detail::DefaultStoreDirectory();
    // The other form loaded padlink from elsewhere: its users end first.
    if (detail::PadlinkLoadedElsewhere(dir)) ReleaseCore();
    detail::SetStoreDirectory(dir);
    detail::SetVersionNames(detail::VersionName(in.softVer), detail::VersionName(in.hardVer));
    SetWindows({in.pinEchoWindow, in.cardNumberWindow, in.messageWindow});
    DeleteOtherValues();
    detail::OpenStores(dir, true);
    return detail::LoadPadlink(dir, false);
} catch (...) {
    return -21;
}

TXNCORE_API int Release_brisko() try {
    StopCardRoadThreads();
    ReleaseCore();
    return 1;
} catch (...) {
    return 1;
}

TXNCORE_API const char* init_brisko_char(const char* text) try {
    LogToStore("init_brisko_char开始", "信息");
    PreflightCheck();
    const std::string all = text ? text : "";
    if (all.size() <= 5) return "-99";
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t bar; fields.size() < 6 && (bar = all.find('|', start)) != std::string::npos;
         start = bar + 1)
        fields.push_back(all.substr(start, bar - start));
    if (fields.size() < 6) return "-99";  // the five fields are not all closed
    // Handles of this platform are 64-bit: sixteen digits; eight as before.
    for (int i = 3; i < 6; ++i)
        if (fields[std::size_t(i)].size() != 8 && fields[std::size_t(i)].size() != 16) return "-99";
    const std::filesystem::path dir = ModuleDirectory();
    if (detail::PadlinkLoadedElsewhere(dir)) ReleaseCore();
    detail::SetStoreDirectory(dir);
    detail::SetVersionNames(TextFormName(fields[1]), TextFormName(fields[2]));
    SetWindows({HexFieldToInt(fields[3]), HexFieldToInt(fields[4]), HexFieldToInt(fields[5])});
    DeleteOtherValues();
    detail::OpenStores(dir, false);
    {
        std::lock_guard<std::mutex> g(gCurlLock);
        if (!gCurl) {
            curl_global_init(CURL_GLOBAL_DEFAULT);
            gCurl = curl_easy_init();
        }
        if (!gCurl) return "-20";
    }
    if (detail::LoadPadlink(dir, true) != 0) return "-21";
    LogToStore("init_brisko_char结束", "信息");
    return "0";
} catch (...) {
    return "-99";
}

TXNCORE_API const char* Release_brisko_char() try {
    StopCardRoadThreads();
    ReleaseCore();
    FreeCurl();
    return "0";
} catch (...) {
    return "0";
}

TXNCORE_API int test_curl() try {
    // Never into the root folder, and never the end of the host: a temporary file.
    const auto file = std::filesystem::temp_directory_path() / "curl.txt";
    std::FILE* out = std::fopen(file.string().c_str(), "wb");
    if (!out) return -1;
    std::string url = ReadEnvParam("TestCurlUrl");
    if (url.empty()) url = "http://127.0.0.1:9080/";
    std::lock_guard<std::mutex> g(gCurlLock);
    CURL* h = gCurl ? gCurl : curl_easy_init();
    if (h) {
        curl_easy_setopt(h, CURLOPT_URL, url.c_str());
        curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(h, CURLOPT_TIMEOUT, 30L);
        curl_easy_setopt(
            h, CURLOPT_WRITEFUNCTION,
            +[](char* d, std::size_t s, std::size_t n, void* f) { return WriteReplyToFile(d, s, n, f); });
        curl_easy_setopt(h, CURLOPT_WRITEDATA, out);
        (void)curl_easy_perform(h);
        if (h != gCurl) curl_easy_cleanup(h);
    }
    std::fclose(out);
    return 0;
} catch (...) {
    return -1;
}

TXNCORE_API int test_json() try {
    Json::Value doc(Json::objectValue);
    doc["key1"] = "测试中文";
    doc["key2"] = "value2";
    Json::Value array(Json::arrayValue);
    for (int i = 0; i < 10; ++i) {
        Json::Value item(Json::objectValue);
        item["key"] = i;
        array.append(item);
    }
    doc["array"] = array;
    const auto file = std::filesystem::temp_directory_path() / "json.txt";
    std::FILE* out = std::fopen(file.string().c_str(), "wb");
    if (!out) return -1;
    const std::string text = WriteJsonCompact(doc);
    std::fwrite(text.data(), 1, text.size(), out);
    std::fclose(out);
    return 1;
} catch (...) {
    return -1;
}

TXNCORE_API int test_sqlite() try {
    (void)NextSerialNo();
    (void)VolumeSerialId();
    (void)ReadEnvParam("CleintID").substr(0, 49);
    // The settings store stays open: a self test must not stop the running core.
    return 1;
} catch (...) {
    return 1;
}
