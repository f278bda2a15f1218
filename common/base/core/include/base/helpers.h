#pragma once

#include <string>

// Full directory of the running program file, without the trailing separator.
std::string GetProgramDirAndKeep();

// Standard Base64 (RFC 4648, with "=" padding, no line breaks) of n input bytes into
// `out`, zero-terminated; out holds at least 4 * ceil(n / 3) + 1 bytes. Returns the
// characters written; n <= 0 writes only the zero and returns 0.
int Base64Encode(const unsigned char* in, char* out, int n);

// The local time as six digits HHMMSS; the buffer form writes them and a zero.
std::string GetTimeHHMMSS();
void FormatTimeHHMMSS(char* out);

// Cuts the value that follows `key` in a flat JSON text, without parsing: the key is
// taken blank-preceded when that form occurs anywhere; the value starts after the key
// plus as many characters as `skip` has and ends before the first `terminator` or "}"
// (empty when no "}" follows); "null" in any case reads as empty.
std::string JsonValueToText(const std::string& json, const std::string& key, const std::string& skip,
                            const std::string& terminator);
std::string JsonValueToText(const std::string& json, const std::string& key, const std::string& terminator);

// Value of the first line of a text file that starts with `key`: the rest after the key
// and one separator character; empty when none. Shows the path through the hint box.
std::string ReadKeyedLine(const std::string& path, const std::string& key);

// Whether the text, trimmed of white space, is exactly 11 characters long.
bool HasElevenCharacters(const std::string& text);

// Kept for its callers: fills neither text (the reports send both empty); returns 1.
int GetIpAndAddress(std::string& ip, std::string& address);
// The workstation's IP and address for the address report: leaves both texts as
// the caller set them (normally empty); returns 1.
int LookupClientAddress(std::string& ip, std::string& address);
