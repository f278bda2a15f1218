#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/export.h"

namespace platform {

// Our registry: keys are folders under one root (environment variable
// SUITE_REGISTRY_ROOT, default ~/.config/merchant-suite/registry), one folder
// per hive named like the hive, values of a key in the file "values" of its
// folder. Key and value names compare without regard to ASCII case, as on the
// original. Results are the original's codes.
namespace reg {

enum class Root { ClassesRoot, CurrentUser, LocalMachine, Users, CurrentConfig };

// The result codes callers compare with (ERROR_SUCCESS ...).
inline constexpr long kSuccess = 0;
inline constexpr long kNotFound = 2;          // ERROR_FILE_NOT_FOUND: no such key or value
inline constexpr long kAccessDenied = 5;      // ERROR_ACCESS_DENIED
inline constexpr long kInvalidHandle = 6;     // ERROR_INVALID_HANDLE: key not open
inline constexpr long kInvalidParameter = 87; // ERROR_INVALID_PARAMETER: bad name, absurd size
inline constexpr long kMoreData = 234;        // ERROR_MORE_DATA: value larger than the caller's room
inline constexpr long kIoFailed = 1016;       // ERROR_REGISTRY_IO_FAILED
inline constexpr long kUnsupportedType = 1630;// ERROR_UNSUPPORTED_TYPE: the value has another type

// Value types with the original's numbers (REG_SZ ...).
enum class ValueType : std::uint32_t { None = 0, String = 1, ExpandString = 2, Binary = 3, Dword = 4, MultiString = 7 };

// Largest value that is stored; the original advises the same ceiling.
inline constexpr std::size_t kMaxValueSize = 1024 * 1024;

// The folder that holds the hives, from the environment at the time of the call.
PLATFORM_API std::filesystem::path RegistryRoot();

PLATFORM_API const char* ResultText(long code);

class PLATFORM_API Key {
public:
    Key() = default;
    ~Key() = default;
    Key(Key&&) noexcept = default;
    Key& operator=(Key&&) noexcept = default;

    // Opens the key, creating it and its parents when missing (RegCreateKeyEx).
    // `subKey` is '\'-separated ("SOFTWARE\\TELLIX"); empty parts are skipped.
    long Create(Root root, std::string_view subKey);
    // Opens an existing key only (RegOpenKeyEx): kNotFound when it is missing.
    long Open(Root root, std::string_view subKey);
    void Close();
    bool isOpen() const { return !dir_.empty(); }

    long QueryString(std::string_view name, std::string& out) const;   // String or ExpandString
    long QueryDword(std::string_view name, std::uint32_t& out) const;
    long QueryBinary(std::string_view name, std::vector<std::uint8_t>& out) const;
    // Any type, as raw bytes (a string without its terminator).
    long Query(std::string_view name, ValueType& type, std::string& bytes) const;

    long SetString(std::string_view name, std::string_view text);
    long SetDword(std::string_view name, std::uint32_t value);
    long SetBinary(std::string_view name, const void* data, std::size_t size);
    long Set(std::string_view name, ValueType type, std::string_view bytes);
    long DeleteValue(std::string_view name);

    const std::filesystem::path& folder() const { return dir_; }

private:
    long Locate(Root root, std::string_view subKey, bool create);
    std::filesystem::path dir_;
};

// Removes a key with its sub-keys and values (RegDeleteTree).
PLATFORM_API long DeleteKey(Root root, std::string_view subKey);

}  // namespace reg
}  // namespace platform
