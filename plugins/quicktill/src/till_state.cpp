/*
 * Holds the single till record that the plug-in's code shares, filled by name from text parameters
 * and raw pointers. Unknown names are ignored, and a later store under the same name overwrites
 * the earlier one.
 */
#include "quicktill/till_state.h"

#include "base/host_context.h"
#include "xml/info_setting.h"

#include <cstdlib>
#include <cstring>

TillState& Till() {
    static TillState state;
    return state;
}

// Assigns over the same object, so references from Till() stay valid but see default values.
void ResetTill() { Till() = TillState{}; }

namespace {

// The match is exact: "true" or "1" gives 0, as does null.
std::uint8_t Flag(const char* value) { return value && std::strcmp(value, "TRUE") == 0 ? 1 : 0; }

int Integer(const char* value) { return value ? std::atoi(value) : 0; }

}  // namespace

void StoreTillParam(const char* name, const char* value) {
    if (!name) return;
    TillState& s = Till();
    // A std::string must not be built from a null pointer, so null is stored as empty text.
    const std::string text = value ? value : "";
    const std::string key = name;
    if (key == "APENDVALUE") s.appendValue = text;
    else if (key == "URL") s.url = text;
    else if (key == "CHECKPOS") s.checkPos = Integer(value);
    else if (key == "LIMITIP") s.limitCode = Integer(value);
    else if (key == "NETWORK") s.network = Flag(value);
    else if (key == "POS") s.terminal = Flag(value);
    else if (key == "MERCHAN") s.merchant = Flag(value);
}

void StoreTillHandle(const char* name, void* handle) {
    if (!name) return;
    TillState& s = Till();
    const std::string key = name;
    if (key == "DLL") s.paymentLibrary = handle;
    else if (key == "EVENT") s.terminalEvent = static_cast<platform::Event*>(handle);
    else if (key == "MAINHANDLE") s.mainWindow = reinterpret_cast<std::uintptr_t>(handle);
}

// Every value other than 1 reads the terminal flag.
std::uint8_t ReadConnect(int which) { return which == 1 ? Till().network : Till().terminal; }

std::string InfoSetting(const HostContext* ctx, const char* key, const std::string& fallback) {
    return ctx ? xml::InfoSetting(ctx->m_strAppDir, key, fallback) : fallback;
}
