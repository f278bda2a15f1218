#pragma once

#include <json/value.h>

#include <functional>
#include <string>
#include <vector>

#include "clientdb/records.h"

// The start-up download of the merchant's payer and payee books (request 7002,
// thirty records a page) into client.db, and the quiet head-bank download
// (7011). No window code: the main window's start-up thread runs these.
namespace remit {

using clientdb::PayeeRecord;

inline constexpr const char* kPayeeKind = "0";
inline constexpr const char* kPayerKind = "1";

// The records of one parsed 7002 reply, appended with Type = kind; the page
// count of the reply ("pageCount", 0 when absent or not a number). A reply
// without any "UserData..." object adds nothing and gives 0. Members are read
// from the parsed JSON, so no value can pass itself off as another member.
int ParsePayeeReply(const Json::Value& reply, const std::string& kind, std::vector<PayeeRecord>& rows);

// A member of a reply object as text (integers written out); empty when absent.
std::string ReplyMember(const Json::Value& object, const char* name);
// One "UserData..." object as a record of the kind.
PayeeRecord PayeeFromReply(const Json::Value& object, const std::string& kind);

// One book: whether its first page came back, and every record of the pages
// that did (a later page that fails is skipped).
struct BookLoad {
    bool firstPageOk = false;
    std::vector<PayeeRecord> rows;
};
// `stop` (when given) is asked between pages: a stopped load changes nothing.
using StopAsked = std::function<bool()>;
BookLoad LoadBook(const std::string& kind, const StopAsked& stop = {});

// Loads the payers, then the payees, and replaces each book whose first page
// came back (a book whose download failed stays as it was); one transaction.
// `records` receives every loaded record, payers first. Returns the number of
// records loaded.
int PreloadBooks(const std::string& dbPath, std::vector<PayeeRecord>& records, const StopAsked& stop = {});

// 7011 without any message: on success FBankInfo is replaced by the head banks
// of "bankcodeData<i>" that have a bankId; the number stored, or -1 when the
// exchange failed (the table is then left as it was).
int SyncHeadBanksQuiet(const std::string& dbPath);

}  // namespace remit
