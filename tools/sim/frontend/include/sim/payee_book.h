#pragma once

#include <json/value.h>

#include <string>

#include "sim/frontend_server.h"

namespace sim {

// The merchant's payee (kind "0") and payer (kind "1") books served by 7002,
// PageSize records a page: "pageCount", "ThisBatchTotal", "TotalNum" and one
// "UserData<i>" object a record. With `awkward`, record 2 of each book has no
// ID, records 3 and 4 share a name, and record 5 has "," ":" "}" and a forged
// ",ID:999" in its values.
struct PayeeBook {
    long payees = 0;
    long payers = 0;
    bool awkward = false;
};
// Record i (from 1) of a book.
Json::Value payeeRecord(const std::string& kind, long i, bool awkward);
Json::Value payeePageReply(const Json::Value& message, const PayeeBook& book);
void servePayeeBook(FrontEndServer& server, const PayeeBook& book);

// 7011: the head banks "bankcodeData<i>" (bankId, bankName) and their number
// in "ThisBankBatchTotal"; with `emptyId` the second one has an empty bankId.
struct HeadBankList {
    int count = 3;
    bool emptyId = false;
};
Json::Value headBankReply(const Json::Value& message, const HeadBankList& list);
void serveHeadBanks(FrontEndServer& server, const HeadBankList& list);

// 7012: the cities of a province (Type "1": "cityData<i>" with cityId,
// cityName) and the branches of a head bank in a city (Type "2": "bankData<i>"
// with bankId, bankName), "ThisBatchTotal" each. With `emptyCode` the second
// row has no code.
struct BankCatalogue {
    int cities = 3;
    int branches = 3;
    bool emptyCode = false;
};
Json::Value bankCatalogueReply(const Json::Value& message, const BankCatalogue& catalogue);
void serveBankCatalogue(FrontEndServer& server, const BankCatalogue& catalogue);

// The default answers to 7000 (the account fits its bank) and 7001 (a record
// saved; an added one gets a new "ID" of its own).
Json::Value accountCheckReply(const Json::Value& message);
Json::Value bookRecordReply(const Json::Value& message);

}  // namespace sim
