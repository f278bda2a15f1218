#include "orderledger/order_download.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <set>
#include <thread>

#include "base/daily_log.h"
#include "base/http_transport.h"
#include "base/json_text.h"
#include "base/request_head.h"
#include "clientdb/client_db.h"

namespace orders {

namespace {

constexpr const char* kTag = "订单下载交易";
constexpr const char* kNoConnection = "连接失败,请检查本地网络或者稍候再试";
constexpr const char* kUnpack = "解包错误";
constexpr const char* kPartly = "部分订单下载失败,原因为:";
// A goods count past this is a damaged reply, not a real order.
constexpr int kMaxGoodsLines = 10000;

// The posting function gives the request followed by the reply.
enum class Post { Ok, NoReply, NotJson };
Post PostJson(const std::string& url, const std::string& body, int timeout, Json::Value& out) {
    std::string reply;
    (void)HttpPostJson(url, body, reply, nullptr, timeout);
    if (reply.size() <= body.size()) return Post::NoReply;
    if (!ParseJsonText(reply.substr(body.size()), out) || !out.isObject()) return Post::NotJson;
    return Post::Ok;
}

std::set<std::string> SplitStored(const std::string& text) {
    std::set<std::string> numbers;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t bar = text.find('|', at);
        const std::size_t end = bar == std::string::npos ? text.size() : bar;
        if (end > at) numbers.insert(text.substr(at, end - at));
        at = end + 1;
    }
    return numbers;
}

std::string Part(const std::string& s, std::size_t from, std::size_t n) {
    return from < s.size() ? s.substr(from, n) : std::string();
}

}  // namespace

std::string StorePathOf(const std::string& dir) {
    return dir.empty() || dir.back() == '/' ? dir + "client.db" : dir + "/client.db";
}

std::string MemberText(const Json::Value& object, const char* name) {
    if (!object.isObject() || !object.isMember(name)) return "(null)";
    const Json::Value& v = object[name];
    if (v.isString()) return v.asString();
    if (v.isNull()) return "(null)";
    return JsonMemberText(object, name);
}

std::string OrderDateTime(const std::string& d, const std::string& t) {
    return Part(d, 0, 4) + "-" + Part(d, 5, 2) + "-" + Part(d, 8, 2) + " " + Part(t, 0, 2) + ":" + Part(t, 3, 2) + ":" +
           Part(t, 6, 2);
}

std::string FenToYuan(const std::string& fen) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", std::atof(fen.c_str()) / 100.0);
    return text;
}

std::string BuildOrderRequest(const Settings& s, const Request& r, const std::string& serverDate, int batch,
                              const std::string& orderId) {
    Json::Value root(Json::objectValue);
    root["AppHead"] = FillAppHead("1003");
    root["CYInstNo"] = "00000000";
    root["CYMerchNo"] = s.merchNo;
    root["CYTermNo"] = s.termNo;
    root["HaveDownload"] = batch < 0 ? "0" : std::to_string(kBatch * batch + kBatch);
    root["MaxOneBatch"] = "10";
    root["ThisBatchNum"] = "10";
    root["OrderId"] = orderId;
    root["UserName"] = s.userName;
    if (batch >= 0) root["KindsNo"] = "";
    if (r.mode == 0) {
        root["Sign"] = "";
        root["StartDate"] = serverDate;
        root["EndDate"] = serverDate;
    } else if (r.range == "所有订单") {
        root["Sign"] = "";
        root["StartDate"] = "";
        root["EndDate"] = serverDate;
    } else {
        // An unknown state text sends no Sign at all, as the server expects.
        if (r.state == "所有状态") root["Sign"] = "";
        else if (r.state == "未付款") root["Sign"] = "1";
        else if (r.state == "已付款") root["Sign"] = "4";
        root["StartDate"] = r.startDate;
        root["EndDate"] = r.endDate;
    }
    return WriteJsonCompact(root);
}

