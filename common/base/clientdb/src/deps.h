#pragma once

// What the store needs of its neighbours: the daily log, the debugger trace,
// the host context, the process-wide lookup lists, the GBK codec and the named
// store mutex. Everything outside the store is reached through here.

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "clientdb/records.h"

namespace clientdb::deps {

// One line of the daily log.
void WriteLog(std::string_view tag, std::string_view text);
// One line of the debugger trace (off unless the trace sink is on).
void DebugOutLine(std::string_view text);

// Tests watch the store's log lines through this hook; null restores the log.
using LogHook = std::function<void(std::string_view tag, std::string_view text)>;
void SetLogHook(LogHook hook);

// The signed-in merchant's number and the program directory (with a trailing
// separator) of the host context record.
std::string MerchantNo();
std::string AppDir();

// GBK <-> UTF-8; false when a byte sequence has no form in the target.
bool GbkToUtf8(std::string_view in, std::string& out);
bool Utf8ToGbk(std::string_view in, std::string& out);

// The process-wide city list and its lock, and the page-address table.
std::mutex& CityListLock();
std::vector<CityRecord>& CityList();
void ClearPageAddressTable();
void AppendPageAddress(UrlInfoRecord record);

// The named store mutex "buginfo": shared by every process, re-entrant for the
// thread that holds it across the modules of one process.
bool LockStoreMutex(std::chrono::milliseconds wait);
void UnlockStoreMutex();

}  // namespace clientdb::deps
