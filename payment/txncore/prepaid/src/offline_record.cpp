#include "prepaid/offline_record.h"

#include <cstdlib>

namespace txncore::prepaid {

namespace {

// The text cut or filled with blanks to its width, so every later field stays in place.
std::string Fit(const std::string& s, std::size_t n) {
    std::string r = s.substr(0, n);
    r.resize(n, ' ');
    return r;
}

// A length text right-aligned in '0'.
std::string Length4(const std::string& s) {
    std::string r = s.substr(0, 4);
    r.insert(0, 4 - r.size(), '0');
    return r;
}

bool Digits(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

std::optional<OfflineDownloadRecord> UnpackOfflineRecord(const std::string& t) {
    if (t.size() < 60) return std::nullopt;
    const std::string count = t.substr(15, 6), len = t.substr(56, 4);
    if (!Digits(count) || !Digits(len)) return std::nullopt;
    const std::size_t l = static_cast<std::size_t>(std::atoi(len.c_str()));
    if (t.size() < 60 + l + 64) return std::nullopt;
    OfflineDownloadRecord r;
    r.id = t.substr(0, 15);
    r.total = std::atoi(count.c_str());
    r.merchantNo = t.substr(33, 15);
    r.terminalNo = t.substr(48, 8);
    r.script = t.substr(60, l);
    r.key1 = t.substr(60 + l, 32);
    r.key2 = t.substr(92 + l, 32);
    return r;
}

std::string PackOfflineRecord(const OfflineTermReply& s, const std::string& merchantNo,
                              const std::string& terminalNo, const std::string& deviceCode) {
    std::string r = Fit(ReadFixed(s.UID), 15) + Fit(ReadFixed(s.OKA), 6) + Fit(ReadFixed(s.UB), 4) +
                    Fit(ReadFixed(s.UE), 4) + Fit(ReadFixed(s.UN), 4) + Fit(merchantNo, 15) + Fit(terminalNo, 8) +
                    Fit(deviceCode, 4) + Fit(ReadFixed(s.TSN), 6) + Fit(ReadFixed(s.TDE), 10) +
                    Fit(ReadFixed(s.TTM), 6);
    r += Length4(ReadFixed(s.CSNL)) + s.CSN;
    r += Length4(ReadFixed(s.CNOL)) + s.CNO;
    r += Length4(ReadFixed(s.OAL)) + s.OAD;
    return r;
}

void ResetOfflineTermRecords(OfflineTermRequest& req, OfflineTermReply& rep) {
    req = OfflineTermRequest{};
    rep = OfflineTermReply{};
}

}  // namespace txncore::prepaid
