/*
 * Fetches the goods catalogue from the server and replaces or updates the local goods table. Run
 * asks for the server's date first, then requests goods batch by batch; PostMessageText sends each
 * message and sorts the outcome into an Exchange, from which storeRows cuts records into a
 * GoodsSpool. Only after the last batch does Run open the store transaction, read the spool back
 * and write rows and date together. Early returns leave the result as Failed unless a stop request
 * changed it.
 */
#include "goods/goods_download.h"

#include <json/value.h>

#include <chrono>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <fstream>
#include <optional>
#include <thread>

#include "base/daily_log.h"
#include "base/debug_out.h"
#include "base/gbk_cut.h"
#include "base/http_transport.h"
#include "base/json_reply.h"
#include "base/json_text.h"
#include "clientdb/client_db.h"
#include "platform/paths.h"

namespace {

constexpr const char* kNetFail = "连接失败,请检查本地网络或者稍候再试!";
constexpr const char* kBadAnswer = "解包错误!";
constexpr const char* kException = "通讯失败，请重试!";
constexpr const char* kStoreFail = "商品保存失败,请稍候再试!";
constexpr const char* kTagTrade = "商品下载交易";
constexpr const char* kTagGoods = "商品下载";

// At most n characters of a GBK text, never splitting a double-byte character.
std::string CutCharacters(const std::string& text, std::size_t n) {
    // A byte from 0x81 up takes the next byte with it as one character; at the very end of the
    // text it counts alone, so at never passes the size. In GBK "A温B" with n = 2 gives 3 bytes.
    std::size_t at = 0;
    for (std::size_t chars = 0; at < text.size() && chars < n; ++chars)
        at += (static_cast<unsigned char>(text[at]) >= 0x81 && at + 1 < text.size()) ? 2 : 1;
    return text.substr(0, at);
}

// A member as stored: the rules' text when missing or null, numbers and
// booleans in their text form, objects and arrays empty; cut to the column's width.
std::string Member(const JsonReply::Value& object, const char* name, std::size_t width,
                   const GoodsDownloadRules& rules) {
    const JsonReply::Value v = object.Member(name);
    if (!v.Exists() || v.IsNull()) return rules.missingValue;
    const std::string text = v.Text();
    return rules.byteWidths ? CutGbkText(text, width) : CutCharacters(text, width);
}

// Reads the digits up to the first other character: "120x" gives 120, "x1" gives 0. The limit is
// tested before multiplying, so the result is at most 1000000009, which fits a 32-bit long.
long LeadingNumber(const std::string& text) {
    long n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        if (n > 100000000) break;  // more goods than any catalogue holds
        n = n * 10 + (c - '0');
    }
    return n;
}

std::string NowText() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char text[80];
    std::snprintf(text, sizeof text, "%.4d-%.2d-%.2d %.2d:%.2d:%.2d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec);
    return text;
}

// The goods of a download held on disk between their answers and the store's
// one transaction, so that the store's lock is never held while the server is
// waited for, and memory stays flat however large the catalogue.
class GoodsSpool {
public:
    // tmpfile gives a file that disappears when closed, or null on failure; ok() must be asked
    // before the other methods, which do not test file_.
    GoodsSpool() : file_(std::tmpfile()) {}
    ~GoodsSpool() {
        if (file_) std::fclose(file_);
    }
    GoodsSpool(const GoodsSpool&) = delete;
    GoodsSpool& operator=(const GoodsSpool&) = delete;
    bool ok() const { return file_ != nullptr; }

