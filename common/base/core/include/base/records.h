#pragma once

#include <cstdint>
#include <string>

// Reference-data rows shared by the local store, the region and bank requests and
// the process-wide lookup lists. Texts are GBK; a new record has every text empty.

struct ProvinceRecord {
    std::string ProvID;
    std::string ProvName;
};

struct CityRecord {
    std::string ProvID;
    std::string CityID;
    std::string CityName;
};

struct HeadBankRecord {
    std::string FBankId;  // head bank, the bank type
    std::string FBankName;
};

struct BankBranchRecord {
    std::string ProvId;
    std::string CityID;
    std::string FBankId;
    std::string BankId;  // branch number
    std::string BankName;
};

// One row of the page-address table (client.db UrlInfo).
struct UrlInfoRecord {
    std::int32_t number = 0;
    std::string text;
};

// One row of the keyed-code table: a number, a code of up to 7 characters, a text.
struct KeyedCodeRecord {
    std::int32_t number = 0;
    char code[8] = {};
    std::string text;
};
