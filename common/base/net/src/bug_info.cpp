#include <cstdio>

#include "base/host_context.h"
#include "base/local_time.h"
#include "base/request_head.h"
#include "clientdb/client_db.h"

void LogBugInfo(const std::string& type, const std::string& action, const std::string& remark) {
    const LocalTime t = NowLocal();
    char date[16];
    std::snprintf(date, sizeof date, "%02d%02d%02d", t.year % 100, t.month, t.day);
    char time[16];
    std::snprintf(time, sizeof time, "%02d%02d%02d%03d", t.hour, t.minute, t.second, t.millisecond);
    const std::string dir = g_pubdata ? g_pubdata->m_strAppDir : std::string();
    clientdb::CClientDb db;
    if (!db.Open(dir + "client.db")) return;
    (void)db.InsertBugInfo(date, time, type, action, remark);
    db.Close();
}