FullOrder MapOrder(const Json::Value& o, const std::string& termNo) {
    const Json::Value& t = o["TransData"];
    const Json::Value& g = o["GoodsData"];
    FullOrder f;
    f.OrderNo = MemberText(t, "CYOrderNo");
    f.mid = MemberText(t, "CYMerchNo");
    f.termid = termNo;
    f.cardno = MemberText(t, "CardNo");
    f.GoodsKinds = MemberText(g, "GoodsKinds");
    f.TotalNum = MemberText(g, "TotalNum");
    f.MarketPrice = FenToYuan(MemberText(g, "MarketPrice"));
    f.amount = FenToYuan(MemberText(g, "TotalPrice"));
    f.order_date = OrderDateTime(MemberText(t, "OrderDate"), MemberText(t, "OrderTime"));
    f.trans_date = MemberText(t, "TransTime");
    f.PayState = MemberText(o, "Sign");
    f.OrderSrc = MemberText(t, "OrderSrc");
    f.PayWay = MemberText(o, "PayWay");
    f.CheckState = MemberText(o, "CheckState");
    f.Remarks = MemberText(t, "IndentRemark");
    f.BuyerName = MemberText(t, "BuyerName");
    f.DetailAddr2 = MemberText(t, "DetailAddr2");
    f.BuyContactWay = MemberText(t, "BuyContactWay");
    f.FixedPhone2 = MemberText(t, "FixedPhone2");
    f.Email = MemberText(t, "Email");
    f.Postcode2 = MemberText(t, "Postcode2");
    f.RecvMan = MemberText(t, "RecvMan");
    f.RecvManContactWay = MemberText(t, "RecvManContactWay");
    f.RecvManAddr = MemberText(t, "RecvManAddr");
    f.Telephone = MemberText(t, "Telephone");
    f.E_mail = MemberText(t, "E_mail");
    f.Postcode = MemberText(t, "Postcode");
    f.Carriage = MemberText(t, "Carriage");
    f.ServicePay = MemberText(t, "ServiceFee");
    f.DeliverWay = MemberText(t, "DeliverWay");
    f.InvoiceInfo = MemberText(t, "InvoiceInfo");
    f.DeliverRemark = MemberText(t, "DeliverRemark");
    f.CYInstNo = MemberText(t, "CYInstNo");
    f.OutOrderNo = MemberText(t, "OutOrderNo");
    f.Currency = MemberText(t, "Currency");
    f.OrderType = MemberText(t, "OrderType");
    f.TransAdd = MemberText(t, "TransAdd") + "(此地址仅供参考)";
    f.OrderCal = t.isObject() && t.isMember("CYVoidOrder") ? MemberText(t, "CYVoidOrder") : std::string();
    f.PCAttachNote = MemberText(o, "PCAttachNote");
    return f;
}

OrderGoodsInsert MapGoodsLine(const Json::Value& o, int i) {
    const Json::Value& line = o["GoodsData"]["Goods" + std::to_string(i)];
    OrderGoodsInsert g;
    g.OrderNo = MemberText(o["TransData"], "CYOrderNo");
    g.ID = i;
    g.CYMerchNo = MemberText(o["TransData"], "CYMerchNo");
    g.GoodsID = MemberText(line, "OutGoodsID");
    g.GoodsName = MemberText(line, "GoodsName");
    g.MarketPrice = FenToYuan(MemberText(line, "Price"));
    g.MemberPrice = FenToYuan(MemberText(line, "MemberPrice"));
    g.PrePrice = FenToYuan(MemberText(line, "DisCountPrice"));
    g.num = MemberText(line, "Num");
    g.Subtotal = FenToYuan(MemberText(line, "GoodsPrice"));
    g.Remark = MemberText(line, "Remark");
    return g;
}

