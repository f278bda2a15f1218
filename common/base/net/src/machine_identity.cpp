#include "base/machine_identity.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

namespace {

using platform::reg::Root;

constexpr const char* kIdentityKey = "SOFTWARE\\BSP_SERIAL_KEY";
constexpr const char* kIdentityValue = "SerialKey";
constexpr std::size_t kTextValueMax = 512;

std::string readFirstLine(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

// The 6 bytes of a "aa:bb:cc:dd:ee:ff" address; false for anything else or all zeros.
bool parseHardwareAddress(const std::string& text, unsigned char (&bytes)[6]) {
    unsigned v[6];
    if (std::sscanf(text.c_str(), "%2x:%2x:%2x:%2x:%2x:%2x", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]) != 6)
        return false;
    bool nonZero = false;
    for (int i = 0; i < 6; ++i) {
        bytes[i] = static_cast<unsigned char>(v[i]);
        nonZero = nonZero || v[i] != 0;
    }
    return nonZero;
}

}  // namespace

long CRegisterKey::Open(Root root, const std::string& subKey, std::uint32_t access) {
    (void)access;
    Close();
    path_ = subKey;
    return key_.Create(root, subKey);
}

void CRegisterKey::Close() { key_.Close(); }

long CRegisterKey::SetValue(const std::string& name, std::uint32_t value) { return key_.SetDword(name, value); }

long CRegisterKey::SetValue(const std::string& name, const std::string& text) { return key_.SetString(name, text); }

long CRegisterKey::SetValue(const std::string& name, const void* bytes, std::size_t size) {
    return key_.SetBinary(name, bytes, size);
}

long CRegisterKey::QueryValue(const std::string& name, std::uint32_t& value) const {
    std::uint32_t v = 0;
    const long rc = key_.QueryDword(name, v);
    if (rc == platform::reg::kSuccess) value = v;
    return rc;
}

long CRegisterKey::QueryValue(const std::string& name, std::string& text) const {
    std::string v;
    const long rc = key_.QueryString(name, v);
    if (rc != platform::reg::kSuccess) return rc;
    if (v.size() + 1 > kTextValueMax) return platform::reg::kMoreData;
    text = v;
    return rc;
}

long CRegisterKey::QueryValue(const std::string& name, void* buffer, std::size_t& size) const {
    std::vector<std::uint8_t> v;
    const long rc = key_.QueryBinary(name, v);
    if (rc != platform::reg::kSuccess) return rc;
    if (!buffer || v.size() > size) {
        size = v.size();
        return platform::reg::kMoreData;
    }
    std::copy(v.begin(), v.end(), static_cast<std::uint8_t*>(buffer));
    size = v.size();
    return rc;
}

long CRegisterKey::OpenAndCheckValue(Root root, const std::string& subKey, const std::string& name) {
    Close();
    long rc = key_.Open(root, subKey);
    if (rc != platform::reg::kSuccess) return rc;
    std::string text;
    rc = QueryValue(name, text);
    if (rc != platform::reg::kSuccess) return rc;
    return text.empty() ? 1 : 0;
}

void CMakeSerialKey::GetSerialKey(std::string& out) {
    CRegisterKey key;
    if (key.OpenAndCheckValue(Root::LocalMachine, kIdentityKey, kIdentityValue) == 0) {
        std::string stored;
        if (key.QueryValue(kIdentityValue, stored) == platform::reg::kSuccess) {
            out = stored;
            return;
        }
    }
    char mac[13] = {};
    GetMacAddress(mac);
    out = std::string(mac) + "-" + MakeGuidText();
    StoreSerialKey(out);
}

int CMakeSerialKey::GetMacAddress(char* buffer) {
    // The first adapter in name order that has a hardware address (not the loopback).
    std::error_code ec;
    std::vector<std::filesystem::path> adapters;
    for (const auto& entry : std::filesystem::directory_iterator("/sys/class/net", ec))
        if (entry.path().filename() != "lo") adapters.push_back(entry.path());
    if (ec) return 1;
    std::sort(adapters.begin(), adapters.end());
    for (const auto& a : adapters) {
        unsigned char b[6];
        if (!parseHardwareAddress(readFirstLine(a / "address"), b)) continue;
        if (buffer)
            std::snprintf(buffer, 13, "%02X%02X%02X%02X%02X%02X", b[0], b[1], b[2], b[3], b[4], b[5]);
        return 0;
    }
    return 1;
}

