#include <curl/curl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "base/http_transport.h"
#include "base/json_text.h"
#include "codec/conversions.h"
#include "platform/clock.h"
#include "txncore/frontend.h"
#include "txncore/records.h"
#include "txncore/session.h"
#include "txncore/status.h"
#include "txncore/utilities.h"

namespace txncore {

namespace {

void GlobalCurlInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// A reply past the limit stops the transfer (0) instead of filling the memory.
std::size_t OnReplyBytes(char* data, std::size_t size, std::size_t count, void* target) {
    const std::size_t kept = target ? static_cast<std::string*>(target)->size() : 0;
    if (size * count > kHttpReplyMax - std::min(kept, kHttpReplyMax)) return 0;
    return CollectReplyText(data, size, count, target);
}

// The default address; its host is the setting "FrontEndHost".
std::string DefaultFrontEndUrl() {
    std::string host = ReadEnvParam("FrontEndHost");
    if (host.empty()) host = "127.0.0.1";
    return "http://" + host + ":9080/cgi-bin/entrans";
}

}  // namespace

int PostToFrontEnd(int timeoutSeconds, const char* url, const char* request, std::string& reply) {
    GlobalCurlInit();
    std::lock_guard<std::recursive_mutex> g(PostingLock());
    CURL* h = curl_easy_init();
    if (!h) {
        LogToStore("curl_easy_init返回-20", "信息");
        return kPostNoClient;
    }
    const char* body = request ? request : "";
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_TIMEOUT, static_cast<long>(timeoutSeconds > 0 ? timeoutSeconds : 0));
    curl_easy_setopt(h, CURLOPT_URL, url ? url : "");
    // Only web addresses: the address comes from a setting or the caller.
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_POST, 1L);
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, body);
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE, static_cast<long>(std::strlen(body)));
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &OnReplyBytes);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &reply);
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kHttpReplyMax));
    const CURLcode rc = curl_easy_perform(h);
    curl_easy_cleanup(h);
    if (rc == CURLE_WRITE_ERROR || rc == CURLE_FILESIZE_EXCEEDED) {
        std::string().swap(reply);
        const std::string line = "应答超过" + std::to_string(kHttpReplyMax) + "字节";
        LogToStore(line.c_str(), "信息");
        return kPostFailed;
    }
    switch (rc) {
        case CURLE_OK:
            return kPostOk;
        case CURLE_COULDNT_CONNECT:
            return kPostCannotConnect;
        case CURLE_REMOTE_ACCESS_DENIED:
            return kPostAccessDenied;
        case CURLE_HTTP_RETURNED_ERROR:
            return kPostHttpError;
        default:
            return kPostFailed;
    }
}

std::string GetFrontEndUrl() {
    const std::string url = ReadEnvParam("url");
    if (!url.empty()) return url;
    const std::string def = DefaultFrontEndUrl();
    WriteEnvParam("url", def.c_str());
    return def;
}

std::string NextSerialNo() {
    // Notice threads post beside the flows: read and step the number as one.
    static std::mutex lock;
    std::lock_guard<std::mutex> g(lock);
    const std::string now = ReadEnvParam("SerialNo");
    if (now.empty()) {
        WriteEnvParam("SerialNo", "000001");
        return "000001";
    }
    const long n = std::strtol(now.c_str(), nullptr, 10);
    char next[16];
    if (n >= 999999 || n < 0)
        std::snprintf(next, sizeof next, "000001");
    else
        std::snprintf(next, sizeof next, "%06ld", n + 1);
    WriteEnvParam("SerialNo", next);
    return now;
}

void FormatNowDigits(char out[14]) {
    const platform::CalendarTime t = platform::LocalTimeNow();
    codec::IntToDigits(t.year, out, 4);
    codec::IntToDigits(t.month, out + 4, 2);
    codec::IntToDigits(t.day, out + 6, 2);
    codec::IntToDigits(t.hour, out + 8, 2);
    codec::IntToDigits(t.minute, out + 10, 2);
    codec::IntToDigits(t.second, out + 12, 2);
}

std::string DataTimeText() {
    char date[12] = {}, time[12] = {};
    FormatDateYmd(date);
    FormatTimeHms(time);
    return std::string(date) + " " + time;
}

Json::Value RequestHead(const char* transType) {
    Json::Value head(Json::objectValue);
    head["TransType"] = transType ? transType : "";
    head["SerialNo"] = NextSerialNo();
    head["DataTime"] = DataTimeText();
    head["HardVer"] = HardVer();
    head["SoftVer"] = SoftVer();
    return head;
}

