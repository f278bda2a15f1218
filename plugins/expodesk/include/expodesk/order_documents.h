#pragma once

#include <string>
#include <vector>

#include "base/local_time.h"
#include "base/plugin_abi.h"
#include "clientdb/records.h"
#include "expodesk/booth_lists.h"

struct HostContext;

// What a payment of the selected booths hands to the payment form: the order
// message (1007), the pass-through order text, the order-info block and its
// goods records, the goods rows of "ordergoodst" and the order-row record.
struct OrderDocuments {
    std::string message;   // "JSON": compact, one line feed at the end
    std::string pospJson;  // "POSPJSON": compact, no line feed
    OrderInfoBlock block{};
    std::vector<OrderGoodsRecord> goods;  // the block's goods address points here
    std::vector<clientdb::TempGoodsLine> goodsRows;
    std::string orderRow;  // "SQL": the order-row record of the boundary
};

struct OrderInputs {
    std::vector<SelectedBooth> booths;
    std::vector<clientdb::BoothRow> boothList;  // for the ids of booths without one
    std::string total;   // the shown total, yuan with two decimals
    std::string fee;     // "0.00" without a fee
    std::string merchNo, termNo, userName, appendValue;
    std::string serialNo;  // the store's next order serial number
    LocalTime time;
};

// Booth numbers and names as the documents carry them: cut between GBK
// characters to 31 and 127 bytes.
inline constexpr std::size_t kBoothNumberBytes = 31, kBoothNameBytes = 127;

// Everything but the store's part (no database here).
OrderDocuments BuildOrderDocuments(const OrderInputs& in);

// With the store, as one unit: the temporary goods rows emptied, the next
// serial number taken into `in`, the documents built and their goods rows
// written. Empty on success, else the step that failed (nothing is kept then).
std::string BuildOrderWithStore(const std::string& storePath, OrderInputs& in, OrderDocuments& out);
