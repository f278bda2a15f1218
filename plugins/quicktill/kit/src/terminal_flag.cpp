#include "quicktill_kit/terminal_flag.h"

#include "clientdb/client_db.h"

std::string ReadApFteParam(CClientDb& store) {
    std::string value;
    store.GetTerminalParam("ApFte_2_8", value);
    if (value.size() > 9) value.resize(9);  // the callers' 10-byte text
    return value;
}
