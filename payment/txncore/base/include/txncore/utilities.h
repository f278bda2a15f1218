#pragma once

// Small helpers of the payment core: date and time texts, upper-case hex,
// GBK/UTF-8 for the stores, the pre-flight report's texts, the reply length
// check, the flow-state text and the HTTP client's receive callbacks.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace txncore {

using SystemTime = std::chrono::system_clock::time_point;

// "2015-03-05" / "14:05:09" (local time) into a 12-byte buffer; return 0.
int FormatDateYmd(char out[12]);
int FormatTimeHms(char out[12]);
int FormatDateYmdAt(SystemTime t, char out[12]);
int FormatTimeHmsAt(SystemTime t, char out[12]);

// The UTC date as "%d%d%d" read back as a number (1 December and 21 January
// give the same number: kept, the stored sign-in dates compare that way).
int TodayNumber();
int TodayNumberAt(SystemTime t);

void HexPairsToBytes(const char* text, int len, std::uint8_t* out);
void BytesToHexText(const std::uint8_t* bytes, int count, char* out);
void BytesToHexTextZ(const std::uint8_t* bytes, int count, char* out);
std::uint8_t HexNibblesToByte(char high, char low);
char HighNibbleToHex(std::uint8_t b);
char LowNibbleToHex(std::uint8_t b);

// GBK to UTF-8 before a value is written to a store, and back after reading.
std::string StdStringAnsiToUtf8(const std::string& gbk);
std::string Utf8ToAnsi(const std::string& utf8);
// Keeps only what GBK can represent (others become '?').
void CStringUtf8ToAnsi(std::u16string& text);

// Pre-flight report texts of this machine. The version text is the system's
// name ("Debian GNU/Linux 12 (bookworm)"); there is no edition on this platform.
std::u16string WindowsVersionText();
std::u16string WindowsEditionText();
std::u16string WindowsVersionAndEditionText();
// Two processor samples 500 ms apart; the buffer is left untouched when they
// cannot be read. `out` holds at least 64 bytes.
void CpuUsageText(char* out);
std::u16string MemoryUsageText();
// The serial of the volume that holds the payment core: 24 upper-case hex
// digits (all '0' when the volume has none).
std::string VolumeSerialId();

// The same texts from measured values.
std::string CpuUsageTextOf(double idleDelta, double timeDelta, int processors);  // "CPU使用率::%d%%\n"
std::string MemoryUsageTextOf(std::uint64_t totalBytes, std::uint64_t availableBytes);
// The volume serial as 24 upper-case hex digits, zero-filled on the left.
std::string VolumeSerialIdOf(std::uint32_t serial);

// 1 when the first four bytes are decimal digits giving a non-zero n and the
// reply is n + 4 bytes long; else -1.
int CheckLengthPrefix(const std::uint8_t* reply, std::size_t total);
// The state as text; beyond ±999 "9999". A per-thread buffer, overwritten by the next call.
const char* StateToText(int state);

// Receive callbacks of the HTTP client: the target is a std::string / a std::FILE.
std::size_t CollectReplyText(const char* data, std::size_t size, std::size_t count, void* target);
std::size_t WriteReplyToFile(const char* data, std::size_t size, std::size_t count, void* file);

inline void DebugText(const char*) {}
inline void DebugData(const char*) {}
inline void DebugHexDump(const void*, int) {}
inline void DebugValue(long) {}
inline void DebugPrintf(const char*, ...) {}

}  // namespace txncore
