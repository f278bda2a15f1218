#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace padlink {

// Roots and access rights as the callers name them.
enum class RegRoot : std::uint8_t { LocalMachine, CurrentUser };
inline constexpr unsigned kKeyAllAccess = 0xF003F;

// A registry key holder over the platform's registry replacement: opened (and
// created when missing), read and written as 32-bit values, closed.
class CRegisterKey {
public:
    CRegisterKey();
    ~CRegisterKey();
    CRegisterKey(const CRegisterKey&) = delete;
    CRegisterKey& operator=(const CRegisterKey&) = delete;

    // 0 on success, else a non-zero system-style code.
    long Open(RegRoot root, const char* subKey, unsigned access);
    long QueryValue(const char* name, std::uint32_t* value);
    long SetValue(const char* name, std::uint32_t value);
    void Close();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string path_;
};

}  // namespace padlink
