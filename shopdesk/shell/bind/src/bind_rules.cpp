#include "bind/bind_rules.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "base/json_text.h"
#include "crypto/des.h"
#include "crypto/md5.h"
#include "platform/paths.h"
#include "platform/system_info.h"

namespace bind {

FieldCheck CheckBindFields(const BindFields& f) {
    // The agreement comes first: its message names a check the form makes before
    // any other.
    if (!f.agreement) return FieldCheck::Agreement;
    if (f.webId.size() != 15) return FieldCheck::WebIdLength;
    if (f.password.empty()) return FieldCheck::PasswordEmpty;
    if (f.termNo.size() != 8) return FieldCheck::TermNoLength;
    return FieldCheck::Ok;
}

const char* FieldCheckText(FieldCheck c) {
    switch (c) {
        case FieldCheck::Agreement:
            return "您还未同意岚帆台使用协议";
        case FieldCheck::WebIdLength:
            return "岑越网ID长度为15位";
        case FieldCheck::PasswordEmpty:
            return "请输入密码";
        case FieldCheck::TermNoLength:
            return "收银机编号长度为8位";
        case FieldCheck::Ok:
            break;
    }
    return "";
}

int FieldCheckKind(FieldCheck c) {
    return c == FieldCheck::Agreement ? 0 : 1;
}

MachineTexts MachineTextsFromSerial(std::uint32_t serial) {
    char dec[16], hex[16];
    std::snprintf(dec, sizeof dec, "%u", static_cast<unsigned>(serial));
    std::snprintf(hex, sizeof hex, "%X", static_cast<unsigned>(serial));
    return {dec, std::string(hex) + std::string(24, '0')};
}

std::uint32_t ProgramVolumeSerial(const std::string& programDir) {
    return platform::VolumeSerial(programDir.empty() ? platform::ProgramDir()
                                                     : std::filesystem::path(programDir))
        .value_or(0);
}

std::string MakeTerminalNo(const std::string& decimal) {
    std::string n = decimal.substr(0, 8);
    n.resize(8, '0');
    return n;
}

std::string MakeClientId(const std::string& hex) {
    return hex.substr(0, 24);
}

std::string ProtectBindPassword(const std::string& password, const std::string& masterKey) {
    char digest[33] = {};
    crypto::Md5Hex(password.data(), password.size(), digest);
    char first[17] = {}, second[17] = {};
    crypto::TripleDesDecryptHex(masterKey, std::string_view(digest, 16), first);
    crypto::TripleDesDecryptHex(masterKey, std::string_view(digest + 16, 16), second);
    return std::string(first, 16) + std::string(second, 16);
}

Json::Value Build8000(const BindRequest& r) {
    Json::Value head(Json::objectValue);
    head["TransType"] = "8000";
    head["SerialNo"] = r.serialNo;
    head["DataTime"] = r.dataTime;
    head["HardVer"] = r.hardVer;
    head["SoftVer"] = r.softVer;
    Json::Value m(Json::objectValue);
    m["AppHead"] = head;
    m["CYInstNo"] = "00000000";
    m["CYMerchNo"] = r.webId;
    m["CYTermNo"] = r.termNo;
    m["CYClientID"] = r.clientId;
    m["UserName"] = r.userName;
    m["Password"] = r.protectedPassword;
    m["AppOS"] = r.appOs;
    m["AppName"] = r.appName;
    m["AppOSInfo"] = r.appOsInfo;
    return m;
}

std::string MaskForLog(const std::string& text, const std::vector<std::string>& members) {
    Json::Value v;
    if (!ParseJsonText(text, v) || !v.isObject())
        return "(" + std::to_string(text.size()) + " bytes, not JSON)";
    for (const std::string& name : members)
        if (v.isMember(name)) v[name] = "******";
    return WriteJsonCompact(v);
}

bool IsBindSuccess(const std::string& retCode) {
    return retCode.compare(0, 2, "00") == 0 && retCode.size() >= 2;
}

std::string CutGbk(const std::string& text, std::size_t bytes) {
    if (text.size() <= bytes) return text;
    std::size_t i = 0;
    while (i < bytes) {
        const std::size_t step = static_cast<unsigned char>(text[i]) >= 0x81 ? 2 : 1;
        if (i + step > bytes) break;
        i += step;
    }
    return text.substr(0, i);
}

namespace {

std::string trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

// A text member: missing or null reads as empty; another type is a fault.
bool textOf(const Json::Value& v, const char* name, std::string& out) {
    const Json::Value& m = v[name];
    if (m.isNull()) return out.clear(), true;
    if (!m.isString()) return false;
    out = m.asString();
    return true;
}

bool optionalTextOf(const Json::Value& v, const char* name, std::optional<std::string>& out) {
    if (!v.isMember(name) || v[name].isNull()) return out.reset(), true;
    if (!v[name].isString()) return false;
    out = v[name].asString();
    return true;
}

}  // namespace

ParsedAnswer ParseBindAnswer(const std::string& text) {
    ParsedAnswer p;
    Json::Value v;
    if (!ParseJsonText(text, v) || !v.isObject()) return p;
    BindAnswer& a = p.answer;
    std::string code;
    if (!textOf(v, "RetCode", code) || !textOf(v, "RetMessage", a.retMessage)) {
        p.kind = AnswerKind::BadField;
        return p;
    }
    a.retCode = code.substr(0, 2);
    a.retMessage = CutGbk(a.retMessage, 1024);
    if (!IsBindSuccess(code)) {
        p.kind = AnswerKind::Refused;
        return p;
    }
    p.kind = AnswerKind::BadField;
    if (!textOf(v, "CYClientID", a.clientId) || !textOf(v, "TMK", a.tmk) ||
        !textOf(v, "TMKCheck", a.tmkCheck) || !textOf(v, "MerchName", a.merchName) ||
        !textOf(v, "Role", a.role) || !optionalTextOf(v, "Telephone", a.telephone) ||
        !optionalTextOf(v, "SendFlag", a.sendFlag) || !optionalTextOf(v, "MerIsMerchFee", a.merIsMerchFee))
        return p;
    a.clientId = CutGbk(a.clientId, 32);
    a.tmk = CutGbk(a.tmk, 32);
    a.tmkCheck = CutGbk(a.tmkCheck, 16);
    a.merchName = CutGbk(a.merchName, 1024);
    a.role = CutGbk(a.role, 1024);
    if (a.telephone) a.telephone = trimmed(*a.telephone);
    a.isView = "0";
    if (v.isMember("TongZiJie") && !v["TongZiJie"].isNull()) {
        const Json::Value& t = v["TongZiJie"];
        if (!t.isObject() || !textOf(t, "Facility", a.facility) || !textOf(t, "IsView", a.isView) ||
            !textOf(t, "DayPercent", a.dayPercent))
            return p;
        a.hasTongZiJie = true;
    }
    p.kind = AnswerKind::Ok;
    return p;
}

std::string MerchFeeFlag(const std::optional<std::string>& sent) {
    if (!sent) return "1";
    const std::string t = trimmed(*sent);
    return t == "null" ? "1" : t;
}

std::string ConfigIniText(const std::string& webId, const std::string& termNo, const BindAnswer& a) {
    return "岑越商户ID:" + webId + "\r\n" + "岑越终端ID:" + termNo + "\r\n" + "ID:" + a.clientId + "\r\n" +
           "T1:" + a.tmk + "\r\n" + "T2:" + a.tmkCheck + "\r\n" + "岑越商户名称:" + a.merchName;
}

bool WriteOwnerOnlyFile(const std::string& path, const std::string& text) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        if (!out) return false;
    }
    // Restricted while still empty, before the key goes in.
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, ec);
    if (ec) return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return bool(out.flush());
}

std::string ConfigIniPath(const std::string& programDir) {
    return platform::JoinPath(programDir, "config\\config.ini").string();
}

}  // namespace bind
