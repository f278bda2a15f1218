#pragma once

#include <string>
#include <utility>
#include <vector>

#include "base/plugin_abi.h"
#include "platform/event.h"

// What a cashier hands the payment form before ShowPayForm, and the order of
// its SetParam calls for each entry code (1 quick cashier, 2 counter cashier,
// 3 saved order, 4 exhibition cashier).
struct PayFormValues {
    std::string fact = "0.00", subMoney, money, json, sql, order;
    std::string qftExists = "FALSE", checkPos = "0", limit = "1", selPayWay;
    OrderInfoBlock orderInfo{};
    std::string pospJson;
};

// The (name, value) pairs in the cashier's order; "ORDERINFO" has no value.
std::vector<std::pair<std::string, std::string>> PayFormSetParams(int entry, const PayFormValues& v);

// Runs them through the plug-in's exports, then SetParamdll "DLL" and "EVENT".
void ApplyPayFormSetters(PfnPaySetParam set, PfnSetParamdll setdll, int entry, const PayFormValues& v,
                         void* paymentLibrary, platform::Event* terminalEvent);
