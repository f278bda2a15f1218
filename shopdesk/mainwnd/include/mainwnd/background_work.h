#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <json/value.h>

#include "clientdb/client_db.h"
#include "platform/joining_thread.h"

struct HostContext;

// The main window's work that needs no user: the terminal update, the unread
// count, the server check, the advertisement settings and the diagnostic
// upload. Each call is one run on the caller's thread; CompanionChannels runs
// them on threads it owns.

// ---- terminal update (termfleet) ----
// Due when TMS_isSupport is exactly "YES" and TMS_PosVersion is below
// TMS_pos_lastversion (decimal values).
bool TerminalUpdateDue(const std::string& isSupport, const std::string& posVersion, const std::string& lastVersion);
// Reads brisko.sqlite's Ter_information and, when due, starts termfleet
// shown and waits for it with the terminal-update flag at 0. `stop` ends the
// wait (termfleet is left to finish). True when termfleet ran.
bool RunTermUpdate(HostContext& ctx, const platform::StopFlag& stop);

// ---- unread count (7024) ----
// The caption for the message button ("   " and Num); nothing when the
// exchange failed.
std::optional<std::string> QueryUnreadCount();

// ---- server check ----
// addr.xml: type "1" or a connect to ip1's host and port that succeeds sets
// type "1"; 0 when nothing was to be done or the switch succeeded, 1 otherwise.
int ServerCheck(const std::string& programDir);
// adv.xml's switch and its keys; the wait of `timer` seconds (0, unreadable
// or out of range: 10) unless stopped. The seconds waited for, -1 when none.
int AdvertSwitch(const std::string& programDir, const platform::StopFlag& stop);

// ---- diagnostic upload (2022) ----
struct DiagnosticUpload {
    std::string url;  // the front end
    std::string merchNo, termNo, clientId;
    int timeoutSeconds = 30;
    // The post: 0 performed, with `reply` the answer after the request's own
    // text (empty: nothing beyond it); non-zero no reply at all.
    std::function<int(const std::string& body, std::string& reply)> post;
    // Told how long each batch's read and deletion took (each holds "buginfo" once).
    std::function<void(std::chrono::nanoseconds read, std::chrono::nanoseconds remove)> onBatchSql;
};
// The post of the upload to a front-end address (HttpPostJson, the request's
// own text taken off the front of what it returns).
std::function<int(const std::string& body, std::string& reply)> FrontEndPost(const std::string& url, int timeoutSeconds);
// One row as the upload sends it: date + time "=" type "=" action "=" remark.
std::string DiagnosticRowText(const CClientDb::NamedRow& row);
// The "log%d" object of the rows.
Json::Value BuildDiagnosticRows(const std::vector<CClientDb::NamedRow>& rows);
// 0 accepted (RetCode "00"), 1 otherwise after at most two attempts; the
// reply's SendFlag through sendFlag. `flagText` carries the last SendFlag
// text between the calls of one upload ("1" at its start).
int SendDiagnosticReport(const DiagnosticUpload& up, const std::string& text, int* sendFlag, std::string& flagText);
// The upload of <programDir>client.db's buginfo in batches of ten; each batch
// read with one query and deleted once accepted. The number of rows deleted.
int RunDiagnosticUpload(const DiagnosticUpload& up, const std::string& programDir, const platform::StopFlag& stop);
