#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

// The host's record of the signed-in merchant, user and client. The main program
// owns one for its whole run and hands its address to every plug-in it shows, so
// the member order is shared by every module: members are only ever appended.
// Texts are GBK.
struct HostContext {
    HostContext() = default;

    std::string m_strElecRequestUrl;       // settings "electronicrequestUrl"
    std::string m_strInstNo;               // institution number, sent as CYInstNo
    std::string m_strMerchNo;              // merchant number (15 digits), CYMerchNo
    std::string m_strMerchName;            // "MerchName" of the login reply
    std::string m_strClientId;             // workstation id, CYClientID
    std::string m_strTermNo;               // terminal number (8 digits), CYTermNo
    std::string m_strSoftVer = "V1.0.20";  // the program's own file version
    std::string m_strHeadSoftVer;          // SoftVer of the login and the built heads
    std::string m_strDataVer = "V1.0.20";
    std::string m_strHardVer = "V1.0.0";
    std::string m_strAppDir;  // program directory with a trailing separator
    std::string m_strSpare11;
    std::string m_strUserId;           // login user name
    std::string m_strPassword;         // login password: never logged
    std::string m_strUrl;              // front-end URL
    std::string m_strDownUrl;          // download URL
    std::string m_strStoredvalueUrl;   // settings "ipstoredvalue"
    std::string m_strFormsLogin;       // settings "formslogin"
    std::string m_strFormsDown;        // settings "formsdown"
    std::uint8_t m_bPayWay[8] = {};    // 1 = the user has the pay way (kPayWays)
    std::uint64_t m_hMainWnd = 0;      // the main window (a window-layer handle)
    std::int32_t m_nShowUpdHints = 0;  // autoupdate.xml "ShowUpdHints"
    std::int32_t m_nSpare23 = 0;
    double m_dLargeAmountLimit = 0.0;  // "limitAmout" of request 1013
    std::string m_strRole;
    std::string m_strTerminal;  // "CYTerminal" of the payment store
    std::uint8_t m_bT0Enabled = 0;
    std::string m_strT0Info[6];
    std::string m_strT0FeeTip;
    std::string m_strT0Channel;
    std::string m_strCardPhone;
    std::string m_strTelephone;
    std::string m_strFinFacility;
    std::string m_strFinIsView = "0";
    std::string m_strFinDayPercent;
    std::string m_strMerIsMerchFee;  // "1" the merchant pays the fee
    std::string m_strFinUrl;         // settings "tongzijie"
    std::string m_strGuideUrl;       // settings "guideurl"
    std::string m_strMerPreGenerate;
    std::string m_strMerPreUsed;
    std::string m_strSpare47 = "99";
    std::int32_t m_nSpare48 = 0;
    std::int32_t m_nTmsIdle = 1;  // 0 while the terminal-update program runs
    std::string m_strDefaultPwd = "1";
    std::string m_strAppOS;
    std::int32_t m_nOsCode = 0;
    std::string m_strOsCode;
    std::string m_strAppName = "LFT";
    std::string m_strAppOsDetail;
    std::string m_strBindSoftVer;

    // Publishes USERID, PASSWORD, URL, CYINSTID, CYMERCHID, SOFTVER, HARDVER into the
    // public data table, in that order; always false.
    bool GetConfigValue();
    // The same seven pairs, each replaced when present and appended otherwise.
    void PublishValues() { (void)GetConfigValue(); }

    // Reads Version, SoftVer and DataVer from config/autoupdate.xml under the program
    // directory into the buffers (cut to capacity - 1); a buffer whose tag is not
    // found keeps its contents. Reads none of the record's members.
    void ReadAutoUpdateVersion(char* version, std::size_t versionCap, char* softVer, std::size_t softVerCap,
                               char* dataVer, std::size_t dataVerCap) const;
};

// The layout is shared with plug-ins built separately: a change here must be deliberate.
static_assert(sizeof(std::string) == 32, "host context built with another string layout");
static_assert(sizeof(HostContext) == 1528,
              "host context layout changed: plug-ins built before it would misread it");

// The process's record; set by the main program at start and by a plug-in when shown.
extern HostContext* g_pubdata;

// Pay-way flag bytes of m_bPayWay: index, pay-way code of the user, key.
struct PayWayFlag {
    int index;
    const char* code;
    const char* key;
};
inline constexpr std::array<PayWayFlag, 8> kPayWays{{
    {0, "6", "BankPay"},
    {1, "9", "CashPay"},
    {2, "7", "VIPPay"},
    {3, "10", "StoredvaluePay"},
    {4, "14", "StoredvalueNocardPay"},
    {5, "8", "QSHOUYINPay"},
    {6, "16", "WeiXinPay"},
    {7, "17", "AliPay"},
}};
