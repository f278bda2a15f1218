#include "base/host_context.h"

#include <fstream>

#include "base/module_dir.h"
#include "base/public_data.h"
#include "platform/paths.h"
#include "text_lines.h"

HostContext* g_pubdata = nullptr;

bool HostContext::GetConfigValue() {
    SetNamedValue("USERID", m_strUserId);
    SetNamedValue("PASSWORD", m_strPassword);
    SetNamedValue("URL", m_strUrl);
    SetNamedValue("CYINSTID", m_strInstNo);
    SetNamedValue("CYMERCHID", m_strMerchNo);
    SetNamedValue("SOFTVER", m_strSoftVer);
    SetNamedValue("HARDVER", m_strHardVer);
    return false;
}

namespace {

// The value of `tag` on a line whose first '<' opens it; it runs to the first "</"
// after the tag, which must be the matching closing tag.
bool tagValue(const std::string& line, const std::string& tag, std::string& value) {
    const auto lt = line.find('<');
    if (lt == std::string::npos || line.compare(lt, tag.size() + 2, "<" + tag + ">") != 0) return false;
    const auto start = lt + tag.size() + 2;
    const auto close = line.find("</", start);
    if (close == std::string::npos || line.compare(close, tag.size() + 3, "</" + tag + ">") != 0)
        return false;
    value = line.substr(start, close - start);
    return true;
}

}  // namespace

void HostContext::ReadAutoUpdateVersion(char* version, std::size_t versionCap, char* softVer,
                                        std::size_t softVerCap, char* dataVer, std::size_t dataVerCap) const {
    std::ifstream in(platform::JoinPath(GetModuleDir(), "config\\autoupdate.xml"), std::ios::binary);
    if (!in) return;
    std::string line, value;
    bool haveVersion = false;
    while (base_detail::readWholeLine(in, line)) {
        if (!haveVersion) {
            if (tagValue(line, "Version", value)) {
                base_detail::copyCut(version, versionCap, value);
                haveVersion = true;
            }
            continue;
        }
        if (!tagValue(line, "SoftVer", value)) continue;
        base_detail::copyCut(softVer, softVerCap, value);
        // DataVer counts only on the line right after SoftVer; reading stops there.
        if (base_detail::readWholeLine(in, line) && tagValue(line, "DataVer", value))
            base_detail::copyCut(dataVer, dataVerCap, value);
        break;
    }
}
