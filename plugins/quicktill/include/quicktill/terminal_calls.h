#pragma once

#include <string>

#include "platform/module.h"

// What the pay dialogs' terminal jobs share when they call the payment core.

// An export of the core bound now; nullptr when the core or the export is missing.
template <class Fn>
Fn TillExport(void* library, const char* name) {
    return reinterpret_cast<Fn>(platform::FindExport(library, name));
}

// The core's last failure: its two codes and text (cut to their buffers).
struct TillPayError {
    std::string code1, code2, text;
    // "[code] text", or the text alone without a code.
    std::string Line() const { return code1.empty() ? text : "[" + code1 + "] " + text; }
};
TillPayError ReadTillPayError(void* library);

// The store's next serial number (empty when the store is not there).
std::string TillNextSerial(const std::string& dbPath);

// "(null)" for an empty text, as the rows and the core keep it.
inline std::string OrNull(const std::string& text) { return text.empty() ? std::string("(null)") : text; }
