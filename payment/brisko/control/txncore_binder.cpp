#include "control/txncore_binder.h"

#include <json/json.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>

#include "control/tellix_ctrl.h"
#include "ctrl_text.h"
#include "txncore/exports.h"

namespace brisko {

namespace {

struct Binding {
    const char* name;
    bool required;
};
constexpr Binding kExports[] = {
    {"POSP_Sale", true},          {"POSP_reverse", true},      {"POSP_Sale_IC", true},
    {"POSP_QuickPay", false},     {"init_brisko", true},       {"OfflineCreateOrder", true},
    {"POSP_Void", false},         {"POSP_Void_IC", false},     {"POSP_RePrint", true},
    {"POSP_Query", true},         {"POSP_Query_IC", false},    {"POSP_Signin", true},
    {"POSP_Settle", false},       {"POSP_Return", false},      {"PlusPos_DownOrder", true},
    {"checkPosBusiness", true},   {"Release_brisko", false},
};

constexpr std::size_t kOrderNoMax = 32;

std::string Quoted(const std::string& s) {
    return Json::valueToQuotedString(s.c_str());
}

std::string JsonValue(const std::string& v) {
    if (!v.empty() && v[0] == '{') {
        Json::CharReaderBuilder rb;
        std::unique_ptr<Json::CharReader> reader(rb.newCharReader());
        Json::Value parsed;
        std::string errors;
        if (reader->parse(v.data(), v.data() + v.size(), &parsed, &errors) && parsed.isObject()) {
            Json::StreamWriterBuilder wb;
            wb["indentation"] = "";
            wb["emitUTF8"] = true;
            return Json::writeString(wb, parsed);
        }
    }
    return Quoted(v);
}

}  // namespace

TxncoreBinder::TxncoreBinder(std::filesystem::path folder) : folder_(std::move(folder)) {
    LoadResult = Load();
    Loaded = LoadResult == 0;
}

TxncoreBinder::~TxncoreBinder() {
    // The core's stores and threads end before its library goes.
    if (release_) release_();
}

int TxncoreBinder::Load() {
    // Only beside the control: a bare name would let the library search decide.
    if (folder_.empty() || !folder_.is_absolute()) return -1;
    if (lib_.Load(folder_ / "txncore.so") != platform::ModuleError::Ok) return -1;
    for (const Binding& b : kExports)
        if (b.required && !lib_.Find(b.name)) return -2;
    sale_ = lib_.FindAs<SaleFn>("POSP_Sale");
    reprint_ = lib_.FindAs<ReprintFn>("POSP_RePrint");
    query_ = lib_.FindAs<QueryFn>("POSP_Query");
    PaySessionInit init{};
    auto start = lib_.FindAs<int (*)(const PaySessionInit*)>("init_brisko");
    // Whatever it answers, the start may have opened the stores.
    release_ = lib_.FindAs<ReleaseFn>("Release_brisko");
    return start(&init) == 0 ? 0 : -3;
}

std::string TxncoreBinder::FrontEndUrlFor(const std::string& hostSetting) {
    std::string host = hostSetting.empty() ? std::string(kFrontEndHostDefault) : hostSetting;
    if (host.find(':') == std::string::npos) host += ":80";
    return "http://" + host + "/cgi-bin/entrans";
}

void TxncoreBinder::FillFromOrder(CtellixCtrl& ctrl) {
    FrontEndUrl = FrontEndUrlFor(ctrl.ParamDb.IsOpen() ? ReadTerParam(&ctrl.ParamDb, kFrontEndHostParam) : "");
    InstitutionNo = MerchantNo = Gbk(ctrl.trade.Account);
    char amount[16];
    std::snprintf(amount, sizeof amount, "%012u", static_cast<unsigned>(ctrl.trade.Amount & 0xFFFFFFFFu));
    AmountText = amount;
    std::memset(OrderBuffer, 0, sizeof OrderBuffer);
    if (ctrl.term.OrderNo.size() < kOrderNoMax)
        std::memcpy(OrderBuffer, ctrl.term.OrderNo.data(), ctrl.term.OrderNo.size());
    LargeAmountFlag = ctrl.term.IsLargeAmount == 1 ? 1 : 0;
    AddonDomain = ctrl.cenyue_Note;
    OrigTraceNo = ctrl.OrigTraceNo;
    const int type = ctrl.TradeType;
    TradeKind = type == 0 ? 14 : type == 2 ? 22 : type == 5 ? 23 : 88;
    if (!OrigTraceNo.empty() && ctrl.ParamDb.IsOpen()) LogToStore(&ctrl.ParamDb, OrigTraceNo.c_str(), "原流水号");
}

std::string TxncoreBinder::BuildOrderJson() const {
    const std::pair<const char*, std::string> members[] = {
        {"OrderNo", std::string(OrderBuffer, strnlen(OrderBuffer, sizeof OrderBuffer))},
        {"AddonDomain", AddonDomain},
        {"OrderOperator", Operator},
        {"OrderSrc", "W"},
        {"OrderType", "N"},
        {"TotalPrice", AmountText},
    };
    std::string json = "{";
    for (const auto& m : members) {
        if (json.size() > 1) json += ',';
        json += Quoted(m.first) + ':' + JsonValue(m.second);
    }
    return json + "}";
}

int TxncoreBinder::Run() {
    if (!Loaded) return -1;
    OrderJson = BuildOrderJson();
    std::memset(ReplyBuffer, 0, sizeof ReplyBuffer);
    switch (TradeKind) {
        case 14:
            return sale_(Operator.c_str(), FrontEndUrl.c_str(), InstitutionNo.c_str(), MerchantNo.c_str(),
                         TerminalNo.c_str(), BusinessCode.c_str(), AmountText.c_str(), Currency.c_str(), OrderBuffer,
                         OrderJson.c_str(), ReplyBuffer, LargeAmountFlag);
        case 22:
            return reprint_(Operator.c_str(), FrontEndUrl.c_str(), InstitutionNo.c_str(), MerchantNo.c_str(),
                            TerminalNo.c_str(), BusinessCode.c_str(), "000000", OrderBuffer, ReplyBuffer);
        case 23:
            return query_(Operator.c_str(), FrontEndUrl.c_str(), InstitutionNo.c_str(), MerchantNo.c_str(),
                          TerminalNo.c_str(), BusinessCode.c_str(), ReplyBuffer);
        default:
            return -1000;
    }
}

}  // namespace brisko
