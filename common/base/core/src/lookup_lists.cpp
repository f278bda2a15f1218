#include "base/lookup_lists.h"

#include <cstring>

namespace {

template <class T>
bool inRange(const std::vector<T>& v, int index) {
    return index >= 0 && static_cast<std::size_t>(index) < v.size();
}

}  // namespace

std::vector<UrlInfoRecord>& PageAddressTable() {
    static std::vector<UrlInfoRecord>& list = *new std::vector<UrlInfoRecord>;
    return list;
}
std::vector<CityRecord>& CityList() {
    static std::vector<CityRecord>& list = *new std::vector<CityRecord>;
    return list;
}
std::vector<ProvinceRecord>& ProvinceList() {
    static std::vector<ProvinceRecord>& list = *new std::vector<ProvinceRecord>;
    return list;
}
std::vector<HeadBankRecord>& HeadBankList() {
    static std::vector<HeadBankRecord>& list = *new std::vector<HeadBankRecord>;
    return list;
}
std::vector<BankBranchRecord>& BankBranchList() {
    static std::vector<BankBranchRecord>& list = *new std::vector<BankBranchRecord>;
    return list;
}
std::vector<KeyedCodeRecord>& KeyedCodeTable() {
    static std::vector<KeyedCodeRecord>& list = *new std::vector<KeyedCodeRecord>;
    return list;
}
std::mutex& CityListLock() {
    static std::mutex& lock = *new std::mutex;
    return lock;
}

void LookupCodeText(std::int32_t key, std::string& text) {
    text.clear();
    for (const auto& r : PageAddressTable())
        if (r.number == key) {
            text = r.text;
            return;
        }
}

void LookupKeyedCodeText(std::int32_t number, const std::string& code, std::string& text) {
    text.clear();
    // Only the given code's length is compared, so "12" matches a stored "123".
    const std::size_t n = code.size();
    for (const auto& r : KeyedCodeTable()) {
        if (r.number != number) continue;
        const std::size_t stored = strnlen(r.code, sizeof r.code);
        if (n > stored || std::memcmp(r.code, code.data(), n) != 0) continue;
        text = r.text;
        return;
    }
}

std::string ProvinceFieldAt(int index, int which) {
    const auto& l = ProvinceList();
    if (!inRange(l, index)) return {};
    if (which == 0) return l[static_cast<std::size_t>(index)].ProvID;
    if (which == 1) return l[static_cast<std::size_t>(index)].ProvName;
    return {};
}

std::string ProvinceNameOf(const std::string& provId) {
    for (const auto& r : ProvinceList())
        if (r.ProvID == provId) return r.ProvName;
    return {};
}

std::string HeadBankFieldAt(int index, int which) {
    const auto& l = HeadBankList();
    if (!inRange(l, index)) return {};
    if (which == 0) return l[static_cast<std::size_t>(index)].FBankId;
    if (which == 1) return l[static_cast<std::size_t>(index)].FBankName;
    return {};
}

std::string CityFieldAt(std::vector<CityRecord> list, int index, int which) {
    if (!inRange(list, index)) return {};
    if (which == 0) return list[static_cast<std::size_t>(index)].CityID;
    if (which == 1) return list[static_cast<std::size_t>(index)].CityName;
    return {};
}

std::string BranchFieldAt(std::vector<BankBranchRecord> list, int index, int which) {
    if (!inRange(list, index)) return {};
    if (which == 0) return list[static_cast<std::size_t>(index)].BankId;
    if (which == 1) return list[static_cast<std::size_t>(index)].BankName;
    return {};
}

int SelectCities(const std::string& provId, std::vector<CityRecord>& out) {
    std::lock_guard<std::mutex> hold(CityListLock());
    for (const auto& r : CityList())
        if (provId.empty() || r.ProvID == provId) out.push_back(r);
    return static_cast<int>(out.size());
}

int SelectBranches(const std::string& provId, const std::string& cityId, const std::string& fbankId,
                   std::vector<BankBranchRecord>& out) {
    for (const auto& r : BankBranchList())
        if (r.ProvId == provId && r.CityID == cityId && r.FBankId == fbankId) out.push_back(r);
    return static_cast<int>(out.size());
}
