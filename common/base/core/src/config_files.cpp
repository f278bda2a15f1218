#include "base/config_files.h"

#include <fstream>

#include "base/host_context.h"
#include "base/lookup_lists.h"
#include "base/module_dir.h"
#include "base/public_data.h"
#include "platform/paths.h"
#include "text_lines.h"

namespace {

std::string afterLastColon(const std::string& line, std::size_t width) {
    const auto colon = line.rfind(':');
    if (colon == std::string::npos) return {};
    return line.substr(colon + 1, width);
}

std::string lookup(const char* name, std::size_t width) {
    std::string buffer(width + 1, '\0');
    LookupNamedValue(name, buffer.data(), buffer.size());
    buffer.resize(buffer.find('\0'));
    return buffer;
}

std::string appDirText() {
    std::string dir = GetModuleDir();
    if (dir.empty() || dir.back() != '/') dir += '/';
    return dir;
}

}  // namespace

void ReadConfigIni() {
    const auto dir = GetModuleDir();
    std::string lines[3];
    {
        std::ifstream in(platform::JoinPath(dir, "config\\config.ini"), std::ios::binary);
        std::string line;
        for (auto& l : lines)
            if (!in || !base_detail::readLine(in, line))
                break;
            else
                l = line;
    }
    PublicTexts texts = GetPublicTexts();
    texts.merchNo = afterLastColon(lines[0], 15);
    texts.instNo = afterLastColon(lines[1], 8);
    texts.thirdLine = afterLastColon(lines[2], 32);
    texts.appDir = appDirText();
    SetPublicTexts(texts);
    (void)CityListLock();  // made here, before any window reads the city list
    EnsureLogDirectory();

    SetNamedValue("CYINSTID", texts.instNo);
    SetNamedValue("CYMERCHID", texts.merchNo);
    SetNamedValue("SOFTVER", "");
    SetNamedValue("HARDVER", "");
    SetNamedValue("USERID", g_pubdata ? g_pubdata->m_strUserId : std::string());
}

void ReadLoginConfig() {
    PublicTexts texts = GetPublicTexts();
    texts.appDir = appDirText();
    texts.merchNo = lookup("CYMERCHID", 15);
    texts.instNo = lookup("CYINSTID", 8);
    texts.thirdLine = lookup("CYMERCHID", 32);  // the third-line text gets the merchant number
    texts.userName = lookup("USERID", 99);
    texts.password = lookup("PASSWORD", 99);
    SetPublicTexts(texts);
}

std::string ReadLabelValue(const std::string& path, const std::string& label) {
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (in && base_detail::readLine(in, line))
        if (line.compare(0, label.size(), label) == 0)
            return line.size() > label.size() + 1 ? line.substr(label.size() + 1) : std::string();
    return {};
}
