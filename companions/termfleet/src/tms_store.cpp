#include "termfleet/tms_store.h"

#include <sqlite3.h>

#include <cstdio>

#include "platform/clock.h"
#include "platform/text.h"
#include "txncore/local_param_db.h"

namespace termfleet {

std::string ToUtf8Text(const std::string& ansi) { return platform::GbkToUtf8(ansi).text; }

std::u16string ToWideText(const std::string& ansi) {
    constexpr std::size_t kMaxWide = 255;
    std::u16string w = platform::GbkToUtf16(ansi).text;
    if (w.size() > kMaxWide) {
        std::size_t n = kMaxWide;
        if (w[n - 1] >= 0xD800 && w[n - 1] <= 0xDBFF) --n;  // a high surrogate without its pair
        w.resize(n);
    }
    return w;
}

TmsStore::TmsStore(std::filesystem::path dir) : dir_(dir.empty() ? std::filesystem::path(".") : std::move(dir)) {}

TmsStore::~TmsStore() { CloseStore(); }

int TmsStore::OpenStore() {
    CloseStore();
    auto params = std::make_unique<txncore::CLocalParamDb>(txncore::StoreForm::CashierControl);
    const std::string file = path().string();
    if (params->Open(file) != 0) return -2;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return -2;
    }
    (void)sqlite3_busy_timeout(db, 2000);  // the client and the payment core write the same file
    // The file keeps a write-ahead log (set by its parameter store above): no
    // sync per row, none skipped where the log is folded into the file.
    (void)sqlite3_exec(db, "PRAGMA synchronous = NORMAL; ", nullptr, nullptr, nullptr);
    (void)sqlite3_exec(db, " CREATE TABLE tmslog(date TEXT,time TEXT,event TEXT,Information TEXT);", nullptr,
                       nullptr, nullptr);
    params_ = std::move(params);
    log_ = db;
    return 0;
}

void TmsStore::CloseStore() {
    if (log_) sqlite3_close_v2(log_);
    log_ = nullptr;
    params_.reset();
}

int TmsStore::WriteTmsParam(const char* name, const char* value) {
    if (!params_) return -1;
    return params_->SetTerParam(name, value);
}

int TmsStore::ReadTmsParam(const char* name, std::string& out, int maximum) {
    out.clear();
    if (!params_) return -1;
    char buf[1024] = {};
    const int cap = maximum < 0 ? 0 : (maximum > 1023 ? 1023 : maximum);
    const int rc = params_->GetTerParam(name, buf, cap);
    if (rc == 0) out.assign(buf);
    return rc;
}

int TmsStore::AddTmsLog(const char* information, const char* event) {
    if (!log_) return -3;
    const platform::CalendarTime t = platform::LocalTimeNow();
    char date[32], time[32];
    std::snprintf(date, sizeof date, "%4d-%02d-%02d", t.year, t.month, t.day);
    std::snprintf(time, sizeof time, "%02d:%02d:%02d.%02d", t.hour, t.minute, t.second, t.milliseconds);
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(log_, "INSERT INTO tmslog(date,time,event,Information) VALUES(?,?,?,?);", -1, &s,
                           nullptr) != SQLITE_OK)
        return -3;
    sqlite3_bind_text(s, 1, date, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 2, time, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 3, event ? event : "", -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 4, information ? information : "", -1, SQLITE_TRANSIENT);
    const int rc = sqlite3_step(s);
    sqlite3_finalize(s);
    return rc == SQLITE_DONE ? 0 : -3;
}

int TmsStore::LoadTmsParam(std::string& out, const char* name, int maximum) {
    out.clear();
    if (OpenStore() != 0) return 0;
    int result = 0;
    if (ReadTmsParam(name, out, maximum) == -2) {
        (void)WriteTmsParam(name, "");
        result = -2;
    }
    CloseStore();
    return result;
}

void TmsStore::SaveLastActiviteCom(const std::string& text) {
    if (OpenStore() != 0) return;
    (void)WriteTmsParam("LastActiviteCom", ToUtf8Text(text).c_str());
    CloseStore();
}

void TmsStore::LogShownText(const std::string& text) { LogText(text, "显示"); }

void TmsStore::LogText(const std::string& text, const std::string& event) {
    if (OpenStore() != 0) return;
    (void)AddTmsLog(ToUtf8Text(text).c_str(), ToUtf8Text(event).c_str());
    CloseStore();
}

}  // namespace termfleet
