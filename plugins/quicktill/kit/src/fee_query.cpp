#include "quicktill_kit/fee_query.h"

#include <json/value.h>

#include <cstdio>
#include <cstdlib>

#include "base/daily_log.h"
#include "base/json_text.h"
#include "base/local_time.h"
#include "base/request_head.h"
#include "quicktill_kit/front_post.h"

namespace {

constexpr std::size_t kMaxReply = 10240, kMaxAmount = 99, kMaxMessage = 1023;

bool IsAmount(const std::string& text) {
    if (text.empty()) return false;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    return end && *end == '\0' && v > 0.0;
}

}  // namespace

int QueryFeeInfo(const std::string& isT0, std::string& amountWithFee, const std::string& url,
                 const std::string& merchantNo, const std::string& amount, std::string& error) {
    WriteLog("手续费请求地址", url.c_str());
    const LocalTime t = NowLocal();
    char reqTime[32];
    std::snprintf(reqTime, sizeof reqTime, "%04d%02d%02d%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    Json::Value m(Json::objectValue);
    m["AppHead"] = FillAppHead("3005");
    m["CYInstNo"] = "00000000";
    Json::Value& req = m["TransDataReq"];
    req["reqTime"] = reqTime;
    req["hmId"] = merchantNo;
    req["bType"] = "mposY";
    req["transMoney"] = amount;
    req["isT0"] = isT0;
    const std::string text = WriteJsonCompact(m);
    const auto answer = PostToFrontEnd(url, text, kMaxReply);
    if (!answer) {
        WriteLog("警告", "前置通讯错误");
        error = "前置通讯错误";
        return -1;
    }
    WriteLog("手续费json数据包回应报文", answer->c_str());
    Json::Value v;
    if (!ParseJsonText(*answer, v) || !v.isObject()) {
        WriteLog("警告", "前置返回数据格式错误");
        error = "前置返回数据格式错误";
        return -3;
    }
    if (v.isMember("RetCode") && JsonMemberText(v, "RetCode") != "00") {
        error = JsonMemberText(v, "RetMessage").substr(0, kMaxMessage);
        return -4;
    }
    // Without the amount the caller would pay a zero or negative fee: refused.
    const std::string withFee =
        v["TransDataRsp"].isObject() ? JsonMemberText(v["TransDataRsp"], "transMoney").substr(0, kMaxAmount) : "";
    if (!IsAmount(withFee)) {
        WriteLog("警告", "前置返回数据缺少交易金额");
        error = "前置返回数据缺少交易金额";
        return -3;
    }
    amountWithFee = withFee;
    return 0;
}
