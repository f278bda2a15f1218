#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/plugin_abi.h"

class PluginModule;

// What the host hands a plug-in before showing it, one table for the main
// window and the plug-in test host, so both run the same order.

// The host values a setter passes.
enum class HostValue {
    PayWays,        // the PayWayList
    CheckPos,       // terminal capability code, one digit
    AppendValue1,   // MakeAppendValue(1)
    AppendValue2,   // MakeAppendValue(2)
    LimitIp,        // IP-limit value, one digit
    Network,        // "TRUE" / "FALSE" from the network state
    Merchan,        // "TRUE" / "FALSE": the cash vector's permission
    WebNo,          // web order number (the step is skipped while it is empty)
    TxnModule,      // txncore's loader handle
    TerminalEvent,  // the terminal event
    MainWindow,     // the main window's handle
    UserId, Url, InstNo, MerchNo, OrderNo, ViewCheck, Flags, QftPay,
};

// The export a step calls.
enum class Setter { SetPayWay, SetParam, SetParamdll, SetParamList };

struct SetterStep {
    Setter setter;
    const char* name;  // null for SetPayWay
    HostValue value;
};

struct ModuleSpec {
    int code;          // the module code of WM_HOST_OPENMODULE (2080 the order detail viewer)
    const char* file;  // as the host names it ("quicktill.dll")
    std::vector<const char*> exports;  // bound, in this order, at each configuration
    std::vector<SetterStep> configure;  // at the first call and after a rebind
    std::vector<SetterStep> everyCall;  // on every call, before the Show export
};

constexpr int kOrderDetailCode = 2080;

// The spec of a module code; null for a code without a plug-in.
const ModuleSpec* FindModuleSpec(int code);
const std::vector<ModuleSpec>& ModuleSpecs();

// The values of one host, filled by the main window or the test host.
struct HostValues {
    PayWayList* payWays = nullptr;
    std::string checkPos = "0";
    std::string append1, append2;
    std::string limitIp = "1";
    std::string network = "TRUE";
    std::string merchan = "FALSE";
    std::string webNo;
    void* txnModule = nullptr;
    void* terminalEvent = nullptr;
    std::uint64_t mainWindow = 0;
    std::string userId, url, instNo, merchNo, orderNo, viewCheck = "TRUE", flags = "0", qftPay = "false";

    std::string Text(HostValue v) const;
    void* Handle(HostValue v) const;
};

// Runs the steps through the module's bound exports; a step whose export is
// not bound is skipped.
void ApplySetters(const PluginModule& module, const std::vector<SetterStep>& steps, const HostValues& values);

// "APENDVALUE": X = "N+1+" + ("消费+" kind 1 | "摊易收收银+" kind 2) + merchant
// number + "+##", followed by the upper-case MD5 of X and the check text.
std::string MakeAppendValue(int kind, const std::string& merchNo, const std::string& checkText);
// The shared check text: config.xml Info/AppendCheck of the program directory,
// kAppendCheckDefault when missing or not three characters.
std::string ReadAppendCheckText(const std::string& appDir);
