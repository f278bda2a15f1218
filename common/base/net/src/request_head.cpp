#include "base/request_head.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/debug_out.h"
#include "base/helpers.h"
#include "base/host_context.h"
#include "base/json_text.h"
#include "base/local_time.h"
#include "base/url_opener.h"

std::atomic<int> g_nSerialNo{1};

namespace {

std::string dataTime() {
    const LocalTime t = NowLocal();
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.4d-%.2d-%.2d %.2d:%.2d:%.2d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return std::string(buf).substr(0, 29);
}

std::string hostText(std::string HostContext::*member) {
    return g_pubdata ? g_pubdata->*member : std::string();
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

Json::Value FillAppHead(const std::string& transType) {
    Json::Value head(Json::objectValue);
    head["TransType"] = transType;
    head["SerialNo"] = GetTimeHHMMSS();
    head["DataTime"] = dataTime();
    head["HardVer"] = hostText(&HostContext::m_strHardVer);
    head["SoftVer"] = hostText(&HostContext::m_strHeadSoftVer);
    return head;
}

int TakeSerialNo(std::atomic<int>& counter) {
    int value = counter.load();
    while (!counter.compare_exchange_weak(value, value >= 999999 ? 0 : value + 1)) {
    }
    return value;
}

void Build7025Request(std::string& text) {
    Json::Value root(Json::objectValue);
    Json::Value head(Json::objectValue);
    head["TransType"] = "7025";
    head["SerialNo"] = std::to_string(TakeSerialNo(g_nSerialNo)).substr(0, 8);
    head["DataTime"] = dataTime();
    head["HardVer"] = hostText(&HostContext::m_strHardVer);
    head["SoftVer"] = hostText(&HostContext::m_strHeadSoftVer);
    root["AppHead"] = head;
    root["UserData"]["MerchNo"] = hostText(&HostContext::m_strMerchNo);
    root["UserData"]["UserName"] = hostText(&HostContext::m_strUserId);
    text = WriteJsonCompact(root);
}

namespace {

// Formats into a roomy buffer, then copies at most `room` bytes (the zero included).
template <class... Args>
void formatInto(char* buffer, std::size_t room, const char* format, Args... args) {
    if (!buffer) return;
    char text[64];
    std::snprintf(text, sizeof text, format, args...);
    std::snprintf(buffer, room, "%.*s", static_cast<int>(room - 1), text);
}

}  // namespace

int FormatDateDashed(char* buffer) {
    const LocalTime t = NowLocal();
    formatInto(buffer, 12, "%02d-%02d-%02d", t.year, t.month, t.day);
    return 0;
}

int FormatTimeColon(char* buffer) {
    const LocalTime t = NowLocal();
    formatInto(buffer, 12, "%02d:%02d:%02d", t.hour, t.minute, t.second);
    return 0;
}

int FormatDateTimeDigits(char* buffer) {
    const LocalTime t = NowLocal();
    formatInto(buffer, 15, "%04d%02d%02d%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
    return 0;
}

int FormatDateTimeDigitsFixed(char* buffer) {
    const LocalTime t = NowLocal();
    WriteDecimalDigits(static_cast<unsigned>(t.year), buffer, 4);
    WriteDecimalDigits(static_cast<unsigned>(t.month), buffer + 4, 2);
    WriteDecimalDigits(static_cast<unsigned>(t.day), buffer + 6, 2);
    WriteDecimalDigits(static_cast<unsigned>(t.hour), buffer + 8, 2);
    WriteDecimalDigits(static_cast<unsigned>(t.minute), buffer + 10, 2);
    WriteDecimalDigits(static_cast<unsigned>(t.second), buffer + 12, 2);
    return 0;
}

void WriteDecimalDigits(unsigned number, char* buffer, int count) {
    if (!buffer) return;
    for (int i = count - 1; i >= 0; --i) {
        buffer[i] = static_cast<char>('0' + number % 10);
        number /= 10;
    }
}

void IntToText(int value) {
    DebugOutLine(std::to_string(value));
}

int CheckLengthPrefix(const char* text, int totalLength) {
    if (!text) return -1;
    char prefix[5] = {};
    std::strncpy(prefix, text, 4);
    const long n = std::strtol(prefix, nullptr, 10);
    return n != 0 && totalLength == n + 4 ? 1 : -1;
}

int HexToBytes(const char* hex, int length, unsigned char* bytes, int capacity) {
    if (!hex || !bytes || length < 2 || capacity < 1) return 0;
    int written = 0;
    for (int i = 0; i < length / 2 && written < capacity; ++i) {
        const int hi = hexDigit(hex[2 * i]);
        if (hi < 0) break;
        const int lo = hexDigit(hex[2 * i + 1]);
        if (lo < 0) {
            // Kept from the original reader: a bad low digit is passed over only when
            // the character at the byte's own index is a blank.
            if (hex[i] != ' ') break;
            bytes[written++] = static_cast<unsigned char>(hi << 4);
            continue;
        }
        bytes[written++] = static_cast<unsigned char>((hi << 4) | lo);
    }
    return written;
}

void OpenUrlInDefaultBrowser(const std::string& base, const std::string& tail, int mode) {
    std::string address;
    if (mode == 1) {
        address = base;
        for (char c : tail) address.push_back(c == '&' ? '~' : c);
    } else if (mode == 2) {
        address = tail;
    } else {
        return;
    }
    DebugOutLine(address);
    OpenWebAddress(address);
}
