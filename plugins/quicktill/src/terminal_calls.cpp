#include "quicktill/terminal_calls.h"

#include "clientdb/client_db.h"

TillPayError ReadTillPayError(void* library) {
    using Fn = int (*)(char*, char*, char*);
    char code1[8] = {}, code2[8] = {}, text[512] = {};
    if (auto error = TillExport<Fn>(library, "GetPayError")) error(code1, code2, text);
    code1[7] = code2[7] = text[511] = '\0';
    return {code1, code2, text};
}

std::string TillNextSerial(const std::string& dbPath) {
    clientdb::CClientDb store;
    std::string serial;
    if (store.Open(dbPath)) {
        (void)store.NextSerialNo(serial);
        store.Close();
    }
    return serial;
}
