/*
 * Builds the JSON requests that change the state of one order or of a batch, posts them and turns
 * the answer into a StateReply. PostStateChange stops at the first check that fails and records
 * which one in outcome. For a batch, the states it collects per order then go to ApplyBatchStates,
 * which carries them into the caller's batch and the local order table.
 */
#include "procureledger/procure_handling.h"

#include "base/daily_log.h"
#include "base/debug_out.h"
#include "base/http_transport.h"
#include "base/json_text.h"
#include "base/request_head.h"
#include "clientdb/client_db.h"

namespace procure {

namespace {
constexpr const char* kFailTag = "备货星批量处理失败";
}

std::string BuildSingleStateRequest(const std::string& orderNo, const std::string& manageStatus) {
    Json::Value root(Json::objectValue);
    root["AppHead"] = FillAppHead("C0010");
    root["no"] = orderNo;
    root["manageStatus"] = manageStatus;
    return WriteJsonCompact(root);
}

std::string BuildBatchStateRequest(const BatchList& batch) {
    Json::Value root(Json::objectValue);
    root["AppHead"] = FillAppHead("C0010");
    root["updateType"] = "batch";
    Json::Value list(Json::arrayValue);
    for (const auto& [no, state] : batch) {
        Json::Value entry(Json::objectValue);
        entry["no"] = no;
        // Each entry goes out with state "0"; the state held in the batch pair is not read here.
        entry["manageStatus"] = "0";
        list.append(entry);
    }
    root["list"] = list;
    return WriteJsonCompact(root);
}

StateReply PostStateChange(const std::string& url, const std::string& request, bool batch, int timeoutSeconds) {
    StateReply r;
    std::string reply;
    (void)HttpPostJson(url, request, reply, nullptr, timeoutSeconds);
    // The return value of the post is dropped, so an empty reply is what marks a failed
    // connection.
    if (reply.empty()) {
        r.outcome = StateOutcome::NoConnection;
        r.warning = "连接失败,请检查本地网络或者稍候再试！";
        WriteLog(kFailTag, "连接失败,请检查本地网络或者稍候再试");
        return r;
    }
    // The reply is taken to open with as many bytes as the request had, with the JSON after them.
    // For a request of 200 bytes, a reply of 200 is a ShortReply, while one of 260 leaves 60 bytes
    // to parse. Only the length counts; the leading bytes are not compared.
    if (reply.size() <= request.size()) {
        r.outcome = StateOutcome::ShortReply;
        WriteLog(kFailTag, "服务器返回报文有误");
        return r;
    }
    const std::string answer = reply.substr(request.size());
    DebugOutLine(answer);
    Json::Value root;
    if (!ParseJsonText(answer, root) || !root.isObject()) {
        r.outcome = StateOutcome::NotJson;
        r.warning = "服务器返回数据有误";
        WriteLog(kFailTag, "服务器返回json格式报文有误");
        return r;
    }
    // The two log texts below name the members the other way round; kept as
    // they are, since the logs are read by people who know them so.
    if (!root.isMember("status")) {
        r.outcome = StateOutcome::NoStatus;
        WriteLog(kFailTag, "服务器返回报文无code");
        return r;
    }
    const std::string status = JsonMemberText(root, "status");
    if (status != "success") {
        r.outcome = StateOutcome::Refused;
        r.warning = "服务器故障，请稍后再试";
        WriteLog("备货星批量处理失败，返回码：", status.c_str());
        return r;
    }
    if (batch) {
        if (!root.isMember("batchCode")) {
            r.outcome = StateOutcome::NoBatchCode;
            WriteLog(kFailTag, "服务器返回报文无status");
            return r;
        }
        // Elements that are not objects are skipped, and a batchCode that is no array leaves the
        // list empty; the outcome is Success either way.
        const Json::Value& codes = root["batchCode"];
        if (codes.isArray())
            for (const Json::Value& e : codes)
                if (e.isObject()) r.batchCode.emplace_back(JsonMemberText(e, "no"), JsonMemberText(e, "manageStatus"));
    }
    r.outcome = StateOutcome::Success;
    return r;
}

// Orders that the reply names but the batch lacks are not written. A matching entry takes its new
// state even when the table update fails; the count covers only updates that returned 0.
int ApplyBatchStates(CClientDb& db, BatchList& batch, const BatchList& batchCode) {
    int updated = 0;
    for (const auto& [no, state] : batchCode) {
        for (auto& pair : batch) {
            if (pair.first != no) continue;
            pair.second = state;
            if (db.UpdateField("bhxorderinfo", "orderstatues", state, clientdb::sql::Condition::Eq("orderno", no)) == 0)
                ++updated;
            break;
        }
    }
    return updated;
}

}  // namespace procure
