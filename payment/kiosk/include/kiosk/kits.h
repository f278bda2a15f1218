#pragma once

// The entry points of the kiosk's two kits as the payment core binds them
// (plain C, 16-bit results). CardReader.so and ESAM.so export exactly these.

#include <cstdint>

#define KIOSK_API extern "C" __attribute__((visibility("default")))

// Results the kits give besides 0 (done).
namespace kiosk {
inline constexpr short kNoDevice = 1;       // no answer on that port, or the port is not open
inline constexpr short kNoCard = 2;         // Card_InsertMSCard: nothing inserted yet
inline constexpr short kRefused = 3;        // the device answered with a failure
inline constexpr short kNotOffered = 0x7F;  // an entry point this module does not serve
// ESAM_GetPIN, as the payment core reads them.
inline constexpr short kPinConfirmed = 0;
inline constexpr short kPinKeyPressed = 1;
inline constexpr short kPinTimeout = 4;
inline constexpr short kPinNoKey = 15;      // no working key for the entry
inline constexpr short kPinBusy = 252;      // the module is in another entry
inline constexpr short kPinNothingYet = 254;
inline constexpr short kPinCancelled = 255;
// The last key of a key event.
inline constexpr std::uint8_t kKeyDigit = 42;  // shown as '*'
inline constexpr std::uint8_t kKeyBackspace = 14;
inline constexpr std::uint8_t kKeyEnter = 13;
inline constexpr std::uint8_t kKeyCancel = 27;
}  // namespace kiosk

using CardInitFn = short (*)(const char* devicePath, int baud, int flag);
using CardCloseFn = void (*)();
using CardGetStatusFn = short (*)(int argument);
using CardInsertMSCardFn = short (*)(char* track1, char* track2, char* track3);
using CardEjectFn = short (*)();
using CardCancelCommandFn = void (*)();

using EsamOpenFn = short (*)(const char* devicePath, int baud);
using EsamCloseFn = void (*)();
using EsamGetPinFn = short (*)(const unsigned char* key16, const unsigned char* account16, int pinLength,
                               unsigned char* lastKey, unsigned char* pinBlock8);
using EsamCalcMacFn = short (*)(const unsigned char* key16, const unsigned char* data, int length,
                                unsigned char* mac8);
using EsamDecryptFn = short (*)(const unsigned char* key16, const unsigned char* data, int length,
                                unsigned char* out);
using EsamSetWorkModeFn = short (*)(int mode);
using EsamSetKeyLenFn = short (*)(int length);
using EsamDownloadSectKeyFn = short (*)(int index, const unsigned char* key, int length);
