#pragma once

// A wallet host with a ledger of its own, for the QR roads' fault tables: an
// order is charged at its first payment with the customer's code, a second
// payment of a charged order is refused, and the trade query answers from the
// ledger.

#include <map>
#include <mutex>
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
            if (fresh) charges_[order] = 1;
            if (alipay)
                f = {"x", "", "", "", "", fresh ? "00" : "05", fresh ? "成功" : "重复订单", "y"};
            else
                f = {fresh ? "00" : "05", fresh ? "" : "重复订单", "", "", "", "", fresh ? "00" : "05", "00",
                     "交易成功", "", "x"};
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
};

}  // namespace sim
