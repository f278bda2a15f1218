#include "shell/online_update.h"

#include <json/value.h>

#include "base/daily_log.h"
#include "base/debug_out.h"
#include "base/host_context.h"
#include "base/json_text.h"
#include "base/request_head.h"
#include "platform/paths.h"
#include "shell/update_notice.h"
#include "xml/xml_config.h"

namespace {

std::string AutoUpdatePath(const std::string& programDir) {
    return platform::JoinPath(programDir, xml::kAutoUpdateXml).string();
}

std::string InfoValue(const std::string& path, const char* key, bool* found = nullptr) {
    char buffer[128] = {};
    const bool ok = CXmlConfig().GetValue(path.c_str(), xml::kInfoSection, key, buffer, sizeof buffer);
    if (found) *found = ok;
    return ok ? buffer : "";
}

// A text member cut to `kept` characters; a missing or non-text one is empty.
std::string Kept(const Json::Value& v, const char* key, std::size_t kept) {
    const Json::Value& m = v[key];
    return m.isString() ? m.asString().substr(0, kept) : std::string();
}

}  // namespace

LocalVersions ReadLocalVersions(const std::string& programDir) {
    const std::string path = AutoUpdatePath(programDir);
    return {InfoValue(path, "Version"), InfoValue(path, "SoftVer"), InfoValue(path, "DataVer")};
}

VersionCheckResult CheckVersion9999(const HostContext& ctx, const std::string& programDir, const VersionPost& post) {
    VersionCheckResult r;
    if (ctx.m_strInstNo.empty()) {
        r.code = VersionCheck::NoInstitution;
        return r;
    }
    if (ctx.m_strMerchNo.empty()) {
        r.code = VersionCheck::NoMerchant;
        return r;
    }
    Json::Value request(Json::objectValue);
    request["AppHead"] = FillAppHead("9999");
    request["CYInstNo"] = ctx.m_strInstNo;
    request["CYMerchNo"] = ctx.m_strMerchNo;
    request["CYTermNo"] = ctx.m_strTermNo;
    request["CYClientID"] = ctx.m_strClientId;
    request["Type"] = "C";
    request["AppOS"] = ctx.m_strAppOS;
    request["AppName"] = ctx.m_strAppName;
    request["AppOSInfo"] = ctx.m_strAppOsDetail;
    WriteLog("客户端登录", "发送9999报文");
    std::string reply;
    const int posted = post ? post(WriteJsonCompact(request), reply) : 1;
    WriteLog("客户端登录", "9999报文结束");
    if (posted != 0 || reply.empty()) {
        r.code = VersionCheck::NoAnswer;
        return r;
    }
    Json::Value answer;
    if (!ParseJsonText(reply, answer) || !answer.isObject()) {
        r.code = VersionCheck::BadAnswer;
        return r;
    }
    DebugOutLine(reply);
    if (Kept(answer, "RetCode", 2) != "00") {
        r.code = VersionCheck::Refused;
        r.message = Kept(answer, "RetMessage", 1024);
        return r;
    }
    r.order = {Kept(answer, "VerStatus", 31),        Kept(answer, "NewSoftVer", 63),   Kept(answer, "NewDataVer", 63),
               Kept(answer, "NewInstallMD5", 1023), Kept(answer, "NewSoftMD5", 1023), Kept(answer, "NewDataMD5", 1023),
               Kept(answer, "VerDownloadPath", 2047)};
    // A value with a line break would shift the lines versionkeeper reads.
    r.code = WriteUpdIni(programDir, r.order) == UpdWrite::Refused ? VersionCheck::NotWritten : VersionCheck::Ok;
    return r;
}

int CompareSkippingFirst(const std::string& a, const std::string& b) {
    return CompareVersion(a.empty() ? a : a.substr(1), b.empty() ? b : b.substr(1), false);
}

UpdateVerdict EvaluateVersions(const LocalVersions& local, const std::string& status, const std::string& soft,
                               const std::string& data, int hints) {
    const std::string fields = "m_szVer:" + local.version + " m_szSoftVersionInCurXml:" + local.softVer +
                               " m_szDateVersionInCurXml:" + local.dataVer + " m_szVerStatusInServ:" + status +
                               " m_szSoftVersionInServ:" + soft + " m_szDataVersionInServ:" + data;
    WriteLog("版本信息:", fields.c_str());
    UpdateVerdict v;
    for (const std::string* f : {&local.version, &local.softVer, &local.dataVer, &status, &soft, &data})
        if (f->empty()) {
            v.lines = {"在线升级失败，服务器没有返回具体版本信息，请留意后续版本更新！"};
            WriteLog("在线升级ERROR:", "存在版本信息为空的字符串,请查找原因");
            return v;
        }
    const int s = CompareSkippingFirst(soft, local.softVer);
    const int d = CompareSkippingFirst(data, local.dataVer);
    enum class Outcome { Offer, Newest, Downloaded, None } outcome = Outcome::None;
    std::string shown = data;
    const auto byHints = [&] {
        shown = data;
        return hints == 0 ? Outcome::Offer : hints == 1 ? Outcome::Downloaded : Outcome::Newest;
    };
    const std::string kind = status.substr(0, 3);
    if (kind == "A11") {
        outcome = s == 1 && d == 1 ? Outcome::Offer : s == 0 && d == 0 ? byHints() : Outcome::Newest;
    } else if (kind == "P10") {
        shown = soft;
        outcome = s == 1 ? Outcome::Offer : s == 0 ? byHints() : Outcome::Newest;
    } else if (kind == "D01") {
        outcome = d == 1 ? Outcome::Offer : d == 0 ? byHints() : Outcome::Newest;
    }
    switch (outcome) {
        case Outcome::Offer:
            v.offer = true;
            v.lines = {"岚帆台出新版了，赶紧更新吧！", "\r\n", "最新软件版本号为：", shown};
            break;
        case Outcome::Newest: v.lines = {"您的岚帆台已经是最新版本了！"}; break;
        case Outcome::Downloaded: v.lines = {"最新版本的软件已经下载到你的电脑上，按确定后下次启动时更新"}; break;
        case Outcome::None: break;
    }
    return v;
}

void ResetRecordedVersions(const std::string& programDir) {
    const std::string path = AutoUpdatePath(programDir);
    CXmlConfig config;
    for (const auto& [key, value] : {std::pair{"SoftVer", "1.0.0"}, {"DataVer", "1.0.0"}, {"ShowUpdHints", "0"}})
        (void)config.SetValue(path.c_str(), xml::kInfoSection, key, value);  // false also when unchanged
}
