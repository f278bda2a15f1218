#pragma once

#include <string>
#include <string_view>

// The update order that the main program writes to UpD.ini: seven "n:value"
// lines read by position; the eighth line is not read.
struct UpdateOrder {
    std::string kind;        // "A11", "P10", "D01" or 'Q'...
    std::string newSoftVer;
    std::string newDataVer;
    std::string installMd5;  // NewInstall.zip
    std::string softMd5;     // NewSoft.zip
    std::string dataMd5;     // NewData.zip
    std::string baseUrl;     // package names are appended to it
};

// Largest value of each line; a longer value is cut there.
inline constexpr std::size_t kKindWidth = 31;
inline constexpr std::size_t kVersionWidth = 63;
inline constexpr std::size_t kHardVerWidth = 1023;
inline constexpr std::size_t kDigestWidth = 1023;
inline constexpr std::size_t kBaseUrlWidth = 2047;

// A missing file reads as seven empty values.
UpdateOrder ReadUpdateOrder(const std::string& path);

// The value after the first ':' or full-width colon of a GBK line; empty without one.
std::string ValueAfterColon(std::string_view line);

// Compares the first, second and last dotted numbers: 1, 0 or -1; -14 when
// either side is empty.
int CompareVersion(std::string_view a, std::string_view b);

// The version text from its second character on ("V1.0.20" -> "1.0.20").
std::string WithoutFirstChar(std::string_view version);

// Prefix (before the first digit) and number part (from it on).
struct VersionParts {
    std::string prefix;
    std::string number;
};
VersionParts SplitVersion(std::string_view version);

// Whether `newer` starts with the prefix of `current` and has a number part that
// is greater as text (byte order).
bool IsAhead(std::string_view newer, std::string_view current);

// The versions the program runs now.
struct CurrentVersions {
    std::string hardVer;
    std::string softVer;
    std::string dataVer;
};

// From config.xml (HardVer, SoftVer, DataVer) when `fromConfigXml`, else from
// config/autoupdate.xml (Version, SoftVer, DataVer); missing values stay empty.
CurrentVersions ReadCurrentVersions(const std::string& programDir, bool fromConfigXml);

// The update flag of config.xml Info/updateflage; 0 when missing or not a number.
int ReadUpdateFlag(const std::string& programDir);

// Writes one key below Info, logging the value first; false when nothing was saved.
bool WriteSetting(const std::string& path, const char* key, const std::string& value);

// Records the versions of a successful package, in the order the main program
// expects them.
void RecordVersions(const std::string& programDir, const CurrentVersions& current, const UpdateOrder& order,
                    bool visibleMode);
