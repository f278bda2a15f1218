#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace xml {

// File record flags (the byte-order-mark ones are also document flags).
inline constexpr std::uint32_t kFileUtf16Le = 0x1;
inline constexpr std::uint32_t kFileUtf8Bom = 0x4;
inline constexpr std::uint32_t kFileRead = 0x10;
inline constexpr std::uint32_t kFileWrite = 0x20;
inline constexpr std::uint32_t kFileAppend = 0x40;
inline constexpr std::uint32_t kFileUtf16Be = 0x80;
inline constexpr std::uint32_t kFileBomFlags = kFileUtf16Le | kFileUtf8Bom | kFileUtf16Be;

// Largest file read into memory; settings documents are a few kilobytes.
inline constexpr long kMaxTextFileBytes = 256L * 1024 * 1024;

struct XmlTextFile {
    std::FILE* stream = nullptr;
    std::uint32_t flags = 0;
    long fileSize = 0;
    long bytesToTransfer = 0;
    int charSize = 1;
    long charsTransferred = 0;
    std::string notes;
    std::string encoding;  // empty: the ANSI code page
    std::string path;      // the file asked for
    std::string tempPath;  // a save goes here first and is renamed over `path`
};

// Reads a whole file into `text` as UTF-8; notes, flags and forced may be null.
bool LoadTextFile(const std::string& path, std::string& text, std::string* notes, std::uint32_t* flags,
                  const std::string* forced);
// Writes `text` (UTF-8) in the file's encoding. A write goes to a temporary file
// in the same folder that replaces the old file only once it is complete.
bool SaveTextFile(const std::string& path, const std::string& text, std::string* notes, std::uint32_t* flags,
                  const std::string* forced);

bool ReadWriteFile(const std::string& path, XmlTextFile& file);
bool ConvertText(std::string& text, XmlTextFile& file);
bool WriteConvertedText(const std::string& text, XmlTextFile& file);
bool RemoveNulls(char* buffer, XmlTextFile& file);
bool WriteTextUnits(const void* units, XmlTextFile& file, const std::string& text);
// Closes the stream; a write is committed (renamed into place) only when `commit`.
bool CloseTextFile(XmlTextFile& file, bool commit = true);

// The encoding a markup text names for itself (XML declaration or HTML meta charset).
std::string DetectCharset(std::string_view text);

}  // namespace xml
