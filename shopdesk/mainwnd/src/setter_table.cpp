#include "mainwnd/setter_table.h"

#include "crypto/md5.h"
#include "mainwnd/plugin_module.h"
#include "xml/xml_config.h"

namespace {

using S = Setter;
using V = HostValue;

std::vector<ModuleSpec> BuildSpecs() {
    const SetterStep dll{S::SetParamdll, "DLL", V::TxnModule};
    const SetterStep event{S::SetParamdll, "EVENT", V::TerminalEvent};
    const SetterStep main{S::SetParamdll, "MAINHANDLE", V::MainWindow};
    const SetterStep checkPos{S::SetParam, "CHECKPOS", V::CheckPos};
    const SetterStep limitIp{S::SetParam, "LIMITIP", V::LimitIp};
    const SetterStep network{S::SetParam, "NETWORK", V::Network};
    const SetterStep append1{S::SetParam, "APENDVALUE", V::AppendValue1};
    const SetterStep append2{S::SetParam, "APENDVALUE", V::AppendValue2};
    return {
        {1,
         "quicktill.dll",
         {"ShowDlg", "SetParam", "SetParamdll", "GetConnect", "SetPayWay"},
         {{S::SetPayWay, nullptr, V::PayWays}, checkPos, append1, limitIp, network, dll, event, main},
         {{S::SetParam, "MERCHAN", V::Merchan}}},
        {2,
         "countertill.dll",
         {"ShowForm", "SetParam", "SetParamdll", "GetConnect"},
         {checkPos, append1, limitIp, network, dll, event, main},
         {}},
        {3, "expodesk.dll", {"ShowDlg", "SetParam", "SetParamdll"}, {checkPos, append2, limitIp, dll, event, main}, {}},
        {5,
         "orderledger.dll",
         {"SetParamdll", "ShowOrHideWindow", "SetParam", "ShowOrderLedgerForm", "DeleteMem"},
         {checkPos, append1, limitIp, dll, event},
         {{S::SetParam, "WEBNO", V::WebNo}}},
        {8, "procureledger.dll", {"ShowOrHideWindow", "ShowDialog"}, {}, {}},
        {kOrderDetailCode,
         "orderdetail.dll",
         {"SetParamList", "ShowForm", "SetHwnd", "SetHandle", "SetHinstance"},
         {{S::SetParamList, "USERID", V::UserId},
          {S::SetParamList, "URL", V::Url},
          {S::SetParamList, "CYINSTID", V::InstNo},
          {S::SetParamList, "CYMERCHID", V::MerchNo},
          {S::SetParamList, "ORDERNO", V::OrderNo},
          {S::SetParamList, "VIEWCHECK", V::ViewCheck},
          {S::SetParamList, "FLAGS", V::Flags},
          {S::SetParamList, "QFTPAY", V::QftPay},
          {S::SetParamList, "CHECKPOS", V::CheckPos}},
         {}},
    };
}

}  // namespace

const std::vector<ModuleSpec>& ModuleSpecs() {
    static const std::vector<ModuleSpec> specs = BuildSpecs();
    return specs;
}

const ModuleSpec* FindModuleSpec(int code) {
    for (const auto& s : ModuleSpecs())
        if (s.code == code) return &s;
    return nullptr;
}

std::string HostValues::Text(HostValue v) const {
    switch (v) {
        case V::CheckPos: return checkPos;
        case V::AppendValue1: return append1;
        case V::AppendValue2: return append2;
        case V::LimitIp: return limitIp;
        case V::Network: return network;
        case V::Merchan: return merchan;
        case V::WebNo: return webNo;
        case V::UserId: return userId;
        case V::Url: return url;
        case V::InstNo: return instNo;
        case V::MerchNo: return merchNo;
        case V::OrderNo: return orderNo;
        case V::ViewCheck: return viewCheck;
        case V::Flags: return flags;
        case V::QftPay: return qftPay;
        default: return {};
    }
}

void* HostValues::Handle(HostValue v) const {
    switch (v) {
        case V::TxnModule: return txnModule;
        case V::TerminalEvent: return terminalEvent;
        case V::MainWindow: return reinterpret_cast<void*>(static_cast<std::uintptr_t>(mainWindow));
        default: return nullptr;
    }
}

void ApplySetters(const PluginModule& module, const std::vector<SetterStep>& steps, const HostValues& values) {
    auto setPayWay = module.Get<PfnSetPayWay>("SetPayWay");
    auto setParam = module.Get<PfnSetParam>("SetParam");
    auto setParamDll = module.Get<PfnSetParamdll>("SetParamdll");
    auto setParamList = module.Get<PfnSetParamList>("SetParamList");
    for (const auto& step : steps) {
        switch (step.setter) {
            case S::SetPayWay:
                if (setPayWay) setPayWay(values.payWays);
                break;
            case S::SetParam: {
                const std::string text = values.Text(step.value);
                if (step.value == V::WebNo && text.empty()) break;
                if (setParam) setParam(step.name, text.c_str());
                break;
            }
            case S::SetParamList:
                if (setParamList) setParamList(step.name, values.Text(step.value).c_str());
                break;
            case S::SetParamdll:
                if (setParamDll) setParamDll(step.name, values.Handle(step.value));
                break;
        }
    }
}

std::string MakeAppendValue(int kind, const std::string& merchNo, const std::string& checkText) {
    const std::string x = std::string("N") + "+1+" + (kind == 2 ? "摊易收收银+" : "消费+") + merchNo + "+##";
    const std::string signed_ = x + checkText;
    char digest[33] = {};
    crypto::Md5Hex(signed_.data(), signed_.size(), digest);
    return x + std::string(digest, 32);
}

std::string ReadAppendCheckText(const std::string& appDir) {
    char buffer[16] = {};
    CXmlConfig config;
    const std::string path = appDir + xml::kConfigXml;
    if (!config.GetValue(path.c_str(), xml::kInfoSection, kAppendCheckKey, buffer)) return kAppendCheckDefault;
    const std::string text = buffer;
    return text.size() == 3 ? text : kAppendCheckDefault;
}
