#pragma once

// Binding of the workstation to the merchant's terminal ("8000") and the
// operator's login ("8011"), with the program key and client id that the
// binding leaves in the settings store.

#include <cstdint>
#include <filesystem>
#include <string>

#include "sale/host.h"

namespace txncore::outside {

// The rows of the settings store (Env_info) that the binding and login use.
class SettingsRows {
public:
    virtual ~SettingsRows() = default;
    virtual std::string read(const char* name) = 0;  // empty when missing
    virtual void write(const char* name, const std::string& value) = 0;
    // Where the key that protects the program key at rest lives.
    virtual std::filesystem::path keyFolder() = 0;
    // The workstation's 24-character volume serial text.
    virtual std::string volumeSerial() = 0;
};

// The initial key shared with the front end: row "InitialKey" (32 hex digits),
// else this default.
inline constexpr const char* kDefaultInitialKey = "5B8E1D3F70A2C69E48F1B0D7265C3A9E";
// The file beside the store that holds the key of the protected program key.
inline constexpr const char* kProgramKeyFile = "Se.key";

// The program key as 16 bytes; false when no usable key is stored (a protected
// row whose key file is gone reads as unusable, never as missing). A plain row
// of 32 hex digits, as older stores hold it, is read and stored protected.
bool ReadProgramKey(SettingsRows& rows, std::uint8_t key[16], bool& present);
// Stores the 16 bytes protected ("P1:" and the hex of their encryption under
// the key file's key, made owner-only on first use). False when the key file
// cannot be made.
bool StoreProgramKey(SettingsRows& rows, const std::uint8_t key[16]);

// 16, or -1 for no input or a length of 0 or less.
int Md5Digest16(const std::uint8_t* data, int length, std::uint8_t out[16]);
// Two-key triple-DES ECB under the program key (the initial key, stored as the
// program key, while none is stored). The length, or -1.
int EncryptWithProgramKey(SettingsRows& rows, const std::uint8_t* data, int length, std::uint8_t* out);
// The 32 upper-case hex digits of the encrypted digest; empty on failure.
std::string EncryptPassword(SettingsRows& rows, const std::string& password);
// 0 when the working key (32 hex) deciphered under the program key enciphers 8
// zero bytes to the check value (16 hex, all 8 bytes compared); -1 otherwise.
int CheckWorkingKey(SettingsRows& rows, const std::string& workingKeyHex, const std::string& checkHex);

struct LoginArgs {
    const char* institutionNo = nullptr;
    const char* merchantNo = nullptr;
    const char* terminalNo = nullptr;
    const char* authCode = nullptr;  // binding: 16 bytes
    const char* userName = nullptr;
    const char* password = nullptr;
};

inline constexpr int kLoginPostSeconds = 300;

// 1 logged in / bound; -1 an argument missing; -2 no address or no post; -3 not
// JSON; -4 an echo differs; -5 refused, a wrong working key or master key.
// A failure leaves its text in `error`.
int RunTerminalLogin(sale::SaleHost& host, SettingsRows& rows, const LoginArgs& a, std::string& error);
int RunTerminalBinding(sale::SaleHost& host, SettingsRows& rows, const LoginArgs& a, std::string& error);

}  // namespace txncore::outside
