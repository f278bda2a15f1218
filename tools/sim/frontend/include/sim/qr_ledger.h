#pragma once

// A wallet host with a ledger of its own, for the QR roads' fault tables: an
// order is charged at its first payment with the customer's code, a second
// payment of a charged order is refused, and the trade query answers from the
// ledger. A shown code ("000100") opens the order's trade and answers the
// code's text; the order is charged when the customer scans it (`Scan`), once.
// A payment with the customer's code may wait for the customer's confirmation
// (`AwaitConfirmation`): answered "06" (paying), charged when confirmed (`Scan`).

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "sim/frontend_server.h"
#include "sim/qr_wallet.h"

namespace sim {

class QrLedger {
public:
    // The answer to a wallet request ("wx001", "AL001"), as a script.
    Script For() {
        Script s;
        s.builder = [this](const RecordedRequest& r, const Json::Value& m) { return Answer(r, m); };
        return s;
    }
    void Serve(FrontEndServer& fe) {
        for (const char* type : {"wx001", "AL001"}) fe.script(type, For());
    }
    // The fault on the next request of that type, over the host's answer.
    static void Fault(FrontEndServer& fe, const std::string& type, Script answer, const FaultScript& f) {
        answer.delay = f.script.delay;
        answer.status = f.script.status;
        answer.drop = f.script.drop;
        answer.times = 1;
        fe.script(type, answer, f.link);
    }
    // The next fresh payment with the customer's code waits for the customer.
    void AwaitConfirmation() {
        std::lock_guard<std::mutex> lock(mu_);
        await_ = true;
    }
    // The customer scans the code shown for the order (or confirms a payment
    // that waits): true when this charged it.
    bool Scan(const std::string& order) {
        std::lock_guard<std::mutex> lock(mu_);
        if (!shown_.count(order) || charges_[order] != 0) return false;
        charges_[order] = 1;
        return true;
    }
    // A code was made for the order.
    bool Shown(const std::string& order) const {
        std::lock_guard<std::mutex> lock(mu_);
        return shown_.count(order) > 0;
    }
    int Charges(const std::string& order) const {
        std::lock_guard<std::mutex> lock(mu_);
        auto it = charges_.find(order);
        return it == charges_.end() ? 0 : it->second;
    }

private:
    Json::Value Answer(const RecordedRequest& r, const Json::Value& m) {
        const QrRequest q = OpenQrRequest(m["TransDataReq"].asString());
        const bool alipay = q.payType == "2000";
        std::vector<std::string> f;
        if (q.ok && (q.kind == "000200" || q.kind == "000500")) {
            const std::string order = q.fields.at(q.kind == "000200" ? 1 : 2);
            std::lock_guard<std::mutex> lock(mu_);
            const bool fresh = charges_[order] == 0;
            if (fresh && await_) {
                await_ = false;
                shown_.insert(order);
                if (alipay) f = {"x", "", "", "", "", "06", "支付中", "y"};
                else f = {"00", "", "", "", "", "", "06", "06", "支付中", "", "x"};
                return QrWalletReply(QrWalletScript{f})(r, m);
            }
            if (fresh) charges_[order] = 1;
            if (alipay)
                f = {"x", "", "", "", "", fresh ? "00" : "05", fresh ? "成功" : "重复订单", "y"};
            else
                f = {fresh ? "00" : "05", fresh ? "" : "重复订单", "", "", "", "", fresh ? "00" : "05", "00",
                     "交易成功", "", "x"};
        } else if (q.ok && q.kind == "000100") {
            const std::string order = q.fields.at(alipay ? 2 : 1);
            std::lock_guard<std::mutex> lock(mu_);
            // A code asked again for an unpaid order is the same code; a paid order gets none.
            const bool fresh = charges_[order] == 0;
            shown_.insert(order);
            const std::string code = fresh ? (alipay ? "https://qr.alipay.com/" : "weixin://wxpay/") + order : "";
            if (alipay)
                f = {"", "", "", "", fresh ? "00" : "05", fresh ? "下单成功" : "重复订单", "", code};
            else
                f = {fresh ? "00" : "05", "", "", "", "", "", fresh ? "00" : "05", fresh ? "00" : "05",
                     fresh ? "下单成功" : "重复订单", "", code};
        } else if (q.ok && q.kind == "000300") {
            const bool paid = Charges(q.fields.at(2)) > 0;
            if (alipay)
                f = {"00", paid ? "TRADE_SUCCESS" : "WAIT_BUYER_PAY", "", "", "", "", "", ""};
            else
                f = {"00", "", "", "", "", "", "", paid ? "SUCCESS" : "NOTPAY", paid ? "支付成功" : "未支付",
                     "", "", "", "", "", "", ""};
        }
        return QrWalletReply(QrWalletScript{f})(r, m);
    }

    mutable std::mutex mu_;
    std::map<std::string, int> charges_;
    std::set<std::string> shown_;
    bool await_ = false;
};

}  // namespace sim
