#pragma once

#include <json/value.h>

#include <atomic>
#include <functional>
#include <string>
#include <string_view>

#include "clientdb/records.h"

namespace procure {

using clientdb::ProcureOrderRecord;

inline constexpr int kPageSize = 5;

// Who asks and where: from the host record the plug-in keeps.
struct Settings {
    std::string url;         // front end
    std::string programDir;  // client.db lives here
    std::string merchNo;
    std::string userName;
    int timeoutSeconds = 30;
};

// An account shown with its first 6 and last 4 characters: 10 or more
// characters get n - 10 asterisks between them; a shorter one keeps only its
// last 4 open and stars the rest; empty stays empty. Bytes, as stored.
std::string MaskAccount(std::string_view account);
// "transday transtime" with the time's three characters after the fifth
// dropped (HH:MM:SS gives HH:MM; five characters or fewer stay whole).
std::string OrderTime(std::string_view transday, std::string_view transtime);
// One entry of "orderListData" as its bhxorderinfo row.
ProcureOrderRecord MapOrderEntry(const Json::Value& entry);
// The compact C0004 text for a page.
std::string BuildOrderListRequest(const Settings& settings, int page);

enum class End { Done, Failed, Stopped };

// How a download ended and what the user is to be told.
struct Result {
    End end = End::Failed;
    std::string boxText;  // a warning box to show (empty: none)
    int requests = 0;
    int stored = 0;  // rows written
    int total = 0;   // "Total" of the last reply
};

// The download without windows: C0004 page by page into bhxorderinfo, one
// store connection for the run and one transaction per page. It ends when a
// page brings no rows, the count reaches Total, the page passes the last one
// that Total allows, a failure, or a stop (seen before each page and after
// each stored page).
class Download {
public:
    using Progress = std::function<void(int percent)>;
    explicit Download(Settings settings) : settings_(std::move(settings)) {}
    Result Run(const std::atomic<bool>& stop, const Progress& progress);

private:
    Settings settings_;
};

// <programDir>/client.db, whether or not the folder ends in a separator.
std::string StorePath(const std::string& programDir);

}  // namespace procure
