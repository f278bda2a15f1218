// The control's identities in the layer's registry, and the browser's safety
// questions (the bridge lets only listed origins reach the control; these
// answers are what the page's browser asks of an embedded object).
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>

#include "control/automation.h"
#include "platform/registry.h"

namespace brisko {

namespace {

using platform::reg::Key;
using platform::reg::Root;

constexpr const char* kTypeLibHelp = "tellix ActiveX 控件模块";
constexpr const char* kUserTypeName = "tellix Control";

struct Interface {
    const char* name;
    const char* iid;
    std::uint32_t safety;  // 1 safe for callers, 2 safe for data, 0 neither
};
// What the control exposes, and the safety each may claim.
constexpr Interface kExposed[] = {
    {"IUnknown", "00000000-0000-0000-C000-000000000046", 0},
    {"IDispatch", "00020400-0000-0000-C000-000000000046", 1},
    {"_Dtellix", "A4D8E213-6C5F-4B97-8E1A-27F0B9C4D681", 0},
    {"IOleObject", "00000112-0000-0000-C000-000000000046", 0},
    {"IOleControl", "B196B288-BAB4-101A-B69C-00AA00341D07", 0},
    {"IViewObject", "0000010D-0000-0000-C000-000000000046", 0},
    {"IViewObject2", "00000127-0000-0000-C000-000000000046", 0},
    {"IProvideClassInfo", "B196B283-BAB4-101A-B69C-00AA00341D07", 0},
    {"IConnectionPointContainer", "B196B284-BAB4-101A-B69C-00AA00341D07", 0},
    {"IObjectSafety", "CB5BDC81-93C1-11CF-8F20-00805F2CD064", 0},
    {"IPersistPropertyBag", "37D84F60-42CB-11CE-8135-00AA004BB851", 2},
    {"IPersistStreamInit", "7FD52380-4E07-101B-AE2D-08002B2EC713", 2},
    {"IPersistStorage", "0000010A-0000-0000-C000-000000000046", 2},
    {"IPersistMemory", "BD1AE5E0-A6AE-11CE-BD37-504200C10000", 2},
};

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

const Interface* Lookup(const char* id) {
    if (!id) return nullptr;
    std::string s = id;
    if (s.size() > 2 && s.front() == '{' && s.back() == '}') s = s.substr(1, s.size() - 2);
    const std::string u = Upper(s);
    for (const Interface& i : kExposed)
        if (u == i.iid || u == Upper(i.name)) return &i;
    return nullptr;
}

std::string Braced(const char* guid) {
    return guid;
}

}  // namespace

long GetInterfaceSafetyOptions(const char* iid, std::uint32_t* supported, std::uint32_t* enabled) {
    if (!supported || !enabled) return kPointer;
    *supported = 3;
    *enabled = 0;
    const Interface* i = Lookup(iid);
    if (!i || i->safety == 0) return kNoInterface;
    *enabled = i->safety;
    return kOk;
}

long SetInterfaceSafetyOptions(const char* iid, std::uint32_t mask, std::uint32_t options) {
    if (mask == 0 && options == 0) return kOk;
    const Interface* i = Lookup(iid);
    if (!i || i->safety == 0) return kFail;
    return mask == i->safety && options == i->safety ? kOk : kFail;
}

long RegisterControl(const std::string& libraryPath) {
    const std::string lib = std::string("TypeLib\\") + kTypeLibId + "\\1.0";
    Key k;
    if (k.Create(Root::ClassesRoot, lib) != 0 || k.SetString("", kTypeLibHelp) != 0) return kSelfRegTypeLib;
    Key win;
    if (win.Create(Root::ClassesRoot, lib + "\\409\\linux") != 0 || win.SetString("", libraryPath) != 0)
        return kSelfRegTypeLib;
    Key flags;
    if (flags.Create(Root::ClassesRoot, lib + "\\FLAGS") != 0 || flags.SetString("", "0") != 0) return kSelfRegTypeLib;

    const std::string cls = std::string("CLSID\\") + kControlClsid;
    char misc[16];
    std::snprintf(misc, sizeof misc, "%u", kMiscStatus);
    const struct {
        std::string key, name, value;
    } rows[] = {
        {cls, "", kUserTypeName},
        {cls + "\\InprocServer32", "", libraryPath},
        {cls + "\\InprocServer32", "ThreadingModel", "Apartment"},
        {cls + "\\ProgID", "", kControlProgId},
        {cls + "\\ToolboxBitmap32", "", libraryPath + ", 202"},
        {cls + "\\MiscStatus", "", "0"},
        {cls + "\\MiscStatus\\1", "", misc},
        {cls + "\\TypeLib", "", Braced(kTypeLibId)},
        {cls + "\\Version", "", "1.0"},
        {cls + "\\Control", "", ""},
        {kControlProgId, "", kUserTypeName},
        {std::string(kControlProgId) + "\\CLSID", "", kControlClsid},
    };
    for (const auto& r : rows) {
        Key key;
        if (key.Create(Root::ClassesRoot, r.key) != 0 || key.SetString(r.name, r.value) != 0) return kSelfRegClass;
    }
    return kOk;
}

long UnregisterControl() {
    const long lib = platform::reg::DeleteKey(Root::ClassesRoot, std::string("TypeLib\\") + kTypeLibId);
    if (lib != 0 && lib != platform::reg::kNotFound) return kSelfRegTypeLib;
    for (const std::string& k : {std::string("CLSID\\") + kControlClsid, std::string(kControlProgId)}) {
        const long r = platform::reg::DeleteKey(Root::ClassesRoot, k);
        if (r != 0 && r != platform::reg::kNotFound) return kSelfRegClass;
    }
    return kOk;
}

bool IsControlClass(const std::string& id) {
    if (Upper(id) == Upper(kControlClsid)) return true;
    Key k;
    std::string clsid;
    return k.Open(Root::ClassesRoot, id + "\\CLSID") == 0 && k.QueryString("", clsid) == 0 &&
           Upper(clsid) == Upper(kControlClsid);
}

}  // namespace brisko
