#pragma once
// Ter_information parameters and log rows of the control's store. Texts are
// GBK on this side and UTF-8 in the store.

#include <string>

namespace txncore {
class CLocalParamDb;
}

namespace brisko {

// The value (empty when the store is closed); a missing row is inserted empty.
std::string ReadTerParam(txncore::CLocalParamDb* store, const char* name);
void WriteTerParam(txncore::CLocalParamDb* store, const char* name, const char* value);
// One Log row: the event text and its kind ("信息", "警告", "错误").
void LogToStore(txncore::CLocalParamDb* store, const char* text, const char* kind);
// The same row written with the store's next write (CLocalParamDb::QueueLog).
void QueueLogToStore(txncore::CLocalParamDb* store, const char* text, const char* kind);

}  // namespace brisko
