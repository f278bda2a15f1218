#include "txncore/utilities.h"

#include <cstring>
#include <ctime>

#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/system_info.h"
#include "platform/text.h"

namespace txncore {
namespace {

std::tm localTm(SystemTime t) {
    const std::time_t tt = std::chrono::system_clock::to_time_t(t);
    std::tm tm{};
    localtime_r(&tt, &tm);
    return tm;
}

constexpr char kUpperHex[] = "0123456789ABCDEF";

}  // namespace

int FormatDateYmdAt(SystemTime t, char out[12]) {
    const std::tm tm = localTm(t);
    std::memset(out, 0, 12);
    char text[40];
    std::snprintf(text, sizeof text, "%02d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    std::memcpy(out, text, std::strlen(text) < 11 ? std::strlen(text) : 11);
    return 0;
}

int FormatTimeHmsAt(SystemTime t, char out[12]) {
    const std::tm tm = localTm(t);
    std::memset(out, 0, 12);
    char text[40];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
    std::memcpy(out, text, std::strlen(text) < 11 ? std::strlen(text) : 11);
    return 0;
}

int FormatDateYmd(char out[12]) {
    return FormatDateYmdAt(std::chrono::system_clock::now(), out);
}
int FormatTimeHms(char out[12]) {
    return FormatTimeHmsAt(std::chrono::system_clock::now(), out);
}

int TodayNumberAt(SystemTime t) {
    const std::time_t tt = std::chrono::system_clock::to_time_t(t);
    std::tm tm{};
    gmtime_r(&tt, &tm);
    // Month and day at fixed width, so that no two dates share a number
    // (unpadded, 2015-12-01 and 2015-01-21 both read 2015121).
    return (tm.tm_year + 1900) * 10000 + (tm.tm_mon + 1) * 100 + tm.tm_mday;
}

int TodayNumber() {
    return TodayNumberAt(std::chrono::system_clock::now());
}

void HexPairsToBytes(const char* text, int len, std::uint8_t* out) {
    if (!text || !out || len <= 0) return;
    auto value = [](char c) {
        if (c <= '9') return c & 15;
        return (static_cast<unsigned char>(c) & ~0x20) - 55;  // upper-case form minus 55: 'A' is 10
    };
    for (int i = 0; i < (len + 1) / 2; ++i) {
        // An odd last character pairs with the terminator, which is not read.
        const char lo = 2 * i + 1 < len ? text[2 * i + 1] : '\0';
        out[i] = static_cast<std::uint8_t>((value(text[2 * i]) << 4) | (value(lo) & 15));
    }
}

void BytesToHexText(const std::uint8_t* bytes, int count, char* out) {
    if (!bytes || !out) return;
    for (int i = 0; i < count; ++i) {
        out[2 * i] = kUpperHex[bytes[i] >> 4];
        out[2 * i + 1] = kUpperHex[bytes[i] & 15];
    }
}

void BytesToHexTextZ(const std::uint8_t* bytes, int count, char* out) {
    if (!bytes || !out) return;
    BytesToHexText(bytes, count, out);
    out[count > 0 ? 2 * count : 0] = '\0';
}

std::uint8_t HexNibblesToByte(char high, char low) {
    auto v = [](char c) { return c >= 'A' && c <= 'F' ? c - 'A' + 10 : (c - '0') & 15; };
    return static_cast<std::uint8_t>((v(high) << 4) | v(low));
}

char HighNibbleToHex(std::uint8_t b) {
    return kUpperHex[b >> 4];
}
char LowNibbleToHex(std::uint8_t b) {
    return kUpperHex[b & 15];
}

std::string StdStringAnsiToUtf8(const std::string& gbk) {
    return platform::GbkToUtf8(gbk).text;
}
std::string Utf8ToAnsi(const std::string& utf8) {
    return platform::Utf8ToGbk(utf8).text;
}

void CStringUtf8ToAnsi(std::u16string& text) {
    text = platform::GbkToUtf16(platform::Utf16ToGbk(text).text).text;
}

std::string CpuUsageTextOf(double idleDelta, double timeDelta, int processors) {
    if (timeDelta <= 0 || processors <= 0) return {};
    const int use = static_cast<int>(100.0 - (idleDelta / timeDelta) * 100.0 / processors + 0.5);
    char text[64];
    std::snprintf(text, sizeof text, "CPU使用率::%d%%\n", use);
    return text;
}

std::string MemoryUsageTextOf(std::uint64_t totalBytes, std::uint64_t availableBytes) {
    const unsigned long long mb = totalBytes >> 20;
    const unsigned long long used =
        totalBytes
            ? (totalBytes - (availableBytes < totalBytes ? availableBytes : totalBytes)) * 100 / totalBytes
            : 0;
    char text[128];
    std::snprintf(text, sizeof text, "内存总大小：%lluMb\t内存的使用率：%llu%%", mb, used);
    return text;
}

std::string VolumeSerialIdOf(std::uint32_t serial) {
    char text[32];
    std::snprintf(text, sizeof text, "%024X", serial);
    return text;
}

std::u16string WindowsVersionText() {
    return platform::Utf8ToUtf16(platform::GetOsInfo().name).text;
}

std::u16string WindowsEditionText() {
    return {};
}

std::u16string WindowsVersionAndEditionText() {
    return WindowsVersionText() + WindowsEditionText();
}

void CpuUsageText(char* out) {
    if (!out) return;
    const auto first = platform::GetCpuTimes();
    if (!first) return;
    platform::SleepMs(500);
    const auto second = platform::GetCpuTimes();
    if (!second || second->total <= first->total) return;
    // The platform sums the processors already.
    const std::string text = CpuUsageTextOf(static_cast<double>(second->idle - first->idle),
                                            static_cast<double>(second->total - first->total), 1);
    std::memcpy(out, text.c_str(), text.size() + 1);
}

std::u16string MemoryUsageText() {
    const auto m = platform::GetMemoryStatus();
    if (!m) return {};
    return platform::GbkToUtf16(MemoryUsageTextOf(m->totalBytes, m->availableBytes)).text;
}

std::string VolumeSerialId() {
    static const int anchor = 0;
    const auto serial = platform::VolumeSerial(platform::ModuleDir(&anchor));
    return VolumeSerialIdOf(serial.value_or(0));
}

int CheckLengthPrefix(const std::uint8_t* reply, std::size_t total) {
    if (!reply || total < 4) return -1;
    unsigned long n = 0;
    for (int i = 0; i < 4; ++i) {
        if (reply[i] < '0' || reply[i] > '9') return -1;
        n = n * 10 + (reply[i] - '0');
    }
    return n != 0 && total == n + 4 ? 1 : -1;
}

const char* StateToText(int state) {
    thread_local char text[16];
    if (state > 999 || state < -999)
        std::snprintf(text, sizeof text, "9999");
    else
        std::snprintf(text, sizeof text, "%d", state);
    return text;
}

std::size_t CollectReplyText(const char* data, std::size_t size, std::size_t count, void* target) {
    if (!target) return 0;
    const std::size_t n = size * count;
    static_cast<std::string*>(target)->append(data, n);
    return n;
}

std::size_t WriteReplyToFile(const char* data, std::size_t size, std::size_t count, void* file) {
    if (!file) return 0;
    (void)std::fwrite(data, size, count, static_cast<std::FILE*>(file));
    return count;
}

}  // namespace txncore