std::string WriteRequestText(const Json::Value& request) {
    return WriteJsonCompact(request);
}

namespace {

bool EchoMatches(const Json::Value& request, const Json::Value& reply, std::string& why) {
    const std::string sent = JsonMemberText(request["AppHead"], "SerialNo");
    const Json::Value& head = reply.isMember("AppHead") ? reply["AppHead"] : Json::Value::nullSingleton();
    const std::string back = head.isObject() ? JsonMemberText(head, "SerialNo") : std::string();
    if (back != sent) {
        why = "应答流水号不符: " + back + " / " + sent;
        return false;
    }
    for (const char* name : {"CYInstNo", "CYMerchNo"}) {
        if (!request.isMember(name)) continue;
        const std::string want = JsonMemberText(request, name);
        const std::string got = JsonMemberText(reply, name);
        if (got != want) {
            why = std::string("应答") + name + "不符: " + got + " / " + want;
            return false;
        }
    }
    return true;
}

}  // namespace

FrontEndExchange ExchangeWithFrontEnd(const std::string& url, const Json::Value& request, int timeoutSeconds,
                                      ExchangeOptions options) {
    FrontEndExchange x;
    const std::string text = WriteRequestText(request);
    std::string body = text;
    if (options.sealed && EncryptEnvelope(text, body) != 1) {
        x.postResult = 0;
        x.error = "报文加密失败";
        return x;
    }
    x.postResult = PostToFrontEnd(timeoutSeconds, url.c_str(), body.c_str(), x.body);
    if (x.postResult != kPostOk) {
        x.status = ExchangeStatus::PostFailed;
        x.error = "前置通讯失败: " + std::to_string(x.postResult);
        return x;
    }
    if (options.sealed) {
        if (DecryptEnvelope(x.body, x.text) != 1) {
            x.status = ExchangeStatus::NotEnveloped;
            x.error = "应答报文解密失败";
            return x;
        }
    } else {
        x.text = x.body;
    }
    if (!ParseJsonText(x.text, x.reply) || !x.reply.isObject()) {
        x.status = ExchangeStatus::NotJson;
        x.error = "应答报文格式错误";
        x.reply = Json::Value();
        return x;
    }
    if (options.checkEcho && !EchoMatches(request, x.reply, x.error)) {
        x.status = ExchangeStatus::EchoMismatch;
        return x;
    }
    x.status = ExchangeStatus::Ok;
    return x;
}

bool RetCodeFailed(const Json::Value& reply, std::string* code, std::string* message) {
    if (!reply.isObject() || !reply.isMember("RetCode") || reply["RetCode"].isNull()) return false;
    const std::string c = JsonMemberText(reply, "RetCode");
    if (c == "00") return false;
    if (code) *code = c;
    if (message) *message = JsonMemberText(reply, "RetMessage");
    return true;
}

std::string CardPacket(const char* messageCode, const char* recordKind, const TermIdentityEx& id,
                       const std::string& body) {
    const std::size_t total = 4 + kCardHeaderSize + body.size();
    std::string p(4 + kCardHeaderSize, '\0');
    char digits[8];
    std::snprintf(digits, sizeof digits, "%04u", static_cast<unsigned>((total - 4) % 10000));
    std::memcpy(&p[0], digits, 4);
    char* h = &p[4];
    std::memcpy(h, digits, 4);
    codec::UIntToDigits(platform::TickCount(), h + 4, 24);
    std::memcpy(h + 28, messageCode ? messageCode : "0000", 4);
    FormatNowDigits(h + 32);
    std::memcpy(h + 46, "000", 3);
    std::memcpy(h + 49, recordKind ? recordKind : "00", 2);
    std::memcpy(h + 51, id.terminalType, 4);
    std::memcpy(h + 55, id.softwareVersion, 4);
    return p + body;
}

std::string ToHexUpper(const std::string& bytes) {
    static const char* kDigits = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char b : bytes) {
        out.push_back(kDigits[b >> 4]);
        out.push_back(kDigits[b & 15]);
    }
    return out;
}

bool FromHex(const std::string& hex, std::string& bytes) {
    auto value = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    if (hex.size() % 2) return false;
    std::string out;
    out.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int hi = value(hex[i]), lo = value(hex[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out.push_back(static_cast<char>((hi << 4) | lo));
    }
    bytes = std::move(out);
    return true;
}

}  // namespace txncore