    // Writes one row as a 64-bit ID followed, for each entry of kFields, by a 32-bit length and
    // that many bytes without a terminator; "AB" takes 4 + 2 bytes. After a failed write the
    // remaining ones are skipped.
    bool Put(const clientdb::GoodsRecord& r) {
        const std::int64_t id = r.ID;
        bool good = std::fwrite(&id, sizeof id, 1, file_) == 1;
        for (auto field : kFields) {
            const std::string& text = r.*field;
            const std::uint32_t n = static_cast<std::uint32_t>(text.size());
            good = good && std::fwrite(&n, sizeof n, 1, file_) == 1 &&
                   (n == 0 || std::fwrite(text.data(), 1, n, file_) == n);
        }
        return good;
    }
    // A stream that was written must be repositioned before it is read, so this goes between the
    // last Put and the first Next.
    void Rewind() { std::rewind(file_); }
    bool Next(clientdb::GoodsRecord& r) {
        std::int64_t id = 0;
        if (std::fread(&id, sizeof id, 1, file_) != 1) return false;
        r = clientdb::GoodsRecord{};
        r.ID = long(id);
        for (auto field : kFields) {
            std::uint32_t n = 0;
            if (std::fread(&n, sizeof n, 1, file_) != 1) return false;
            std::string& text = r.*field;
            text.resize(n);
            if (n != 0 && std::fread(text.data(), 1, n, file_) != n) return false;
        }
        return true;
    }

private:
    // Put and Next both walk this list, so its order is the layout of the file. A text member of
    // GoodsRecord that is not listed would come back from the spool with its default value.
    static constexpr std::string clientdb::GoodsRecord::*kFields[] = {
        &clientdb::GoodsRecord::CYMerchNo,   &clientdb::GoodsRecord::KindsNo,   &clientdb::GoodsRecord::KindsName,
        &clientdb::GoodsRecord::GoodsID,     &clientdb::GoodsRecord::GoodsName, &clientdb::GoodsRecord::MarketPrice,
        &clientdb::GoodsRecord::StoreStauts, &clientdb::GoodsRecord::StoreNum,  &clientdb::GoodsRecord::ShelfFlag,
        &clientdb::GoodsRecord::GoodsIntro,  &clientdb::GoodsRecord::PhotoPath, &clientdb::GoodsRecord::PhotoName1,
        &clientdb::GoodsRecord::PhotoIntro1};
    std::FILE* file_;
};

enum class Post { Ok, NetFail, BadAnswer };

// An answer read in place: one per kind of request, its buffers kept from batch to
// batch (a tree of every member of every row was most of the download's own work).
struct Exchange {
    Post result = Post::NetFail;
    std::string text;  // the answer proper
    JsonReply answer;  // reads `text`
    JsonReply::Value Answer() const { return answer.Root(); }
};

// The reply is expected to start with as many bytes as the request body, the answer proper
// following them: a body of 200 and a reply of 700 bytes give an answer of 500. No reply, or one
// of exactly the body's length, counts as a network failure; other unusable replies count as a bad
// answer.
void PostMessageText(const std::string& url, const Json::Value& message, int timeout, Exchange& ex) {
    // Emptied before sending, so that after a failure no rows of the previous batch can be read
    // from ex.
    ex.result = Post::NetFail;
    ex.text.clear();
    ex.answer.Parse({});
    const std::string body = WriteJsonCompact(message);
    std::string reply;
    char error[kHttpErrorTextSize] = {};
    HttpPostJson(url, body, reply, error, timeout);
    if (reply.empty()) return;  // nothing performed
    ex.result = Post::BadAnswer;
    if (reply.size() < body.size()) return;
    if (reply.size() == body.size()) {
        ex.result = Post::NetFail;  // the connection gave nothing
        return;
    }
    if (reply.size() - body.size() > kMaxAnswerBytes) return;
    ex.text.assign(reply, body.size(), std::string::npos);
    if (!ex.answer.Parse(ex.text) || !ex.Answer().IsObject()) return;
    ex.result = Post::Ok;
}

std::string AnswerText(const Exchange& ex, const char* name) { return ex.Answer().Member(name).Text(); }

// Looks at the first two characters only: "00" and "0012" pass, while an empty or one-character
// code fails.
bool RetOk(const Exchange& ex) { return AnswerText(ex, "RetCode").compare(0, 2, "00") == 0; }

}  // namespace

GoodsDownloadRules CounterGoodsRules() {
    GoodsDownloadRules r;
    r.missingValue.clear();
    r.byteWidths = true;
    r.timeLogLines = false;
    r.batchLogLines = true;
    return r;
}

