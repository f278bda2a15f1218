#include "plughost/pay_form_setters.h"

std::vector<std::pair<std::string, std::string>> PayFormSetParams(int entry, const PayFormValues& v) {
    std::vector<std::pair<std::string, std::string>> p;
    const std::string enter = std::to_string(entry);
    if (entry == 3) {
        p = {{"SAVEINDENT", "Y"}, {"FACT", v.fact},     {"SUBMONEY", v.subMoney},   {"MONEY", v.money},
             {"JSON", v.json},    {"ORDER", v.order},   {"ENTER", enter},           {"QFTEXISTS", v.qftExists},
             {"CHECKPOS", v.checkPos}, {"LIMITIP", v.limit}, {"ORDERINFO", ""},     {"POSPJSON", v.pospJson}};
        return p;
    }
    p = {{"FACT", v.fact},   {"SUBMONEY", v.subMoney}, {"MONEY", v.money},         {"JSON", v.json},
         {"SQL", v.sql},     {"ENTER", enter},         {"QFTEXISTS", v.qftExists}, {"CHECKPOS", v.checkPos},
         {"LIMITIP", v.limit}};
    if (entry == 1) p.emplace_back("SETSELPAYWAY", v.selPayWay);
    p.emplace_back("ORDERINFO", "");
    p.emplace_back("POSPJSON", v.pospJson);
    return p;
}

void ApplyPayFormSetters(PfnPaySetParam set, PfnSetParamdll setdll, int entry, const PayFormValues& v,
                         void* paymentLibrary, platform::Event* terminalEvent) {
    if (set)
        for (const auto& [name, value] : PayFormSetParams(entry, v))
            set(name.c_str(), name == "ORDERINFO" ? nullptr : value.c_str(), name == "ORDERINFO" ? &v.orderInfo : nullptr);
    if (setdll) {
        setdll("DLL", paymentLibrary);
        setdll("EVENT", terminalEvent);
    }
}
