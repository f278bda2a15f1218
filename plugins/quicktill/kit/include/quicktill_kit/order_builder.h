#pragma once

#include <string>
#include <vector>

#include "base/local_time.h"
#include "base/plugin_abi.h"
#include "clientdb/records.h"

struct HostContext;

// One amount row of a cashier window: texts as the grid shows them.
struct OrderRow {
    std::string price;     // yuan, two decimals
    std::string quantity;  // whole number
    std::string subtotal;  // yuan, two decimals
};

struct OrderInput {
    std::vector<OrderRow> rows;
    std::string total;              // the total label
    std::string fee = "0.00";       // added when the cardholder pays it
    bool cardholderPaysFee = false;  // the fee-payer setting "0" and the bank-card road
    std::string goodsId, goodsName;  // the placeholder goods of every row
    std::string appendValue;         // "AddonDomain" of the terminal's order text
    std::string merchantNo, userId, terminalNo;
    LocalTime now;
};

// What a payment road hands on: the 1001 request, the terminal's order text,
// the block with its goods records (owned here: `block.goods` points into
// `goods` and stays valid while this object lives and is not copied), the
// scratch goods rows and the orders row without its number.
struct BuiltOrder {
    std::string orderJson, pospJson;
    OrderInfoBlock block{};
    std::vector<OrderGoodsRecord> goods;
    std::vector<clientdb::TempGoodsLine> scratch;
    clientdb::OfflineOrderHead head;  // term_seq left to the store's serial number
    std::string totalYuan;

    BuiltOrder() = default;
    BuiltOrder(const BuiltOrder&) = delete;
    BuiltOrder& operator=(const BuiltOrder&) = delete;
};

namespace Json {
class Value;
}

// The "TransData" of a cashier's 1001 order: merchant, operator, the order's
// date and time, type "N" from source "C", the delivery members empty.
void FillOrderTransData(Json::Value& data, const std::string& merchantNo, const std::string& userId,
                        const std::string& date, const std::string& time);

// The block, its goods records and the terminal's order text from the 1001
// "GoodsData" object ("Goods1".."Goods<kinds>", "TotalNum"): each text cut
// into its field, the order text written from what the fields hold.
void FillOrderBlock(const Json::Value& goodsData, int kinds, const std::string& totalFen,
                    const std::string& marketFen, const std::string& appendValue, const std::string& userId,
                    BuiltOrder& out);

// Builds every text and record from the rows; nothing is stored.
void BuildOrderTexts(const OrderInput& in, BuiltOrder& out);

// Replaces the scratch goods rows of client.db under `programDir` by the
// order's and takes the next serial number into the orders row. Empty text
// when stored, else what failed (the road is then refused).
std::string StoreOrderScratch(const std::string& programDir, BuiltOrder& order);
