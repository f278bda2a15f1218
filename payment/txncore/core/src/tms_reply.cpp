#include <cstdio>
#include <string>

#include "tms_query.h"
#include "txncore/records.h"

namespace txncore {

int ParseTmsReply(const std::string& body, TmsQueryRecord& r, std::string* code) {
    if (code) code->clear();
    if (body.size() >= 82 && code) *code = body.substr(80, 2);
    // The level sits at 114: a body that ends before it cannot be read.
    if (body.size() < kTmsReplyMinBody) return -1;
    if (body.compare(80, 2, "00") != 0) return -1;
    const std::string version = body.substr(82, 14);
    char last[16];
    std::snprintf(last, sizeof last, "%4.4s%6.6s", version.substr(0, 4).c_str(),
                  version.substr(8, 6).c_str());
    const char level = body[114];
    r.lastVersion = last;
    r.updateLevel = (level >= '0' && level <= '9') ? level - '0' : 0;
    return 0;
}

}  // namespace txncore
