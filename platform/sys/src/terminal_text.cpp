#include "platform/terminal_text.h"

#include <langinfo.h>
#include <locale.h>

#include <cstring>

#include "platform/text.h"

namespace platform {

std::string TerminalCharset() {
    // A locale object of its own, so that the program's global locale stays.
    locale_t loc = newlocale(LC_CTYPE_MASK, "", locale_t(0));
    if (!loc) return "UTF-8";
    std::string set = nl_langinfo_l(CODESET, loc);
    freelocale(loc);
    if (set.empty() || set == "ANSI_X3.4-1968" || set == "ASCII") return "UTF-8";
    return set;
}

std::string GbkToTerminal(std::string_view gbk) {
    static const std::string charset = TerminalCharset();
    NarrowText t = ConvertText("CP936", charset, gbk);
    return t.ok() ? t.text : std::string(gbk);
}

}  // namespace platform
