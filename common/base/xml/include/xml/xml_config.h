#pragma once

#include <cstddef>
#include <string>

#include "xml/xml_document.h"

// The settings documents the main program keeps in its program directory; each
// holds its keys as children of the section "Info".
namespace xml {
inline constexpr const char* kConfigXml = "config.xml";
inline constexpr const char* kAddrXml = "addr.xml";
inline constexpr const char* kAdvXml = "adv.xml";
inline constexpr const char* kSnapReaderXml = "snapreader.xml";
inline constexpr const char* kAutoUpdateXml = "config\\autoupdate.xml";
inline constexpr const char* kTooltipXml = "tooltip.xml";
inline constexpr const char* kInfoSection = "Info";

// Full path of a settings document under the program directory.
std::string SettingsPath(const char* name);
}  // namespace xml

// The settings holder: each operation loads its file afresh, finds a key by
// section and name and, for the writing ones, saves the file again. Values are
// bytes in the document's encoding (a file that declares none keeps its own
// bytes, GBK included).
class CXmlConfig : public CXmlDocument {
public:
    CXmlConfig() = default;
    ~CXmlConfig() = default;

    // Copies the key's value into `buffer`, at most capacity - 1 bytes followed
    // by a terminating zero; an empty value leaves the buffer as it was. False
    // (buffer untouched) when the file, the section or the key is missing.
    bool GetValue(const char* path, const char* section, const char* key, char* buffer, std::size_t capacity);
    template <std::size_t N>
    bool GetValue(const char* path, const char* section, const char* key, char (&buffer)[N]) {
        return GetValue(path, section, key, buffer, N);
    }
    // ReplaceValue, or AddValue when that gives false. False also when the key
    // already holds exactly the value (nothing is written then).
    bool SetValue(const char* path, const char* section, const char* key, const char* value);
    // Changes an existing key whose value differs and saves; false when the save failed.
    bool ReplaceValue(const char* path, const char* section, const char* key, const char* value);
    // Adds a missing key and saves; false when the key exists or the save failed.
    bool AddValue(const char* path, const char* section, const char* key, const char* value);
    bool RemoveValue(const char* path, const char* section, const char* key);

    // a&&b&&c for every child `element` of the root, joined by "||".
    bool GetAttributeTriples(const char* path, const char* element, const char* a, const char* b,
                             const char* c, std::string& result);
    // attribute&&data (data in GBK) for every such child, each followed by "||".
    bool GetAttributeAndData(const char* path, const char* element, const char* attribute,
                             std::string& result);
    // The six values joined by "&&" for every such child, each followed by "||".
    bool GetAttributeSextuples(const char* path, const char* element, const char* const names[6],
                               std::string& result);

private:
    bool OpenSection(const char* path, const char* section);
    bool FindKey(const char* path, const char* section, const char* key);
};
