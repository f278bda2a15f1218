// brisko.so's exports over the control kit; nothing escapes as an exception.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "control/automation.h"
#include "control/tellix_api.h"
#include "control/tellix_ctrl.h"
#include "hostlink/host_link.h"

// Offers the control to a host through plain C functions, with this struct as the opaque handle
// that owns one CtellixCtrl. A host creates the handle, invokes members and draws through it, then
// closes and destroys it, after which the pointer is dead. Text goes into buffers the caller owns,
// so only the handle has to be freed. Exceptions are turned into an error code, null or 0 at this
// boundary.
struct tellixControl {
    brisko::CtellixCtrl ctrl;
    explicit tellixControl(brisko::CtrlSite site) : ctrl(std::move(site)) {}
};

namespace {

std::string LibraryPath() {
    return (brisko::CtellixCtrl::GetModuleDirectory() / "brisko.so").string();
}

// Tests and benchmarks shrink the fixed pauses; unset, they are as shipped.
void ApplyTimeScale() {
    if (const char* s = std::getenv("SUITE_BRISKO_TIME_SCALE"); s && *s) brisko::SetTerminalTimeScale(std::atof(s));
    if (const char* s = std::getenv("SUITE_BRISKO_WAIT_SCALE"); s && *s) brisko::SetReplyWaitScale(std::atof(s));
}

}  // namespace

extern "C" {

long DllRegisterServer(void) try {
    return brisko::RegisterControl(LibraryPath());
} catch (...) {
    return brisko::kSelfRegClass;
}

long DllUnregisterServer(void) try {
    return brisko::UnregisterControl();
} catch (...) {
    return brisko::kSelfRegClass;
}

tellixControl* tellixCreate(const char* clsid, const tellixSite* site) try {
    if (!clsid || !brisko::IsControlClass(clsid)) return nullptr;
    ApplyTimeScale();
    brisko::CtrlSite s;
    if (site) {
        // The callbacks capture this copy, so the caller's struct may go after the call; what
        // context points to must outlive the control's use of it.
        const tellixSite copy = *site;
        if (copy.navigate)
            s.navigate = [copy](const std::string& url, int flags) { copy.navigate(copy.context, url.c_str(), flags); };
        if (copy.invalidate) s.invalidate = [copy] { copy.invalidate(copy.context); };
    }
    // Read before the move below, which leaves s.navigate in an unspecified state.
    const bool browser = static_cast<bool>(s.navigate);
    auto* c = new tellixControl(std::move(s));
    c->ctrl.OnSetClientSite(browser);
    return c;
} catch (...) {
    return nullptr;
}

long tellixGetIDsOfNames(const char* name, int* dispid) try {
    if (!name || !dispid) return brisko::kPointer;
    return brisko::DispIdOfName(name, *dispid);
} catch (...) {
    return brisko::kFail;
}

// Ten bytes of text with cap 4 give three bytes and a terminator, and needed is 11. Calling again
// with a larger buffer runs the member a second time, not just the copy.
long tellixInvoke(tellixControl* c, int dispid, int kind, const char* const* args, int argc, char* result, int cap,
                  int* needed) try {
    if (!c || argc < 0 || (argc > 0 && !args)) return brisko::kPointer;
    std::vector<std::string> in;
    // A null argument becomes an empty string, so the count and positions stay as given.
    for (int i = 0; i < argc; ++i) in.emplace_back(args[i] ? args[i] : "");
    std::string out;
    const long r = brisko::Invoke(c->ctrl, dispid, kind, in, out);
    if (needed) *needed = static_cast<int>(out.size()) + 1;
    if (result && cap > 0) {
        const std::size_t n = std::min(out.size(), static_cast<std::size_t>(cap - 1));
        std::memcpy(result, out.data(), n);
        result[n] = '\0';
    }
    return r;
} catch (...) {
    return brisko::kFail;
}

long tellixDraw(tellixControl* c, uint32_t* pixels, int width, int height, int stride) try {
    if (!c) return brisko::kPointer;
    // stride is in bytes: a width of 200 needs at least 800. Null pixels skip the check and still
    // reach OnDraw.
    if (pixels && stride < width * 4) return brisko::kFail;
    c->ctrl.OnDraw(pixels, width, height, stride);
    return brisko::kOk;
} catch (...) {
    return brisko::kFail;
}

// Copies everything or nothing, unlike tellixInvoke: 100 bytes of JSON need a cap of 101, which is
// also the value returned. 0 can only mean failure.
int tellixGetTypeInfo(char* out, int cap) try {
    const std::string json = brisko::DispatchMapJson();
    if (out && cap > static_cast<int>(json.size())) std::memcpy(out, json.c_str(), json.size() + 1);
    return static_cast<int>(json.size()) + 1;
} catch (...) {
    return 0;
}

long tellixGetInterfaceSafetyOptions(tellixControl* c, const char* iid, uint32_t* supported, uint32_t* enabled) try {
    (void)c;
    return brisko::GetInterfaceSafetyOptions(iid, supported, enabled);
} catch (...) {
    return brisko::kFail;
}

long tellixSetInterfaceSafetyOptions(tellixControl* c, const char* iid, uint32_t mask, uint32_t options) try {
    (void)c;
    return brisko::SetInterfaceSafetyOptions(iid, mask, options);
} catch (...) {
    return brisko::kFail;
}

void tellixClose(tellixControl* c) try {
    if (c) c->ctrl.OnClose();
} catch (...) {
}

void tellixDestroy(tellixControl* c) try {
    delete c;
} catch (...) {
}

}  // extern "C"