void ReadConfigLines(const std::string& path, std::string (&values)[3]) {
    for (auto& v : values) v.clear();
    std::ifstream in(path, std::ios::binary);
    std::string line;
    for (int i = 0; i < 3 && std::getline(in, line); ++i) {
        if (line.size() > 1024) line.resize(1024);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The first separator: ASCII ':' or the full-width colon (GBK A3 BA).
        for (std::size_t k = 0; k < line.size(); ++k) {
            const unsigned char c = static_cast<unsigned char>(line[k]);
            if (c == ':') {
                values[i] = line.substr(k + 1);
                break;
            }
            // Whole characters are stepped over, because a trail byte A3 followed by a lead byte
            // BA would otherwise look like the full-width colon.
            if (c >= 0x81 && k + 1 < line.size()) {
                if (c == 0xA3 && static_cast<unsigned char>(line[k + 1]) == 0xBA) {
                    values[i] = line.substr(k + 2);
                    break;
                }
                ++k;  // the trail byte of another character
            }
        }
    }
}

DownloadResult GoodsDownload::Run(const std::atomic<int>& state, const Progress& progress) {
    DownloadResult result;
    const char* failedWord = full_ ? "0001所有商品下载失败,原因为:" : "0001部分商品下载失败,原因为:";
    try {
        clientdb::CClientDb db;
        db.Open(platform::JoinPath(settings_.programDir, "client.db").string());
        std::string config[3];
        ReadConfigLines(platform::JoinPath(settings_.programDir, "config/config.ini").string(), config);
        const std::string merchNo = config[0];
        const std::string clientId = config[2];

        const std::string dataTime = NowText();
        std::string serialNo;
        db.NextSerialNo(serialNo);
        // At most six characters; the same number goes into the 8880 and every 0001 message of
        // this run.
        serialNo = serialNo.substr(0, 6);

        std::string goodsIds, lastHtime;
        if (!full_) db.GetGoodsIds(goodsIds);
        db.GetHtime(lastHtime);
        // Empty for a full download and also for a stored date of "0"; otherwise the changes are
        // asked for from the last stored date on.
        const std::string startDate = full_ || lastHtime == "0" ? std::string() : lastHtime;

        Json::Value head(Json::objectValue);
        head["TransType"] = "8880";
        head["SerialNo"] = serialNo;
        head["DataTime"] = dataTime;
        head["HardVer"] = settings_.hardVer;
        head["SoftVer"] = settings_.softVer;
        Json::Value timeRequest(Json::objectValue);
        timeRequest["AppHead"] = head;

        const bool timeLines = !full_ && rules_.timeLogLines, batchLines = !full_ && rules_.batchLogLines;
        if (timeLines) WriteLog(kTagGoods, "发送8880交易获取时间");
        Exchange time;
        PostMessageText(settings_.url, timeRequest, settings_.timeoutSeconds, time);
        if (timeLines) WriteLog(kTagGoods, "8880交易结束");
        if (time.result != Post::Ok) {
            result.boxText = time.result == Post::NetFail ? kNetFail : kBadAnswer;
            return result;
        }
        // The first ten characters of the server's own time. They serve as EndDate of the requests
        // and are stored at the end, where the next changes download picks them up as StartDate,
        // so the local clock does not shift the range.
        const std::string newDate = time.Answer().Member("AppHead").Member("DataTime").Text().substr(0, 10);

        head["TransType"] = "0001";
        Json::Value goodsRequest(Json::objectValue);
        goodsRequest["AppHead"] = head;
        goodsRequest["TransData"]["CYInstNo"] = "00000000";
        goodsRequest["TransData"]["CYMerchNo"] = merchNo;
        goodsRequest["TransData"]["CYClientID"] = clientId;
        // A reference into goodsRequest: the batch loop's changes to goods are what the next post
        // sends.
        Json::Value& goods = goodsRequest["GoodsData"];
        goods["CYMerchID"] = "000000000000000";
        goods["StartDate"] = startDate;
        goods["EndDate"] = newDate;
        goods["KindsNo"] = "";
        goods["HasDownloadNum"] = "0";
        goods["MaxOneBatch"] = std::to_string(kGoodsBatch);
        goods["TotalNum"] = "0";
        goods["Type"] = "0";

        Exchange goodsAnswer;  // every batch's, in the same buffers
        // Another name for the shared object, as is later in the loop; the rows of the first
        // answer have to be spooled before the next post overwrites them.
        Exchange& first = goodsAnswer;
        PostMessageText(settings_.downUrl, goodsRequest, settings_.timeoutSeconds, first);
        result.requests = 1;
        if (first.result != Post::Ok) {
            const bool net = first.result == Post::NetFail;
            result.boxText = net ? kNetFail : kBadAnswer;
            WriteLog(kTagTrade, (std::string(failedWord) +
                                 (net ? "网络故障" : full_ ? "前置报文返回有误" : "前置返回报文有误"))
                                    .c_str());
            return result;
        }
        if (!full_ && DebugOutputEnabled()) {
            Json::Value tree;
            ParseJsonText(first.text, tree);
            DebugOutLine(WriteJsonCompact(tree));
        }
        if (!RetOk(first)) {
            // Refused: reported as a failure, the catalogue untouched.
            const std::string reason = CutCharacters(AnswerText(first, "RetMessage"), 1024);
            WriteLog(kTagTrade, (failedWord + reason).c_str());
            result.boxText = failedWord + reason;
            return result;
        }
        if (!full_) WriteLog(kTagGoods, "下载完20条");

        GoodsSpool spool;
        if (!spool.ok()) {
            WriteLog(kTagTrade, "商品表写入失败");
            result.boxText = kStoreFail;
            return result;
        }

        std::string totalText = CutCharacters(AnswerText(first, "TotalNum"), 32);
        long n = LeadingNumber(totalText);
        long count = 0;  // rows read so far: the running GoodsList number
        int lastPercent = -1;
        auto storeRows = [&](const Exchange& answer) -> bool {
            // Read on from the running number while the answer holds it: a
            // missing one ends the answer's goods, never an empty row.
            for (long j = 0; j <= kGoodsBatch; ++j, ++count) {
                const std::string name = "GoodsList" + std::to_string(count);
                const JsonReply::Value g = answer.Answer().Member(name);
                // Leaving here does not raise count, so the next answer goes on at the missing
                // number: after GoodsList0 to GoodsList19 it looks for GoodsList20. Had the first
                // answer held GoodsList20 as well, count would be 21 and that number would not be
                // read twice.
                if (!g.IsObject()) break;
                clientdb::GoodsRecord r;
                // count runs across batches, so only the first row of the whole download gets 0.
                r.ID = count == 0 ? 0 : 1;
                r.CYMerchNo = Member(g, "CYMerchNo", 15, rules_);
                r.KindsNo = Member(g, "KindsNo", 16, rules_);
                r.KindsName = Member(g, "KindsName", 32, rules_);
                r.GoodsID = Member(g, "GoodsID", 32, rules_);
                r.GoodsName = Member(g, "GoodsName", 256, rules_);
                r.MarketPrice = Member(g, "Price", 14, rules_);
                r.StoreStauts = Member(g, "StoreStauts", 8, rules_);
                r.StoreNum = Member(g, "StoreNum", 16, rules_);
                r.ShelfFlag = Member(g, "ShelfFlag", 16, rules_);
                r.GoodsIntro = Member(g, "GoodsIntro", 2048, rules_);
                r.PhotoPath = Member(g, "PhotoPath", 128, rules_);
                r.PhotoName1 = Member(g, "PhotoName1", 64, rules_);
                r.PhotoIntro1 = Member(g, "PhotoIntro1 ", 64, rules_);
                if (!spool.Put(r)) {
                    result.boxText = kStoreFail;
                    return false;
                }
                ++result.stored;
                // An answer may hold more rows than its TotalNum says.
                const int percent = n == 0 || count >= n ? 100 : int(count * 100 / n);
                // count is still the zero-based number of this row: with n = 50 the last row has
                // 49 and reports 98, which is why 100 may have to be reported after the commit.
                if (percent != lastPercent && progress) progress(percent);
                lastPercent = percent;
                if (state.load() == kDownloadStopRequested) {
                    result.end = DownloadEnd::Stopped;
                    return false;
                }
            }
            return true;
        };

        if (!full_) WriteLog(kTagGoods, "获取商品信息");
        if (!storeRows(first)) return result;

        // Rounds the rest up to whole batches: n = 45 gives (45 - 20 + 19) / 20 = 2, sent with
        // HasDownloadNum 20 and 40, while n = 20 gives none. n is read again from each answer, so
        // the number of rounds follows the server's latest total.
        for (long k = 0; n > kGoodsBatch && k < (n - kGoodsBatch + kGoodsBatch - 1) / kGoodsBatch; ++k) {
            goods["CYMerchID"] = merchNo;
            goods["HasDownloadNum"] = std::to_string(kGoodsBatch * (k + 1));
            goods["TotalNum"] = totalText;
            if (batchLines) WriteLog(kTagGoods, "开始循环下载商品");
            Exchange& later = goodsAnswer;
            PostMessageText(settings_.downUrl, goodsRequest, settings_.timeoutSeconds, later);
            ++result.requests;
            if (later.result != Post::Ok) {
                const bool net = later.result == Post::NetFail;
                result.boxText = net ? kNetFail : kBadAnswer;
                WriteLog(kTagTrade,
                         (std::string("0001部分商品下载失败,原因为:") + (net ? "网络故障" : "前置返回报文有误")).c_str());
                return result;
            }
            if (!RetOk(later)) {
                // A batch the server refuses would leave a hole in the catalogue.
                const std::string reason = CutCharacters(AnswerText(later, "RetMessage"), 1024);
                result.boxText = std::string("0001部分商品下载失败,原因为:") + reason;
                WriteLog(kTagTrade, result.boxText.c_str());
                return result;
            }
            totalText = CutCharacters(AnswerText(later, "TotalNum"), 32);
            n = LeadingNumber(totalText);
            if (batchLines) WriteLog(kTagGoods, "循环下载商品中保存商品信息");
            if (!storeRows(later)) return result;
        }

        // Every answer in: the whole catalogue written in one transaction. The
        // catalogue is a copy of the front end's, fetched again when lost: its
        // commit need not wait for the disk (the serial number above did).
        db.SetCommitSync(clientdb::CClientDb::CommitSync::Relaxed);
        clientdb::StoreBatch batch(db);
        // ClearGoods runs only if the batch is open, so the table is not emptied outside the
        // transaction.
        if (!batch.ok() || (full_ && db.ClearGoods() != 0)) {
            WriteLog(kTagTrade, "商品表写入失败");
            result.boxText = kStoreFail;
            return result;
        }
        spool.Rewind();
        for (clientdb::GoodsRecord r; spool.Next(r);) {
            // A row whose id is found among the stored ones is deleted before the insert, so the
            // new row takes its place; a full download has emptied the table and skips this. The
            // pause adds at least 5 seconds for 500 such rows.
            if (!full_ && goodsIds.find(r.GoodsID) != std::string::npos) {
                db.DeleteGoods(r.GoodsID);
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            if (db.InsertGoods(r) != 0) {
                WriteLog(kTagTrade, "商品表写入失败");
                result.boxText = kStoreFail;
                return result;
            }
            if (state.load() == kDownloadStopRequested) {
                result.end = DownloadEnd::Stopped;
                return result;
            }
        }
        // The date belongs to the same transaction as the rows, so the next changes download does
        // not start from a date whose goods were not stored. If it cannot be set, Commit is not
        // tried.
        if (db.SetHtime(newDate) != 0 || batch.Commit() != 0) {
            WriteLog(kTagTrade, "商品表写入失败");
            result.boxText = kStoreFail;
            return result;
        }
        db.Close();
        result.total = n;
        result.end = DownloadEnd::Finished;
        if (progress && lastPercent != 100) progress(100);
        if (!full_) WriteLog(kTagGoods, "发送0001交易下载商品结束");
        return result;
    } catch (...) {
        // end is set again because the exception may come after it was changed, for instance from
        // the last progress call; stored and requests keep what was reached.
        result.end = DownloadEnd::Failed;
        result.boxText = kException;
        return result;
    }
}
