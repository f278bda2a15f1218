#include "base/machine_identity.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/guid.h"
#include "platform/network.h"
#include "platform/system_info.h"

namespace {

using platform::reg::Root;

constexpr const char* kIdentityKey = "SOFTWARE\\BSP_SERIAL_KEY";
constexpr const char* kIdentityValue = "SerialKey";
constexpr std::size_t kTextValueMax = 512;

}  // namespace

long CRegisterKey::Open(Root root, const std::string& subKey, std::uint32_t access) {
    (void)access;
    Close();
    path_ = subKey;
    return key_.Create(root, subKey);
}

void CRegisterKey::Close() {
    key_.Close();
}

long CRegisterKey::SetValue(const std::string& name, std::uint32_t value) {
    return key_.SetDword(name, value);
}

long CRegisterKey::SetValue(const std::string& name, const std::string& text) {
    return key_.SetString(name, text);
}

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
    const auto address = platform::FirstAdapterAddress();
    if (!address) return 1;
    const auto& b = *address;
    if (buffer) std::snprintf(buffer, 13, "%02X%02X%02X%02X%02X%02X", b[0], b[1], b[2], b[3], b[4], b[5]);
    return 0;
}

std::string CMakeSerialKey::MakeGuidText() {
    platform::Guid g{};
    if (!platform::NewGuid(g)) return {};
    char text[40];
    std::snprintf(text, sizeof text, "%08X%04X%04X%02X%02X%02X%02X%02X%02X%02X%02X",
                  static_cast<unsigned>(g.data1), g.data2, g.data3, g.data4[0], g.data4[1], g.data4[2],
                  g.data4[3], g.data4[4], g.data4[5], g.data4[6], g.data4[7]);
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
    v.servicePack = platform::GetOsInfo().name;
    return v;
}

void GetOsVersionNameFor(const OsVersionRecord& v, std::string& name, std::string* description) {
    static const struct {
        const char* version;
        const char* name;
    } kNames[] = {
        {"4.0", "win95"},   {"4.1", "win98"},  {"4.9", "win_me"},  {"3.51", "win_Nt_3_5"},
        {"5.0", "win2000"}, {"5.1", "win_xp"}, {"5.2", "win2003"}, {"6.0", "vista"},
        {"6.1", "win7"},    {"6.2", "win8"},   {"6.3", "win8"},    {"10.0", "win10"},
    };
    char version[32];
    std::snprintf(version, sizeof version, "%d.%d", v.major, v.minor);
    for (const auto& row : kNames)
        if (std::strcmp(row.version, version) == 0) {
            name = row.name;
            if (description) {
                char text[512];
                std::snprintf(text, sizeof text, "%d_%d_%d_%d_%s_%d_%d_%d_%c", v.major, v.minor, v.build,
                              v.platformId, v.servicePack.c_str(), v.servicePackMajor, v.servicePackMinor,
                              v.suiteMask, static_cast<char>(v.productType));
                *description = text;
            }
            return;
        }
    name = "Unknown Operator System";
}

void GetOsVersionName(std::string& name, std::string* description) {
    GetOsVersionNameFor(QueryOsVersion(), name, description);
}

void GetNativeSystemInfoSafe(NativeSystemInfo* info) {
    if (!info) return;
    const platform::OsInfo os = platform::GetOsInfo();
    static const struct {
        const char* machine;
        std::uint16_t architecture;
    } kArchitectures[] = {{"x86_64", 9}, {"amd64", 9}, {"ia64", 6}, {"aarch64", 12}, {"arm64", 12}};
    info->processorArchitecture = os.machine.rfind("arm", 0) == 0 ? 5 : 0;
    for (const auto& row : kArchitectures)
        if (os.machine == row.machine) info->processorArchitecture = row.architecture;
    info->numberOfProcessors = static_cast<std::uint32_t>(platform::ProcessorCount());
}

int GetProcessorBits() {
    NativeSystemInfo info;
    GetNativeSystemInfoSafe(&info);
    // ARM64 joins the original's two 64-bit architectures; the rule predates it.
    const auto a = info.processorArchitecture;
    return a == 9 || a == 6 || a == 12 ? 64 : 32;
}

int GetOsInfo(std::string& name, int& wordSize, std::string* description) {
    GetOsVersionName(name, description);
    wordSize = GetProcessorBits();
    return wordSize;
}
