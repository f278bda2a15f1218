// The dispatch map and the calls through it.
#include "control/automation.h"

#include <json/json.h>

#include <cctype>
#include <cstdlib>

#include "control/tellix_ctrl.h"
#include "platform/ui/msgbox.h"

namespace brisko {

const DispEntry kDispatchMap[14] = {
    {"AboutBox", kDispAboutBox, DispKind::Method, 0, "", "none"},
    {"Caption", kDispCaption, DispKind::Property, 1, "text", "text"},
    {"getdebugmsg", 1, DispKind::Method, 0, "", "text"},
    {"printbill", 2, DispKind::Method, 1, "text", "none"},
    {"test", 3, DispKind::Method, 1, "uint32", "none"},
    {"getmac", 4, DispKind::Method, 1, "text", "text"},
    {"dotrade", 5, DispKind::Method, 1, "uint32", "none"},
    {"webctl", 6, DispKind::Property, 1, "int16", "int16"},
    {"GetRFCardNumber", 7, DispKind::Method, 0, "", "text"},
    {"GetTerminalNumber", 11, DispKind::Method, 0, "", "text"},
    {"GetMagCardNumber", 9, DispKind::Method, 0, "", "text"},
    {"GetCreditCardNumber", 10, DispKind::Method, 0, "", "text"},
    {"SetCustDisplay", 8, DispKind::Method, 3, "text,text,text", "none"},
    {"PrintPackages", kDispPrintPackages, DispKind::Method, 0, "", "text"},
};

namespace {

const DispEntry* Find(int dispid) {
    for (const DispEntry& e : kDispatchMap)
        if (e.dispid == dispid) return &e;
    return nullptr;
}

bool SameName(const char* a, const std::string& b) {
    std::size_t i = 0;
    for (; a[i] && i < b.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return !a[i] && i == b.size();
}

std::uint32_t Unsigned(const std::string& s) {
    return static_cast<std::uint32_t>(std::strtoul(s.c_str(), nullptr, 10));
}

}  // namespace

long DispIdOfName(const std::string& name, int& dispid) {
    for (const DispEntry& e : kDispatchMap)
        if (SameName(e.name, name)) {
            dispid = e.dispid;
            return kOk;
        }
    return kUnknownName;
}

std::string DispatchMapJson() {
    Json::Value map(Json::arrayValue);
    for (const DispEntry& e : kDispatchMap) {
        Json::Value row;
        row["name"] = e.name;
        row["dispid"] = e.dispid;
        row["kind"] = e.kind == DispKind::Method ? "method" : "property";
        Json::Value args(Json::arrayValue);
        for (std::string rest = e.args; !rest.empty();) {
            const auto comma = rest.find(',');
            args.append(rest.substr(0, comma));
            rest = comma == std::string::npos ? std::string() : rest.substr(comma + 1);
        }
        row["args"] = args;
        row["result"] = e.result;
        map.append(row);
    }
    Json::StreamWriterBuilder wb;
    wb["indentation"] = "";
    return Json::writeString(wb, map);
}

long Invoke(CtellixCtrl& c, int dispid, int kind, const std::vector<std::string>& args, std::string& result) {
    const DispEntry* e = Find(dispid);
    if (!e) return kMemberNotFound;
    result.clear();
    if (e->kind == DispKind::Property) {
        if (kind & kInvokePut) {
            if (args.size() != 1) return kBadParamCount;
            if (dispid == kDispCaption)
                c.SetCaption(args[0]);
            else
                c.SetWebctl(static_cast<std::int16_t>(std::atoi(args[0].c_str())));
            return kOk;
        }
        if (!(kind & kInvokeGet)) return kMemberNotFound;
        result = dispid == kDispCaption ? c.GetCaption() : std::to_string(c.GetWebctl());
        return kOk;
    }
    if (!(kind & kInvokeMethod)) return kMemberNotFound;
    if (static_cast<int>(args.size()) != e->argc) return kBadParamCount;
    switch (dispid) {
        case kDispAboutBox:
            platform::ui::MessageBox(0, "tellix Control\n版本 1.0.4.7\nBrisko网络收银机", "关于 tellix",
                                     platform::ui::MB_OK);
            break;
        case 1: result = c.getdebugmsg(); break;
        case 2: c.printbill(args[0]); break;
        case 3: c.test(Unsigned(args[0])); break;
        case 4: result = c.getmac(args[0]); break;
        case 5: c.dotrade(Unsigned(args[0])); break;
        case 7: result = c.GetRFCardNumber(); break;
        case 8: c.SetCustDisplay(args[0], args[1], args[2]); break;
        case 9: result = c.GetMagCardNumber(); break;
        case 10: result = c.GetCreditCardNumber(); break;
        case 11: result = c.GetTerminalNumber(); break;
        case kDispPrintPackages: result = c.PrintPackages(); break;
        default: return kMemberNotFound;
    }
    return kOk;
}

}  // namespace brisko
