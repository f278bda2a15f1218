#include "sale/order_notify.h"

#include <chrono>
#include <list>
#include <thread>

#include "sale/card_packet.h"

namespace txncore::sale {

void NotifyBlock::finish() {
    {
        std::lock_guard<std::mutex> l(mu_);
        running.store(false, std::memory_order_release);
    }
    finished_.notify_all();
}

bool NotifyBlock::waitFinished(std::uint32_t ms) const {
    std::unique_lock<std::mutex> l(mu_);
    return finished_.wait_for(l, std::chrono::milliseconds(ms),
                              [&] { return !running.load(std::memory_order_acquire); });
}

void NotifyBlock::appendPrompt(const std::string& text) {
    std::lock_guard<std::mutex> l(mu_);
    prompt_ += text;
}

void NotifyBlock::setError(const std::string& text) {
    std::lock_guard<std::mutex> l(mu_);
    error_ = text;
    errorSet_ = true;
}

void NotifyBlock::copyTo(SaleContext& ctx) const {
    std::lock_guard<std::mutex> l(mu_);
    ctx.notifyResult = result.load();
    ctx.notifyRunning = running.load() ? 1 : 0;
    ctx.promptText += prompt_;
    if (errorSet_) ctx.ErrorText = error_;
}

namespace {

// Owner of the notification threads: finished ones are joined at the next
// start, the rest when the library is released or unloaded.
class NotifyThreads {
public:
    ~NotifyThreads() { joinAll(); }
    void add(std::thread t, std::shared_ptr<NotifyBlock> b) {
        std::lock_guard<std::mutex> l(mu_);
        reapLocked();
        threads_.push_back({std::move(t), std::move(b)});
    }
    void joinAll() {
        std::list<Entry> all;
        {
            std::lock_guard<std::mutex> l(mu_);
            all.swap(threads_);
        }
        for (auto& e : all)
            if (e.t.joinable()) e.t.join();
    }

private:
    struct Entry {
        std::thread t;
        std::shared_ptr<NotifyBlock> block;
    };
    void reapLocked() {
        for (auto it = threads_.begin(); it != threads_.end();) {
            if (!it->block->running.load()) {
                if (it->t.joinable()) it->t.join();
                it = threads_.erase(it);
            } else {
                ++it;
            }
        }
    }
    std::mutex mu_;
    std::list<Entry> threads_;
};

NotifyThreads& Threads() {
    static NotifyThreads owner;
    return owner;
}

void RunNotify(SaleHost* host, bool prepaid, std::string url, std::string request, std::string serial,
               std::string orderNo, std::string amount, std::shared_ptr<NotifyBlock> block) {
    NotifyBlock& b = *block;
    auto end = [&] { b.finish(); };
    if (prepaid) {
        host->log("商户储值卡订单通知线程", "信息");
    } else {
        host->log("订单号:" + orderNo, "信息");
        host->log("交易金额:" + amount, "信息");
    }
    host->progress("数据处理中,请稍候...");
    host->log("订单状态通知请求发送开始", "信息");
    std::string reply;
    const int posted = host->post(kNotifyPostSeconds, url, request, reply);
    host->log("订单状态通知请求发送结束", "信息");
    host->progress("数据处理中,请稍候...");
    if (posted != kPostOk) {
        host->log("前置通讯错误", "警告");
        b.setError(prepaid ? "前置通讯错误" : "T14 网络错误误");
        b.result.store(-1);
        return end();
    }
    const auto v = ParseJson(reply);
    if (!v) {
        host->log("前置返回数据格式错误", "警告");
        b.setError("订单状态通知，前置返回数据格式错误");
        return end();
    }
    if (const auto pm = Member(*v, "PromptMessage")) {
        b.result.store(1);
        b.appendPrompt(*pm);
    }
    if (const auto t = RetCodeRefusal(*v, "状态通知异常：")) {
        if (prepaid) host->log("状态通知异常", "警告");
        b.setError(*t);
        b.result.store(-1);
        return end();
    }
    if (MemberOrEmpty((*v)["AppHead"], "SerialNo") != serial) {
        if (!prepaid) host->log("前置返回流水号错误", "警告");
        b.setError("订单状态通知,前置返回流水号错误");
        b.result.store(-1);
        return end();
    }
    if (!prepaid) host->log("订单通知成功", "信息");
    end();
}

}  // namespace

Json::Value OrderStateRequest(SaleHost& host, const char* transType, const std::string& serial,
                              const TxnOrderRecord& order, const std::string& termNo,
                              const OrderStates& states) {
    Json::Value req(Json::objectValue);
    req["AppHead"] = AppHead(host, transType, serial);
    req["CYInstNo"] = order.institutionNo;
    req["CYMerchNo"] = WideToGbkText(order.merchantNo);
    req["CYOrderNo"] = WideToGbkText(order.orderNo);
    req["CYTermNo"] = termNo;
    req["Amount"] = AmountDigits(order.amount);
    req["TransStatus"] = states[0];
    req["PaymentType"] = states[1];
    req["TransKind"] = states[2];
    req["PayChannel"] = states[3];
    req["UserName"] = order.userName;
    return req;
}

namespace {

int StartNotify(bool prepaid, SaleHost& host, const TxnOrderRecord& order, const TermIdentityEx& id,
                const SaleContext& ctx, const std::shared_ptr<NotifyBlock>& block) {
    if (!block) return -1;
    if (block->running.exchange(true)) return -2;
    const std::string serial = host.nextSerialNo();
    const std::string amount = AmountDigits(order.amount);
    const Json::Value req =
        OrderStateRequest(host, prepaid ? "3004" : "1004", serial, order, TermNo(id), OrderStatesOf(ctx));
    try {
        std::thread t(RunNotify, &host, prepaid, order.frontEndUrl, WriteJson(req), serial,
                      WideToGbkText(order.orderNo), amount, block);
        Threads().add(std::move(t), block);
    } catch (...) {
        block->finish();
        if (prepaid) host.log("创建订单通知线程失败", "警告");
        return -1;
    }
    return 1;
}

}  // namespace

int StartOrderNotifyThread(SaleHost& host, const TxnOrderRecord& order, const TermIdentityEx& id,
                           const SaleContext& ctx, const std::shared_ptr<NotifyBlock>& block) {
    host.log("订单通知线程启动", "信息");
    return StartNotify(false, host, order, id, ctx, block);
}

int StartPrepaidOrderNotifyThread(SaleHost& host, const TxnOrderRecord& order, const TermIdentityEx& id,
                                  const SaleContext& ctx, const std::shared_ptr<NotifyBlock>& block) {
    host.log("商户储值卡订单通知开始", "信息");
    return StartNotify(true, host, order, id, ctx, block);
}

void WaitForOrderNotify(SaleHost& host, const NotifyBlock& block) {
    for (int polls = 0; polls <= 60; ++polls)
        if (block.waitFinished(host.pauseMs(500))) return;
}

void JoinOrderNotifyThreads() {
    Threads().joinAll();
}

namespace {

// What the two forms of the print-state upload send: the body fields as they
// go into the inner packet, and the request's own texts.
struct PrintStateUpload {
    const std::string& url;
    const std::string& institutionNo;
    const std::string& merchantNo;
    const std::string& orderNo;   // as the request carries it
    const std::string& order20;   // as the body carries it
    const std::string& amount12;  // the body's 12 digits
    const std::string& price;     // the request's OrderPrice
    const std::string& state4;
    bool logRetries;  // the pass-through form logs each failed posting
};

// Posts at most three times (3, 6, 9 s transfer limits): 1, or -2 with the
// error text set when every posting failed.
int PostPrintState(SaleHost& host, const TermIdentityEx& id, const PrintStateUpload& u,
                   std::string& errorText) {
    const platform::CalendarTime now = host.localNow();
    std::string body = u.merchantNo;
    body.append(id.terminalNo, 8);
    body += u.order20 + u.amount12 + NowDigits14(now) + u.state4 + "00000000";
    const std::string packet = "0146" + CardHeader(146, host.tickCount(), "0018", "04", id, now) + body;
    const std::string serial = host.nextSerialNo();
    const std::string json = WriteJson(CardRequest(
        host, "3001", serial, {u.institutionNo, packet, u.merchantNo, u.orderNo, u.price, TermNo(id)}));
    host.progress("打印状态上送中,请稍候...");
    host.log("打印上送请求发送开始", "信息");
    bool ok = false;
    for (int limit : {3, 6, 9}) {
        std::string reply;
        if (host.post(limit, u.url, json, reply) == kPostOk) {
            ok = true;
            break;
        }
        if (u.logRetries) host.log("接收失败,打印状态再次上送", "信息");
    }
    host.log("打印上送请求发送结束", "信息");
    if (ok) {
        host.log("打印确定结束", "信息");
        return 1;
    }
    host.log("T14 网络错误", "信息");
    errorText = "T14 网络错误";
    return -2;
}

}  // namespace

int UploadPrintState(SaleHost& host, const TxnOrderRecord& order, const TermIdentityEx& id,
                     SaleContext& ctx) {
    host.log("打印确定开始", "信息");
    const std::string merch = WideToGbkText(order.merchantNo);
    if (merch.size() != 15) return -1;
    const std::string orderNo = WideToGbkText(order.orderNo);
    const std::string order20 = OrderField20(orderNo);
    const std::string amount = AmountDigits(order.amount);
    const int state = ctx.printState < 0 ? 0 : ctx.printState;
    const std::string stateText = Digits(static_cast<std::uint64_t>(state), 4);
    host.log("订单号:" + order20, "信息");
    host.log("金额:" + amount, "信息");
    host.log("机具打印状态:" + stateText, "信息");
    return PostPrintState(
        host, id,
        {order.frontEndUrl, order.institutionNo, merch, orderNo, order20, amount, amount, stateText, false},
        ctx.ErrorText);
}

int UploadPospPrintState(SaleHost& host, PospTxnRecord& rec, const TermIdentityEx& id) {
    host.log("POSP打印确定开始", "信息");
    if (rec.merchantNo.size() != 15) return -1;
    const std::string orderNo = rec.orderNo ? rec.orderNo : "";
    if (orderNo.size() > 20) return -10;
    const std::string order20 = OrderField20(orderNo);
    const std::string amount = rec.amount.size() == 12 ? rec.amount : std::string(12, '0');
    const std::string state(rec.printState, 4);
    host.log("订单号:" + orderNo, "信息");
    host.log("金额:" + rec.amount, "信息");
    host.log("posp机具打印状态:" + state, "信息");
    return PostPrintState(host, id,
                          {rec.frontEndUrl, rec.institutionNo, rec.merchantNo, orderNo, order20, amount,
                           rec.amount, state, true},
                          rec.resultMessage);
}

}  // namespace txncore::sale
