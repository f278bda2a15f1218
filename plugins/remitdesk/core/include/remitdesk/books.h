#pragma once

#include <json/value.h>

#include <string>
#include <vector>

#include "clientdb/records.h"

// The payee and payer books as the pages and the add / edit and choose
// dialogs work them: one page of a book (7002), a delete (7001 "3"), the
// checks and the save of a record (7000, 7001, the local copy), the choose
// list. No window code: the exchanges may run on a worker.
namespace remit {

using clientdb::PayeeRecord;

inline constexpr int kBookPageSize = 15;

// The texts in which the two books differ (kind 0 payee, 1 payer).
struct BookTexts {
    const char* kind;     // "0" / "1"
    const char* tag;      // log tag
    const char* buttons;  // the 操作 cell
    const char* role;     // "收款" / "付款" in messages
};
const BookTexts& TextsOf(int kind);

struct BookRow {
    int number = 0;  // on this page, from 1
    PayeeRecord record;
    std::string remark;
    std::string areaname;  // province name followed by city name
};
struct BookPage {
    bool ok = false;
    std::string error;  // the server's or the transport's text when not ok
    int pageCount = 0;
    std::string label;  // the paging bar's text
    std::vector<BookRow> rows;
};

// One reply of 7002 for page `page`: the records with an ID, numbered; names
// of province and city from the store at `dbPath` (empty when unknown), kept
// for the next pages.
BookPage ParseBookPage(const Json::Value& reply, int page, const std::string& dbPath);
// Page `page` of the book filtered by name `name` (empty: all).
BookPage QueryBookPage(int kind, int page, const std::string& name, const std::string& dbPath);

struct Outcome {
    bool ok = false;
    std::string error;
};
// 7001 with oprType "3"; on success the local copy goes too.
Outcome DeleteBookRecord(int kind, const std::string& id, const std::string& dbPath);

// An account for the log: the first 6 and the last 4 characters, the rest
// starred; accounts of 10 or fewer characters are starred whole.
std::string MaskAccount(const std::string& account);

// What the add / edit dialog saves.
struct PayeeInput {
    int kind = 0;  // 0 payee, 1 payer
    int mode = 0;  // 0 add, 1 edit
    std::string id, name, account, phone, remark;
    std::string provId, cityId, bankKind, branchId;
    std::string bankKindName, branchName;  // the combos' shown texts
};
// The first check that fails, as its message, and the field to focus
// (0 none, 1 name, 2 account); empty when every check passes.
struct CheckFailure {
    std::string message;
    int focus = 0;
};
CheckFailure CheckPayeeInput(const PayeeInput& in);
inline constexpr const char* kAccountBankMismatch = "您输入的卡号与行别不一致，请核对后再试";
// 7000: whether the account fits the head bank; every failure is a mismatch.
bool CheckAccountBank(const std::string& account, const std::string& bankName);

struct SaveResult {
    bool saved = false;
    bool checkFailed = false;  // the input's checks or 7000 refused it
    std::string error;         // the message to show when not saved
    std::string id;            // the record's id (a new one's as found)
};
// The checks, 7000, 7001 (oprType = mode) and the local row (insert when
// adding, update when editing).
SaveResult SavePayee(const PayeeInput& in, const std::string& merchId, const std::string& dbPath);

// The id of a record just added: the 7001 reply's "ID" when it has one, else
// the 7002 record of that name whose account matches (every page); empty
// when none matches.
std::string NewRecordId(const Json::Value& reply7001, int kind, const std::string& name, const std::string& account);

// The choose dialog's rows: the records whose name or branch name contains
// `filter` (all for an empty one), numbered by their place among all records.
struct ChooseRow {
    int number = 0;
    PayeeRecord record;
};
std::vector<ChooseRow> ChooseRows(const std::vector<PayeeRecord>& records, const std::string& filter);

}  // namespace remit
