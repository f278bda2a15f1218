#pragma once
// The control's dispatch interface as a table, the calls by name or id, and
// the browser's safety questions, answered with the codes the hosts expect.

#include <cstdint>
#include <string>
#include <vector>

namespace brisko {

class CtellixCtrl;

inline constexpr long kOk = 0;
inline constexpr long kMemberNotFound = static_cast<long>(0x80020003u);
inline constexpr long kUnknownName = static_cast<long>(0x80020006u);
inline constexpr long kBadParamCount = static_cast<long>(0x8002000Eu);
inline constexpr long kPointer = static_cast<long>(0x80004003u);
inline constexpr long kNoInterface = static_cast<long>(0x80004002u);
inline constexpr long kFail = static_cast<long>(0x80004005u);
inline constexpr long kSelfRegTypeLib = static_cast<long>(0x80040200u);
inline constexpr long kSelfRegClass = static_cast<long>(0x80040201u);

// Invoke's kinds, as IDispatch numbers them.
inline constexpr int kInvokeMethod = 1;
inline constexpr int kInvokeGet = 2;
inline constexpr int kInvokePut = 4;

enum class DispKind : std::uint8_t { Method, Property };

struct DispEntry {
    const char* name;
    int dispid;
    DispKind kind;
    int argc;            // arguments of the method or of the put
    const char* args;    // their types, for the type information
    const char* result;  // "none", "text", "int16"
};

inline constexpr int kDispAboutBox = -552;
inline constexpr int kDispCaption = -518;
inline constexpr int kDispPrintPackages = 12;

extern const DispEntry kDispatchMap[14];

// The id of a name (case-insensitive, as the browser asks), or kUnknownName.
long DispIdOfName(const std::string& name, int& dispid);
// The dispatch map as JSON: [{"name":..,"dispid":..,"kind":..,"args":[..],"result":..}, ...].
std::string DispatchMapJson();
long Invoke(CtellixCtrl& ctrl, int dispid, int kind, const std::vector<std::string>& args, std::string& result);

// Interfaces by IID text ("{00020400-...}" or without braces) or by name.
long GetInterfaceSafetyOptions(const char* iid, std::uint32_t* supported, std::uint32_t* enabled);
long SetInterfaceSafetyOptions(const char* iid, std::uint32_t mask, std::uint32_t options);

// The control's identities in the layer's registry; the library's own path.
inline constexpr const char* kControlClsid = "{E7A05C38-91DB-4C2F-A6E4-5B13D8F72C90}";
inline constexpr const char* kControlProgId = "TELLIX.tellixCtrl.1";
inline constexpr const char* kTypeLibId = "{5E2C7A19-3B84-4F61-9D02-6A8E1C47B3F5}";
inline constexpr std::uint32_t kMiscStatus = 0x20191;
long RegisterControl(const std::string& libraryPath);
long UnregisterControl();
// The CLSID a class text names: the CLSID itself or the ProgID through the registry.
bool IsControlClass(const std::string& clsidOrProgId);

}  // namespace brisko
