#include "bankgate/frame.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "base/local_time.h"
#include "platform/module.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/system_info.h"
#include "txncore/exports.h"

namespace bankgate {

namespace {

namespace reg = platform::reg;

constexpr const char* kSwitchKey = "briskoclient";
constexpr const char* kSwitchValue = "WritLogFlag";
constexpr const char* kPaymentLibrary = "txncore.so";

// Process-wide state; never destroyed, so an export called during exit finds it.
struct State {
    CbankgateApp app;
    HostContext sale;
    int logSwitch = 0;
    std::timed_mutex logLock;
    platform::Module payment;
    bool refused = false;
};

State& S() {
    static State* s = new State;
    return *s;
}

// Opens the switch's key, creating it when missing; logs which of the two it did.
long OpenSwitchKey(reg::Key& key) {
    long rc = key.Open(reg::Root::ClassesRoot, kSwitchKey);
    const bool created = rc == reg::kNotFound;
    if (created) rc = key.Create(reg::Root::ClassesRoot, kSwitchKey);
    char line[128];
    std::snprintf(line, sizeof line, "注册表(%s)。返回码：%d", created ? "创建" : "打开", static_cast<int>(rc));
    WriteDailyLog(line, "注册表操作");
    return rc;
}

}  // namespace

CbankgateApp& App() {
    return S().app;
}

HostContext& CurrentSale() {
    return S().sale;
}

void AssignCurrentSale(const HostContext& f) {
    HostContext& t = S().sale;
    t.m_strElecRequestUrl = f.m_strElecRequestUrl;
    t.m_strInstNo = f.m_strInstNo;
    t.m_strMerchNo = f.m_strMerchNo;
    t.m_strMerchName = f.m_strMerchName;
    t.m_strClientId = f.m_strClientId;
    t.m_strTermNo = f.m_strTermNo;
    t.m_strSoftVer = f.m_strSoftVer;
    t.m_strHeadSoftVer = f.m_strHeadSoftVer;
    t.m_strDataVer = f.m_strDataVer;
    t.m_strHardVer = f.m_strHardVer;
    t.m_strAppDir = f.m_strAppDir;
    t.m_strSpare11 = f.m_strSpare11;
    t.m_strUserId = f.m_strUserId;
    t.m_strPassword = f.m_strPassword;
    t.m_strUrl = f.m_strUrl;
    t.m_strDownUrl = f.m_strDownUrl;
    t.m_strStoredvalueUrl = f.m_strStoredvalueUrl;
    t.m_strFormsLogin = f.m_strFormsLogin;
    t.m_strFormsDown = f.m_strFormsDown;
    std::memcpy(t.m_bPayWay, f.m_bPayWay, sizeof t.m_bPayWay);
    t.m_hMainWnd = f.m_hMainWnd;
    t.m_nShowUpdHints = f.m_nShowUpdHints;
    t.m_nSpare23 = f.m_nSpare23;
    t.m_dLargeAmountLimit = f.m_dLargeAmountLimit;
    t.m_strRole = f.m_strRole;
    t.m_strTerminal = f.m_strTerminal;
    t.m_bT0Enabled = f.m_bT0Enabled;
    for (int i = 0; i < 6; ++i) t.m_strT0Info[i] = f.m_strT0Info[i];
    t.m_strT0FeeTip = f.m_strT0FeeTip;
    t.m_strT0Channel = f.m_strT0Channel;
    t.m_strCardPhone = f.m_strCardPhone;
    t.m_strTelephone = f.m_strTelephone;
    t.m_strFinFacility = f.m_strFinFacility;
    t.m_strFinIsView = f.m_strFinIsView;
    t.m_strFinDayPercent = f.m_strFinDayPercent;
    t.m_strMerIsMerchFee = f.m_strMerIsMerchFee;
    t.m_strFinUrl = f.m_strFinUrl;
    t.m_strGuideUrl = f.m_strGuideUrl;
    t.m_strMerPreGenerate = f.m_strMerPreGenerate;
    t.m_strMerPreUsed = f.m_strMerPreUsed;
    t.m_strSpare47 = f.m_strSpare47;
    t.m_nSpare48 = f.m_nSpare48;
    t.m_nTmsIdle = f.m_nTmsIdle;
    t.m_strDefaultPwd = f.m_strDefaultPwd;
    t.m_strAppOS = f.m_strAppOS;
    t.m_nOsCode = f.m_nOsCode;
    t.m_strOsCode = f.m_strOsCode;
}

bool LogEnabled() {
    return S().logSwitch != 0;
}

void SetLogSwitch(int value) {
    S().logSwitch = value;
}

void WriteDailyLog(const std::string& content, const std::string& title) {
    State& s = S();
    if (s.logSwitch == 0) return;
    const LocalTime t = NowLocal();
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%.4d-%.2d-%.2d %.2d:%.2d:%.2d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    char file[64];
    std::snprintf(file, sizeof file, "%sbankgate_log%.4d%.2d%.2d.log", "", t.year, t.month, t.day);
    std::unique_lock<std::timed_mutex> hold(s.logLock, std::defer_lock);
    if (!hold.try_lock_for(std::chrono::milliseconds(10000))) return;
    FILE* f = std::fopen(file, "a+");
    if (!f) return;
    std::fprintf(f, "%s %s  %s\n", stamp, title.empty() ? "空" : title.c_str(),
                 content.empty() ? "空内容" : content.c_str());
    std::fclose(f);
}

int ReadLogFlag(bool& needsDefault) {
    needsDefault = false;
    reg::Key key;
    long rc = OpenSwitchKey(key);
    unsigned char buffer[100] = {};
    reg::ValueType type = reg::ValueType::None;
    if (rc == reg::kSuccess) {
        std::string bytes;
        rc = key.Query(kSwitchValue, type, bytes);
        if (rc == reg::kSuccess) std::memcpy(buffer, bytes.data(), bytes.size() < sizeof buffer ? bytes.size() : sizeof buffer);
    }
    if (rc != reg::kSuccess || type != reg::ValueType::Dword) needsDefault = true;
    std::int16_t low = 0;
    if (rc == reg::kSuccess) std::memcpy(&low, buffer, sizeof low);
    S().logSwitch = low;
    if (rc != reg::kSuccess) {
        char line[64];
        std::snprintf(line, sizeof line, "读注册表失败,返回码:%d", static_cast<int>(rc));
        WriteDailyLog(line, "注册表操作");
        return -1;
    }
    return 0;
}

int WriteLogFlagDefault() {
    reg::Key key;
    long rc = OpenSwitchKey(key);
    if (rc == reg::kSuccess) rc = key.SetDword(kSwitchValue, 0);
    if (rc != reg::kSuccess) {
        char line[64];
        std::snprintf(line, sizeof line, "写注册表失败,返回码:%d", static_cast<int>(rc));
        WriteDailyLog(line, "注册表操作");
        return -1;
    }
    return 0;
}

std::string FrontEndHost() {
    reg::Key key;
    std::string host;
    if (key.Open(reg::Root::ClassesRoot, kSwitchKey) == reg::kSuccess) (void)key.QueryString("FrontEndHost", host);
    return host.empty() ? "127.0.0.1" : host;
}

std::string TillNumberFromSerial(unsigned serial) {
    std::string text = std::to_string(serial);
    if (text.size() > 8) text.resize(8);
    text.append(8 - text.size(), '0');
    return text;
}

std::string MakeTillNumber() {
    // A machine whose program volume has no serial reads as serial 0.
    const auto serial = platform::VolumeSerial(platform::ProgramDir());
    const std::string till = TillNumberFromSerial(serial ? *serial : 0u);
    WriteDailyLog(till, "系统生成的收银机编号");
    return till;
}

int LoadPaymentLibrary() {
    State& s = S();
    if (!s.payment.loaded()) {
        // By full path from the folder this library was loaded from (the program directory).
        const auto dir = platform::ModuleDir(reinterpret_cast<const void*>(&LoadPaymentLibrary));
        if (const platform::ModuleError e = s.payment.Load(dir / kPaymentLibrary); e != platform::ModuleError::Ok) {
            WriteDailyLog(std::to_string(static_cast<int>(e)), "txncore加载失败，错误码");
            WriteDailyLog(s.payment.lastError(), "LoadDll");
            return -1;
        }
    }
    auto init = s.payment.FindAs<int (*)(const PaySessionInit*)>("init_brisko");
    WriteDailyLog(init ? "获取函数init_brisko成功" : "获取函数init_brisko失败", "LoadDll");
    if (!init) {
        // Not the payment library we know: as if it were missing.
        s.payment.Free();
        return -1;
    }
    WriteDailyLog("准备执行init_brisko", "LoadDll");
    PaySessionInit zero;
    std::memset(&zero, 0, sizeof zero);
    if (init(&zero) == 0) return 1;
    WriteDailyLog("init_brisko 失败", "LoadDll");
    return 0;
}

void* PaymentExport(const char* name) {
    State& s = S();
    // A payment library that did not start is not used.
    if (!s.payment.loaded() || s.refused) return nullptr;
    return s.payment.Find(name);
}

bool CreateOfflineOrderNo(std::string& out) {
    auto create = reinterpret_cast<int (*)(char*)>(PaymentExport("OfflineCreateOrder"));
    if (!create) return false;
    char buffer[33] = {};
    if (create(buffer) != 0) {
        WriteDailyLog("脱机订单生成失败", "岚帆台温馨提示");
        return false;
    }
    out.assign(buffer, strnlen(buffer, 32));
    WriteDailyLog(out, "银行卡付款交易脱机订单生成成功,订单号");
    return true;
}

bool InitInstance() {
    State& s = S();
    s.logSwitch = 0;
    bool needsDefault = false;
    (void)ReadLogFlag(needsDefault);
    if (needsDefault) (void)WriteLogFlagDefault();
    HostContext& sale = s.sale;
    if (sale.m_strUrl.empty() && sale.m_strMerchNo.empty()) {
        const std::string host = FrontEndHost();
        sale.m_strTermNo = MakeTillNumber();
        sale.m_strUrl = "http://" + host + ":80/cgi-bin/entrans";
        sale.m_strDownUrl = "http://" + host + ":80/cgi-bin/download";
        sale.m_strMerchNo.clear();
    }
    if (LoadPaymentLibrary() == 0) {
        WriteDailyLog("加载失败", "payment库");
        s.refused = true;
        return false;
    }
    return true;
}

bool LoadRefused() {
    return S().refused;
}

}  // namespace bankgate
