#include "expodesk/booth_download.h"

#include <json/value.h>

#include <cstdlib>
#include <vector>

#include "base/daily_log.h"
#include "base/gbk_cut.h"
#include "base/http_transport.h"
#include "base/json_text.h"
#include "base/request_head.h"
#include "clientdb/client_db.h"

namespace {

constexpr int kTimeoutSeconds = 30;
constexpr std::size_t kMaxResponse = 83944;
// The widths of the reply values that are kept.
constexpr std::size_t kRetCodeWidth = 2, kBatchNumWidth = 3, kTotalNumWidth = 19, kIdWidth = 32, kNameWidth = 256,
                      kRetMessageWidth = 32, kHtimeWidth = 15;

struct Staged {
    std::string id, number, name;
};

// A reply is unpacked or not: kNone no answer, kBad not JSON or a value
// longer than its width.
enum class Unpack { kOk, kNone, kBad };

Unpack Post(const std::string& url, const Json::Value& message, Json::Value& response) {
    const std::string body = WriteJsonCompact(message);
    std::string reply;
    char error[kHttpErrorTextSize] = {};
    if (HttpPostJson(url, body, reply, error, kTimeoutSeconds) != 0 || reply.empty()) return Unpack::kNone;
    const std::string text = reply.size() > body.size() ? reply.substr(body.size()) : std::string();
    if (text.size() > kMaxResponse) return Unpack::kBad;
    if (!ParseJsonText(text, response) || !response.isObject()) return Unpack::kBad;
    return Unpack::kOk;
}

bool Fits(const Json::Value& object, const char* name, std::size_t width, std::string& out) {
    out = JsonMemberText(object, name);
    return out.size() <= width;
}

long Decimal(const std::string& text) {
    char* end = nullptr;
    const long n = std::strtol(text.c_str(), &end, 10);
    return end == text.c_str() ? 0 : n;
}

Json::Value BoothRequest(const BoothSource& s, const std::string& startDate, const std::string& endDate, long done) {
    Json::Value m(Json::objectValue);
    m["AppHead"] = FillAppHead("0001");
    Json::Value& t = m["TransData"];
    t["CYInstNo"] = s.instNo;
    t["CYMerchNo"] = s.merchNo;
    t["CYClientID"] = s.clientId;
    t["ReqType"] = "C";
    t["MsgType"] = "1";
    if (done == 0) t["StartDate"] = "";
    Json::Value& g = m["GoodsData"];
    g["CYMerchID"] = "000000000000000";
    g["StartDate"] = startDate;
    g["EndDate"] = endDate;
    g["KindsNo"] = "";
    g["HasDownloadNum"] = std::to_string(done);
    g["MaxOneBatch"] = "10";
    g["Type"] = "0";
    return m;
}

}  // namespace

int FurtherBatches(long total) { return total < 10 ? 0 : int((total - 10 + 9) / 10); }

BoothDownloadOutcome DownloadBooths(const BoothSource& source, const std::string& storePath,
                                    const std::atomic<int>& runState, const BoothDownloadEvents& events) {
    auto fail = [&](const std::string& text) {
        if (events.message) events.message(text);
        return BoothDownloadOutcome::Failed;
    };
    try {
        std::string startDate;
        {
            CClientDb db;
            if (db.Open(storePath)) db.GetHtime(startDate);
        }
        startDate = startDate.substr(0, kHtimeWidth);

        Json::Value time(Json::objectValue), reply;
        time["AppHead"] = FillAppHead("8880");
        switch (Post(source.url, time, reply)) {
            case Unpack::kNone: return fail("连接失败,请检查本地网络或者稍候再试!");
            case Unpack::kBad: return fail("解包错误!");
            case Unpack::kOk: break;
        }
        // Its RetCode is not read: only the date counts.
        const std::string endDate = JsonMemberText(reply["AppHead"], "DataTime").substr(0, 10);

        std::vector<Staged> staged;
        long total = 0, stored = 0;
        // One batch's booths into the stage; false when a value is too long.
        auto take = [&](const Json::Value& r, long count, bool& stopped) {
            for (long i = 1; i <= count; ++i) {
                const Json::Value& b = r["BoothData" + std::to_string(i)];
                Staged s;
                if (!Fits(b, "boothbId", kIdWidth, s.number) || !Fits(b, "boothId", kIdWidth, s.id) ||
                    !Fits(b, "boothName", kNameWidth, s.name))
                    return false;
                staged.push_back(std::move(s));
                const int percent = total == 0 ? 100 : int(stored * 100 / total);
                if (events.progress) events.progress(percent);
                ++stored;
                if (runState.load() == kStopAsked) {
                    stopped = true;
                    return true;
                }
            }
            return true;
        };

        Json::Value first;
        switch (Post(source.url, BoothRequest(source, startDate, endDate, 0), first)) {
            case Unpack::kNone: return fail("连接失败,请检查本地连接");
            case Unpack::kBad: return fail("解包错误");
            case Unpack::kOk: break;
        }
        std::string code, message, batch, all;
        if (!Fits(first, "RetCode", kRetCodeWidth, code) || !Fits(first, "ThisBatchNum", kBatchNumWidth, batch) ||
            !Fits(first, "TotalNum", kTotalNumWidth, all))
            return fail("解包错误");
        if (code != "00") {
            message = CutGbkText(JsonMemberText(first, "RetMessage"), kRetMessageWidth);
            return fail(message);
        }
        total = Decimal(all);
        bool stopped = false;
        if (!take(first, Decimal(batch), stopped)) return fail("解包错误");
        if (stopped) return BoothDownloadOutcome::Stopped;

        const int further = FurtherBatches(total);
        for (int k = 0; k < further; ++k) {
            Json::Value r;
            switch (Post(source.url, BoothRequest(source, startDate, endDate, 10L * (k + 1)), r)) {
                case Unpack::kNone: return fail("连接失败,请检查本地连接");
                case Unpack::kBad: return fail("解包错误");
                case Unpack::kOk: break;
            }
            if (!Fits(r, "RetCode", kRetCodeWidth, code) || !Fits(r, "ThisBatchNum", kBatchNumWidth, batch))
                return fail("解包错误");
            const long n = Decimal(batch);
            if (code != "00" || n <= 0) continue;  // a refused batch is skipped
            if (!take(r, n, stopped)) return fail("解包错误");
            if (stopped) return BoothDownloadOutcome::Stopped;
        }

        CClientDb db;
        if (!db.Open(storePath)) return fail("展位保存失败");
        clientdb::StoreBatch unit(db);
        if (!unit.ok()) return fail("展位保存失败");
        bool written = db.ClearBooths() == 0;
        for (std::size_t i = 0; written && i < staged.size(); ++i)
            written = db.InsertBooth(staged[i].id, staged[i].name, staged[i].number) == 0;
        if (written) written = db.SetHtime(endDate) == 0;
        if (!written || unit.Commit() != 0) return fail("展位保存失败");
        if (events.progress) events.progress(100);
        return BoothDownloadOutcome::Complete;
    } catch (...) {
        WriteLog("展位下载", "通讯错误");
        return fail("通讯错误");
    }
}
