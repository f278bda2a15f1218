#include "xml/xml_config.h"

#include <cstring>

#include "platform/paths.h"
#include "xml/xml_encoding.h"

namespace xml {

std::string SettingsPath(const char* name) {
    return platform::JoinPath(platform::ProgramDir(), name).string();
}

}  // namespace xml

bool CXmlConfig::OpenSection(const char* path, const char* section) {
    if (!path || !section || !Load(path)) return false;
    ResetPosition();
    if (!FindElement(section)) return false;
    return EnterElement();
}

bool CXmlConfig::FindKey(const char* path, const char* section, const char* key) {
    if (!key || !*key || !OpenSection(path, section)) return false;
    ResetMainPosition();
    return FindElement(key);
}

bool CXmlConfig::GetValue(const char* path, const char* section, const char* key, char* buffer,
                          std::size_t capacity) {
    if (!buffer || capacity == 0 || !FindKey(path, section, key)) return false;
    const std::string value = GetData();
    if (value.empty()) return true;
    // Cut to the buffer, which the callers size for the values they expect.
    const std::size_t n = std::min(value.size(), capacity - 1);
    std::memcpy(buffer, value.data(), n);
    buffer[n] = '\0';
    return true;
}

bool CXmlConfig::ReplaceValue(const char* path, const char* section, const char* key, const char* value) {
    if (!value || !FindKey(path, section, key)) return false;
    // An unchanged value writes nothing, and callers read false as "not changed".
    if (GetData() == value) return false;
    if (!SetData(value, 0)) return false;
    return Save(path);
}

bool CXmlConfig::AddValue(const char* path, const char* section, const char* key, const char* value) {
    if (!key || !*key || !OpenSection(path, section)) return false;
    if (FindElement(key)) return false;
    if (!AddElement(key, value, 0)) return false;
    return Save(path);
}

bool CXmlConfig::SetValue(const char* path, const char* section, const char* key, const char* value) {
    if (ReplaceValue(path, section, key, value)) return true;
    return AddValue(path, section, key, value);
}

bool CXmlConfig::RemoveValue(const char* path, const char* section, const char* key) {
    if (!FindKey(path, section, key) || !RemoveElement()) return false;
    return Save(path);
}

bool CXmlConfig::GetAttributeTriples(const char* path, const char* element, const char* a, const char* b,
                                     const char* c, std::string& result) {
    if (!path || !Load(path)) return false;
    ResetMainPosition();
    FindElement(nullptr);
    bool any = false;
    while (FindChildElement(element)) {
        result += GetChildAttribute(a) + "&&" + GetChildAttribute(b) + "&&" + GetChildAttribute(c) + "||";
        any = true;
    }
    if (any) result.resize(result.size() - 2);
    return true;
}

bool CXmlConfig::GetAttributeAndData(const char* path, const char* element, const char* attribute,
                                     std::string& result) {
    if (!path || !Load(path)) return false;
    ResetMainPosition();
    FindElement(nullptr);
    while (FindChildElement(element))
        result += GetChildAttribute(attribute) + "&&" + xml::XmlUtf8ToAnsi(GetChildData()) + "||";
    return true;
}

bool CXmlConfig::GetAttributeSextuples(const char* path, const char* element, const char* const names[6],
                                       std::string& result) {
    if (!path || !names || !Load(path)) return false;
    ResetMainPosition();
    FindElement(nullptr);
    while (FindChildElement(element)) {
        for (int i = 0; i < 6; ++i) result += GetChildAttribute(names[i]) + (i < 5 ? "&&" : "||");
    }
    return true;
}
