/*
 * Hands one order to the payment form, a library loaded for the length of the call. RunPayForm
 * binds its four exports, passes the order as named values, shows the form and reads back the
 * result. The small helpers prepare values for that exchange or update the available amount after
 * it.
 */
#include "expodesk/expo_payment.h"

#include <cstdio>
#include <utility>

#include "base/host_context.h"
#include "expodesk/booth_lists.h"
#include "platform/module.h"

bool AnyPayWayOpen(const HostContext& ctx) {
    for (int i = 0; i < 6; ++i)
        if (ctx.m_bPayWay[i]) return true;
    return false;
}

// "100.00" less "30.50" gives "69.50"; a total above the available amount gives "0.00", never a
// negative text.
std::string T0AvailableAfter(const std::string& available, const std::string& total) {
    const double a = LeadingDecimal(available), t = LeadingDecimal(total);
    if (a < t) return "0.00";
    char text[64];
    std::snprintf(text, sizeof text, "%.2lf", a - t);
    return text;
}

// Anything outside 0 to 9 becomes "0", so 12 gives "0".
std::string SingleDigit(int value) { return std::to_string(value >= 0 && value <= 9 ? value : 0); }

// An empty failure text means the form was shown; otherwise it holds the library path, followed by
// the export's name if one was not found.
PayOutcome RunPayForm(const std::string& programDir, const OrderDocuments& docs, const PayHandOff& h,
                      std::uint64_t parent, HostContext* ctx, PayWayList* payWays) {
    PayOutcome out;
    const std::string path = programDir + kPayFormLibrary;
    platform::Module form;
    if (form.Load(path) != platform::ModuleError::Ok) {
        out.failure = path;
        return out;
    }
    auto set = form.FindAs<PfnPaySetParam>("SetParam");
    auto setdll = form.FindAs<PfnSetParamdll>("SetParamdll");
    auto show = form.FindAs<PfnShowPayForm>("ShowPayForm");
    auto result = form.FindAs<PfnGetPayResult>("GetPayResult");
    // Without any of them nothing is charged: a form that cannot report its
    // result would leave a paid order on screen.
    for (const auto& [fn, name] : {std::pair<const void*, const char*>{reinterpret_cast<const void*>(set), "SetParam"},
                                   {reinterpret_cast<const void*>(setdll), "SetParamdll"},
                                   {reinterpret_cast<const void*>(show), "ShowPayForm"},
                                   {reinterpret_cast<const void*>(result), "GetPayResult"}})
        if (!fn) {
            out.failure = path + " " + name;
            return out;
        }
    const std::pair<const char*, std::string> pairs[] = {
        {"FACT", h.fee},
        {"SUBMONEY", h.total},
        {"MONEY", h.money},
        {"JSON", docs.message},
        {"SQL", docs.orderRow},
        {"ENTER", "4"},
        {"QFTEXISTS", h.walletOpen ? "TRUE" : "FALSE"},
        {"CHECKPOS", SingleDigit(h.checkPos)},
        {"LIMITIP", SingleDigit(h.limitIp)}};
    // The texts stay in pairs until this function returns, so the pointers remain valid while the
    // form is shown.
    for (const auto& [name, value] : pairs) set(name, value.c_str(), nullptr);
    set("ORDERINFO", "", &docs.block);
    set("POSPJSON", docs.pospJson.c_str(), nullptr);
    setdll("DLL", h.paymentLibrary);
    setdll("EVENT", h.terminalEvent);
    show(parent, ctx, payWays);
    int payWay = -1;
    out.paid = result(&payWay);
    // Way 0 is a real pay way, so an unpaid result is reported as -1 whatever the form wrote.
    out.payWay = out.paid ? payWay : -1;
    return out;
}
