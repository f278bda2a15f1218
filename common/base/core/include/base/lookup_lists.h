#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "base/records.h"

// Process-wide reference lists, filled once from the local store and looked up by
// many windows afterwards. Lookups take the first match in list order.

std::vector<UrlInfoRecord>& PageAddressTable();
std::vector<CityRecord>& CityList();  // writers and readers hold CityListLock()
std::vector<ProvinceRecord>& ProvinceList();
std::vector<HeadBankRecord>& HeadBankList();
std::vector<BankBranchRecord>& BankBranchList();
std::vector<KeyedCodeRecord>& KeyedCodeTable();

// Guards CityList(): the store's city queries clear and refill it while windows read.
std::mutex& CityListLock();

// Text of the first page-address row with the key; empty when none.
void LookupCodeText(std::int32_t key, std::string& text);
// Text of the first keyed-code row with the number whose code begins with `code`
// (an empty code matches any code); empty when none.
void LookupKeyedCodeText(std::int32_t number, const std::string& code, std::string& text);

// Field choosers: which 0 is the id, 1 the name; empty for any other index or which.
std::string ProvinceFieldAt(int index, int which);
std::string ProvinceNameOf(const std::string& provId);
std::string HeadBankFieldAt(int index, int which);
std::string CityFieldAt(std::vector<CityRecord> list, int index, int which);
std::string BranchFieldAt(std::vector<BankBranchRecord> list, int index, int which);

// Append matches to `out` without clearing it; return out's size afterwards.
int SelectCities(const std::string& provId, std::vector<CityRecord>& out);
int SelectBranches(const std::string& provId, const std::string& cityId, const std::string& fbankId,
                   std::vector<BankBranchRecord>& out);