namespace {

// What the download carries from reply to reply.
struct Tally {
    std::set<std::string>& stored;
    int& done;
    long total;
    Result& result;
    const std::atomic<bool>& stop;
    const Download::Progress& progress;
};

// Stores the orders OrderData1 .. OrderData<count> of one reply inside the
// caller's transaction; false when a stop was honoured.
bool StoreOrders(CClientDb& db, const Settings& s, const Json::Value& reply, int count, Tally& t) {
    std::set<std::string>& stored = t.stored;
    int& done = t.done;
    const long total = t.total;
    Result& result = t.result;
    const std::atomic<bool>& stop = t.stop;
    const Download::Progress& progress = t.progress;
    bool stopped = false;
    for (int i = 1; i <= count; ++i) {
        const Json::Value& o = reply["OrderData" + std::to_string(i)];
        // Only present orders with a number: a book that shrank between
        // requests leaves the rest of the batch empty.
        if (!o.isObject() || !o["TransData"].isObject() || !o["TransData"]["CYOrderNo"].isString() ||
            o["TransData"]["CYOrderNo"].asString().empty())
            continue;
        FullOrder f = MapOrder(o, s.termNo);
        const bool known = stored.count(f.OrderNo) > 0;
        const bool voided = !f.PayState.empty() && f.PayState[0] == '5';
        if (known) {
            if (voided) {
                f.Flag = "4";
            } else {
                db.GetOrderFlag(f.OrderNo, f.Flag);
            }
            if (s.knownOrderPauseMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(s.knownOrderPauseMs));
        } else {
            f.Flag = voided ? "4" : "(null)";
        }
        if (db.SaveFullOrder(known, f) == 0) {
            ++result.stored;
            stored.insert(f.OrderNo);
        }
        ++done;
        if (progress && total > 0) progress(int(std::min<long>(100, long(done) * 100 / total)));
        // A refresh replaces the order's lines: no second copy of them.
        db.DeleteOrderGoods(f.OrderNo);
        const int lines = std::min(std::atoi(MemberText(o["GoodsData"], "GoodsKinds").c_str()), kMaxGoodsLines);
        for (int k = 1; k <= lines; ++k) db.InsertOrderGoods(MapGoodsLine(o, k));
        if (stop.load()) {
            stopped = true;
            break;
        }
    }
    return !stopped;
}

// One later reply as the fetcher got it; `why` is set when it failed.
struct Fetched {
    int count = 0;
    Json::Value reply;
    std::string why;
};

// Fetches the later batches ahead of the store, at most kAhead replies
// waiting. The store takes whatever has arrived into one transaction, so a
// slow disk costs fewer commits while no lock is ever held over the network.
class Fetcher {
public:
    static constexpr std::size_t kAhead = 8;
    Fetcher(const Settings& s, const Request& r, const std::string& serverDate, long rest,
            const std::atomic<bool>& stop)
        : thread_([this, s, r, serverDate, rest, &stop] { Run(s, r, serverDate, rest, stop); }) {}
    ~Fetcher() {
        {
            std::lock_guard<std::mutex> hold(lock_);
            quit_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    // Every reply that has arrived, waiting for one; empty once all came.
    std::deque<Fetched> Take() {
        std::unique_lock<std::mutex> hold(lock_);
        changed_.wait(hold, [this] { return !ready_.empty() || finished_; });
        std::deque<Fetched> out;
        out.swap(ready_);
        changed_.notify_all();
        return out;
    }
    int requests() const { return requests_.load(); }

private:
    void Run(const Settings& s, const Request& r, const std::string& serverDate, long rest,
             const std::atomic<bool>& stop) {
        const long batches = rest / kBatch + (rest % kBatch ? 1 : 0);
        for (long b = 0; b < batches; ++b) {
            {
                std::unique_lock<std::mutex> hold(lock_);
                changed_.wait(hold, [this] { return ready_.size() < kAhead || quit_; });
                if (quit_) break;
            }
            if (stop.load()) break;
            Fetched f;
            f.count = b == rest / kBatch ? int(rest % kBatch) : kBatch;
            ++requests_;
            const Post p = PostJson(s.downUrl, BuildOrderRequest(s, r, serverDate, int(b), ""), s.timeoutSeconds,
                                    f.reply);
            if (p == Post::NoReply) f.why = "网络故障";
            if (p == Post::NotJson) f.why = "前置返回报文有误";
            if (p == Post::Ok && MemberText(f.reply, "RetCode").compare(0, 2, "00") != 0)
                f.why = MemberText(f.reply, "RetMessage");
            const bool failed = !f.why.empty();
            {
                std::lock_guard<std::mutex> hold(lock_);
                ready_.push_back(std::move(f));
            }
            changed_.notify_all();
            if (failed) break;
        }
        std::lock_guard<std::mutex> hold(lock_);
        finished_ = true;
        changed_.notify_all();
    }

    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<Fetched> ready_;
    bool quit_ = false, finished_ = false;
    std::atomic<int> requests_{0};
    std::thread thread_;  // last: started once the rest is ready
};

}  // namespace

Result Download::Run(const Request& request, const std::atomic<bool>& stop, const Progress& progress) {
    Result result;
    CClientDb db;
    (void)db.Open(StorePathOf(settings_.programDir));

    Json::Value head(Json::objectValue);
    head["AppHead"] = FillAppHead("8880");
    Json::Value time;
    switch (PostJson(settings_.url, WriteJsonCompact(head), settings_.timeoutSeconds, time)) {
        case Post::NoReply:
            result.boxText = kNoConnection;
            return result;
        case Post::NotJson:
            result.boxText = kUnpack;
            return result;
        case Post::Ok:
            break;
    }
    const std::string serverDate = MemberText(time["AppHead"], "DataTime").substr(0, 10);
    std::string storedText;
    db.GetOrderNosOfMerchant(settings_.merchNo, storedText);
    std::set<std::string> stored = SplitStored(storedText);

    Json::Value reply;
    ++result.requests;
    switch (PostJson(settings_.downUrl, BuildOrderRequest(settings_, request, serverDate, -1, request.orderNo),
                     settings_.timeoutSeconds, reply)) {
        case Post::NoReply:
            result.boxText = kNoConnection;
            WriteLog(kTag, "1003订单下载失败,原因为:网络故障");
            return result;
        case Post::NotJson:
            result.boxText = kUnpack;
            WriteLog(kTag, "1003部分订单下载失败,原因为:前置返回报文有误");
            return result;
        case Post::Ok:
            break;
    }
    if (MemberText(reply, "RetCode").compare(0, 2, "00") != 0) {
        // The server's reason, not a completion the user would trust.
        const std::string why = MemberText(reply, "RetMessage");
        WriteLog(kTag, ("1003订单下载失败,原因为:" + why).c_str());
        result.boxText = why;
        return result;
    }
    const long total = std::max(0L, std::atol(MemberText(reply, "OrderTotalNum").c_str()));
    result.total = total;
    int done = 0;
    Tally tally{stored, done, total, result, stop, progress};
    bool stopped = false;
    {
        StoreBatch batch(db);
        stopped = !StoreOrders(db, settings_, reply, int(std::min<long>(total, kBatch)), tally);
        if (batch.ok()) (void)batch.Commit();
    }
    if (!stopped && total > kBatch) {
        Fetcher fetcher(settings_, request, serverDate, total - kBatch, stop);
        std::string why;
        for (std::deque<Fetched> arrived; why.empty() && !stopped && !(arrived = fetcher.Take()).empty();) {
            // Each reply whole in this transaction: a failed one ends the
            // download after the ones before it.
            StoreBatch batch(db);
            for (const Fetched& f : arrived) {
                if (!f.why.empty()) {
                    why = f.why;
                    break;
                }
                if (!StoreOrders(db, settings_, f.reply, f.count, tally)) {
                    stopped = true;
                    break;
                }
            }
            if (batch.ok()) (void)batch.Commit();
        }
        result.requests += fetcher.requests();
        if (!why.empty() && !stopped) {
            WriteLog(kTag, ("1003部分订单下载失败,原因为:" + why).c_str());
            result.end = End::PartlyFailed;
            result.boxText = kPartly + why;
            return result;
        }
    }
    if (stopped) {
        result.end = End::Stopped;
        return result;
    }
    if (progress) progress(100);
    result.end = End::Finished;
    return result;
}

}  // namespace orders
