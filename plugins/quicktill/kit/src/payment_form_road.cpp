#include "quicktill_kit/payment_form_road.h"

#include "base/daily_log.h"
#include "base/debug_out.h"
#include "platform/module.h"

PaymentFormOutcome RunPaymentForm(const PaymentFormCall& call) {
    PaymentFormOutcome out;
    const std::string path = call.programDir + "checkoutslip.so";
    platform::Module form;
    if (form.Load(path) != platform::ModuleError::Ok) {
        DebugOutLine(form.lastError());
        out.warning = "未能加载付款模块: " + path;
        WriteLog("付款模块", out.warning.c_str());
        return out;
    }
    auto set = form.FindAs<PfnPaySetParam>("SetParam");
    auto setdll = form.FindAs<PfnSetParamdll>("SetParamdll");
    auto show = form.FindAs<PfnShowPayForm>("ShowPayForm");
    auto result = form.FindAs<PfnGetPayResult>("GetPayResult");
    // A form without one of its exports would show without its order or
    // never tell the result: nothing is shown and the rows stay.
    std::string missing;
    for (const auto& [name, found] : {std::pair<const char*, bool>{"SetParam", set != nullptr},
                                      {"SetParamdll", setdll != nullptr},
                                      {"ShowPayForm", show != nullptr},
                                      {"GetPayResult", result != nullptr}})
        if (!found) missing += missing.empty() ? name : std::string(",") + name;
    if (!missing.empty()) {
        out.warning = "付款模块缺少函数" + missing + ": " + path;
        WriteLog("付款模块", out.warning.c_str());
        return out;
    }
    for (const auto& [name, value] : call.params) {
        if (name == "ORDERINFO")
            set(name.c_str(), nullptr, call.block);
        else
            set(name.c_str(), value.c_str(), nullptr);
    }
    setdll("DLL", call.paymentLibrary);
    setdll("EVENT", call.terminalEvent);
    out.shown = true;
    show(call.parent, call.ctx, call.payWays);
    out.paid = result(&out.payWay);
    return out;
}
