// The response code's log row, the terminal's versions and the control's folder.
#include <cstdio>
#include <cstring>

#include "control/tellix_ctrl.h"
#include "ctrl_text.h"
#include "platform/paths.h"

namespace brisko {

void CtellixCtrl::LogField39(const char* code) {
    if (!code) return;
    char row[512];
    std::snprintf(row, sizeof row, "39域数据为：%s", code);
    log(row, "信息");
    if (std::strncmp(code, "A0", 2) == 0 || std::strncmp(code, "93", 2) == 0) {
        term.ClearPrepaidSignIn();
        term.ClearPrepaidSignIn16();
    }
}

void CtellixCtrl::LogTerminalVersions() {
    char row[128];
    std::snprintf(row, sizeof row, "机具硬件版本：%.63s", Gbk(term.TerminalHardwareVersion).c_str());
    log(row, "信息");
    std::snprintf(row, sizeof row, "机具软件版本：%.63s", Gbk(term.TerminalSoftwareVersion).c_str());
    log(row, "信息");
}

std::filesystem::path CtellixCtrl::GetModuleDirectory() {
    // The library that holds the control, not the program that loaded it;
    // the canonical form names every folder as the file system stores it.
    const std::filesystem::path dir = platform::ModuleDir(reinterpret_cast<const void*>(&CtellixCtrl::UnescapeNewlines));
    std::error_code ec;
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(dir, ec);
    return ec ? dir : canonical;
}

int CtellixCtrl::UnescapeNewlines(char* text) {
    if (!text) return 0;
    const std::size_t n = std::strlen(text);
    std::size_t w = 0;
    int count = 0;
    for (std::size_t r = 0; r < n; ++r) {
        if (text[r] == '\\' && r + 1 < n && text[r + 1] == 'n') {
            text[w++] = '\n';
            ++r;
            ++count;
        } else {
            text[w++] = text[r];
        }
    }
    std::memset(text + w, 0, n - w);
    return count;
}

}  // namespace brisko
