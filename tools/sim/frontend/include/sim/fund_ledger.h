#pragma once

#include <json/value.h>

#include <map>
#include <mutex>
#include <string>

#include "sim/frontend_server.h"

namespace sim {

// The fund-collection replies of the front end, over a ledger of the orders it
// made: 7014 (the merchant's account), 7015 (the fee: 0.3% of the amount, at
// least 2.00, added to it as TradAmount), 7017 (an order with its print data:
// the sale text of the payment core, the amount in fen),
// 7013 (an order's detail: card, payer, codes, dates) and 7018 (recorded, answered plainly). The
// knobs change the next replies; the server's record keeps every request.
class FundLedger {
public:
    // The card and payer the ledger's orders were paid with.
    static constexpr const char* kCardNo = "6217003300112233445";
    static constexpr const char* kPayer = "归集付款人";

    struct Knobs {
        std::string phone = "13900000001";
        std::string feePayFlag = "1";
        std::string tradAmount;  // when set, every fee reply's TradAmount
        bool refuseAccount = false;
        bool refuseFee = false;
        bool refuseOrder = false;
        bool nullPrintData = false;
        bool longOrderNo = false;
        bool refuseDetail = false;
        bool noUserData = false;
        bool twoUserData = false;  // a second "userData" (another card) nested after the first
    };

    explicit FundLedger(FrontEndServer& server);
    Knobs& knobs() { return knobs_; }

    Json::Value reply7014(const Json::Value& m);
    Json::Value reply7015(const Json::Value& m);
    Json::Value reply7017(const Json::Value& m);
    Json::Value reply7013(const Json::Value& m);
    // The orders made so far, by number: their Amount.
    std::map<std::string, std::string> orders() const;

private:
    mutable std::mutex lock_;
    Knobs knobs_;
    std::map<std::string, std::string> orders_;
    int next_ = 1;
};

}  // namespace sim
