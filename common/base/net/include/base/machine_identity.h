#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/registry.h"

// A registry key that the object owns: opened (created when missing) by Open, closed
// by Close or the destructor. Results are the registry's codes (0 success).
class CRegisterKey {
public:
    CRegisterKey() = default;
    virtual ~CRegisterKey() { Close(); }
    CRegisterKey(const CRegisterKey&) = delete;
    CRegisterKey& operator=(const CRegisterKey&) = delete;

    // The access mask is kept for callers; keys here carry no access rights.
    long Open(platform::reg::Root root, const std::string& subKey, std::uint32_t access = kAllAccess);
    void Close();

    long SetValue(const std::string& name, std::uint32_t value);
    long SetValue(const std::string& name, const std::string& text);
    long SetValue(const std::string& name, const void* bytes, std::size_t size);
    // Outputs are set only on success; a text longer than 512 bytes gives kMoreData.
    long QueryValue(const std::string& name, std::uint32_t& value) const;
    long QueryValue(const std::string& name, std::string& text) const;
    long QueryValue(const std::string& name, void* buffer, std::size_t& size) const;

    // Opens the existing key (without creating it or keeping the path) and reads the
    // text value: the failing code, else 1 when the value is empty and 0 when it holds text.
    long OpenAndCheckValue(platform::reg::Root root, const std::string& subKey, const std::string& name);

    const std::string& path() const { return path_; }
    static constexpr std::uint32_t kAllAccess = 0xF003F;

private:
    std::string path_;
    platform::reg::Key key_;
};

// The workstation identifier: "<12 hex digits of the first network adapter>-<32 hex
// digits of a GUID>", made once and kept under HKEY_LOCAL_MACHINE
// "SOFTWARE\BSP_SERIAL_KEY" "SerialKey"; sent to the front end as CYClientID.
class CMakeSerialKey {
public:
    virtual ~CMakeSerialKey() = default;

    void GetSerialKey(std::string& out);
    // 0 with the address in `buffer` (13 bytes), else a non-zero code with it untouched.
    int GetMacAddress(char* buffer);
    // A new GUID as 32 upper-case hexadecimal digits.
    std::string MakeGuidText();
    int StoreSerialKey(const std::string& text);  // 1 written, -1 key not opened
    int ReadSerialKey(std::string& out);          // 1 read, -1 otherwise
};

// The version record the system reports, in the original's terms.
struct OsVersionRecord {
    int major = 0;
    int minor = 0;
    int build = 0;
    int platformId = 0;
    std::string servicePack;
    int servicePackMajor = 0;
    int servicePackMinor = 0;
    int suiteMask = 0;
    unsigned char productType = 1;  // 1 workstation, 2 domain controller, 3 server
};

// The running system's record. The names of the table are those of the original
// platform's versions, so this platform reports 0.0 and reads "Unknown Operator System".
OsVersionRecord QueryOsVersion();

// The name of the version ("win7", "Unknown Operator System") and, for a known one,
// "major_minor_build_platform_sp_spmajor_spminor_suite_<product type byte>".
void GetOsVersionName(std::string& name, std::string* description);
void GetOsVersionNameFor(const OsVersionRecord& v, std::string& name, std::string* description);

// The machine's processor, in the original's architecture numbers.
struct NativeSystemInfo {
    std::uint16_t processorArchitecture = 0;  // 0 x86, 5 ARM, 6 IA64, 9 AMD64, 12 ARM64
    std::uint32_t numberOfProcessors = 0;
};
// Fills the record from the machine (not this process); nothing for a null record.
void GetNativeSystemInfoSafe(NativeSystemInfo* info);

// 64 when the machine's processor architecture is AMD64, IA64 or ARM64, else 32.
int GetProcessorBits();

// GetOsVersionName, then the word size, stored and returned.
int GetOsInfo(std::string& name, int& wordSize, std::string* description);
