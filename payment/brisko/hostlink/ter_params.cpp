#include "hostlink/ter_params.h"

#include "platform/text.h"
#include "txncore/local_param_db.h"

namespace brisko {

std::string ReadTerParam(txncore::CLocalParamDb* store, const char* name) {
    if (!store || !store->IsOpen() || !name) return {};
    char value[txncore::kStoreValueMax + 1] = {};
    const int r = store->GetTerParam(name, value, txncore::kStoreValueMax);
    if (r == -2) {
        (void)store->SetTerParam(name, "");
        return {};
    }
    if (r != 0) return {};
    return platform::Utf8ToGbk(value).text;
}

void WriteTerParam(txncore::CLocalParamDb* store, const char* name, const char* value) {
    if (!store || !store->IsOpen() || !name) return;
    (void)store->SetTerParam(name, txncore::CLocalParamDb::AnsiToUtf8(value ? value : "").c_str());
}

void LogToStore(txncore::CLocalParamDb* store, const char* text, const char* kind) {
    if (!store || !store->IsOpen() || (!text && !kind)) return;
    (void)store->AddLog(txncore::CLocalParamDb::AnsiToUtf8(text ? text : "").c_str(),
                        txncore::CLocalParamDb::AnsiToUtf8(kind ? kind : "").c_str());
}

void QueueLogToStore(txncore::CLocalParamDb* store, const char* text, const char* kind) {
    if (!store || !store->IsOpen() || (!text && !kind)) return;
    store->QueueLog(txncore::CLocalParamDb::AnsiToUtf8(text ? text : "").c_str(),
                    txncore::CLocalParamDb::AnsiToUtf8(kind ? kind : "").c_str());
}

}  // namespace brisko
