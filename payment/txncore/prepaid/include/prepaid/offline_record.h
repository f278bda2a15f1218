#pragma once

// The flat texts of the terminal's offline mode: the record the front end
// hands down in field 62 and the stored transaction an upload sends in field 55.

#include <optional>
#include <string>

#include "txncore/records.h"

namespace txncore::prepaid {

struct OfflineDownloadRecord {
    std::string id;     // 15
    int total = 0;      // records to download
    std::string merchantNo, terminalNo;
    std::string script;
    std::string key1, key2;  // 32 characters each
};
// nullopt when the text is shorter than its own lengths say.
std::optional<OfflineDownloadRecord> UnpackOfflineRecord(const std::string& text);

// The upload's record from the terminal's stored transaction and the request's
// merchant number, terminal number and device code.
std::string PackOfflineRecord(const OfflineTermReply& stored, const std::string& merchantNo,
                              const std::string& terminalNo, const std::string& deviceCode);

// Empties both offline records.
void ResetOfflineTermRecords(OfflineTermRequest& req, OfflineTermReply& rep);

}  // namespace txncore::prepaid
