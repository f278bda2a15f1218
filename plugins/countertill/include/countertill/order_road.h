#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "base/local_time.h"
#include "base/plugin_abi.h"
#include "quicktill_kit/order_builder.h"

class CartGrid;
struct HostContext;
namespace clientdb {
class CClientDb;
}
namespace platform::ui {
class Window;
}

// What the order texts take besides the cart.
struct CounterOrderInput {
    std::string total;         // the total label
    std::string fee = "0.00";  // added to the total ("0.00" when the merchant pays it)
    std::string appendValue;   // "AddonDomain"
    std::string merchantNo, userId;
    LocalTime now;
};

// The 1001 request, the terminal's order text, the block with its goods
// records and the scratch goods rows of the cart's lines (rows from 1 while
// "序号" is filled). Fen texts come from the cells' values rounded to the fen.
void BuildCounterOrder(const CartGrid& cart, const CounterOrderInput& in, BuiltOrder& out);

// The scratch goods rows replaced by the order's, stamped with `orderNo` when
// it is not empty, copied to the order lines, and the next serial number
// taken: one transaction of the open store. Empty text when all of it was
// stored, else what failed (nothing of it is then kept).
std::string WriteCartToTempGoods(clientdb::CClientDb& store, const BuiltOrder& order, const std::string& orderNo,
                                std::string& serial);

// Every line's stock lowered by its quantity (rows with ID '1' and the line's
// goods number), in one transaction of client.db under `programDir`. Empty
// text when stored, else what failed (no stock changed).
std::string LowerCartStock(const std::string& programDir, const CartGrid& cart);

// True when any of the eight pay-way presence bytes is set.
bool HasPayWay(const HostContext& ctx);

// After a paid T+0 collection of `payable`: the available quota lowered
// (never below 0.00), when the way is 0 or 5, the notice length "000" and T+0 on.
void LowerT0Quota(HostContext& ctx, int payWay, double payable);

// The terminal's order text with "OrderNo" as its first member.
std::string WithOrderNoFirst(const std::string& pospJson, const std::string& orderNo);

// The saved-order dialog's inputs and what it reports.
struct SavedOrderView {
    // Order number, order time, total, amount with the fee, fee, savings, the
    // rate with "%", three empty texts.
    std::array<std::string, 10> texts;
    OrderInfoBlock block{};
    std::string pospJson;
};
struct SavedOrderOutcome {
    bool ok = false;    // IDOK: the order was handled; the cart is cleared
    bool paid = false;
    int payWay = -1;
};
using SavedOrderDialog = std::function<SavedOrderOutcome(platform::ui::Window* parent, const SavedOrderView&)>;

// What the two roads keep in the window between their steps.
struct CounterRoad {
    std::unique_ptr<BuiltOrder> order;  // texts, block and goods records of the last BuildOrder
    std::string m_strInsertHead;        // the orders row handed to the form ("SQL")
    std::string m_strAmount;            // "MONEY"
    std::string m_strFee = "0.00";
    std::string m_strPayAmount;
    std::string m_strOrderNo, m_strOrderTime;
    bool m_bOrderSaved = false;
};