std::string CMakeSerialKey::MakeGuidText() {
    std::random_device source;
    unsigned char g[16];
    for (auto& byte : g) byte = static_cast<unsigned char>(source() & 0xFF);
    g[6] = static_cast<unsigned char>((g[6] & 0x0F) | 0x40);  // a random (version 4) GUID
    g[8] = static_cast<unsigned char>((g[8] & 0x3F) | 0x80);
    char text[40];
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X%02X%02X%02X%02X%02X%02X%02X%02X%02X%02X%02X%02X", g[0], g[1],
                  g[2], g[3], g[4], g[5], g[6], g[7], g[8], g[9], g[10], g[11], g[12], g[13], g[14], g[15]);
    return text;
}

int CMakeSerialKey::StoreSerialKey(const std::string& text) {
    CRegisterKey key;
    if (key.Open(Root::LocalMachine, kIdentityKey) != platform::reg::kSuccess) return -1;
    if (key.SetValue(kIdentityValue, text.substr(0, 1023)) != platform::reg::kSuccess) return -1;
    return 1;
}

int CMakeSerialKey::ReadSerialKey(std::string& out) {
    CRegisterKey key;
    if (key.Open(Root::LocalMachine, kIdentityKey) != platform::reg::kSuccess) return -1;
    std::string text;
    if (key.QueryValue(kIdentityValue, text) != platform::reg::kSuccess) return -1;
    out = text;
    return 1;
}

OsVersionRecord QueryOsVersion() {
    OsVersionRecord v;
    std::ifstream release("/etc/os-release");
    std::string line;
    while (std::getline(release, line))
        if (line.rfind("PRETTY_NAME=", 0) == 0) {
            v.servicePack = line.substr(12);
            v.servicePack.erase(std::remove(v.servicePack.begin(), v.servicePack.end(), '"'), v.servicePack.end());
        }
    return v;
}

void GetOsVersionNameFor(const OsVersionRecord& v, std::string& name, std::string* description) {
    static const struct {
        const char* version;
        const char* name;
    } kNames[] = {
        {"4.0", "win95"},   {"4.1", "win98"},   {"4.9", "win_me"}, {"3.51", "win_Nt_3_5"}, {"5.0", "win2000"},
        {"5.1", "win_xp"},  {"5.2", "win2003"}, {"6.0", "vista"},  {"6.1", "win7"},        {"6.2", "win8"},
        {"6.3", "win8"},    {"10.0", "win10"},
    };
    char version[32];
    std::snprintf(version, sizeof version, "%d.%d", v.major, v.minor);
    for (const auto& row : kNames)
        if (std::strcmp(row.version, version) == 0) {
            name = row.name;
            if (description) {
                char text[512];
                std::snprintf(text, sizeof text, "%d_%d_%d_%d_%s_%d_%d_%d_%c", v.major, v.minor, v.build, v.platformId,
                              v.servicePack.c_str(), v.servicePackMajor, v.servicePackMinor, v.suiteMask,
                              static_cast<char>(v.productType));
                *description = text;
            }
            return;
        }
    name = "Unknown Operator System";
}

void GetOsVersionName(std::string& name, std::string* description) {
    GetOsVersionNameFor(QueryOsVersion(), name, description);
}

int GetProcessorBits() {
    const std::string arch = readFirstLine("/proc/sys/kernel/arch");
    if (arch == "x86_64" || arch == "aarch64" || arch == "ia64" || arch == "ppc64le" || arch == "s390x" ||
        arch == "riscv64")
        return 64;
    if (!arch.empty()) return 32;
    return sizeof(void*) == 8 ? 64 : 32;
}

int GetOsInfo(std::string& name, int& wordSize, std::string* description) {
    GetOsVersionName(name, description);
    wordSize = GetProcessorBits();
    return wordSize;
}
