#pragma once

#include <cstdint>
#include <string>

#include "base/plugin_abi.h"
#include "clientdb/records.h"

struct HostContext;

// The counter cashier's process-wide parameters: set by the exports, read by
// the window. The host keeps the library loaded, so they last between openings.
struct CounterState {
    std::string appendValue;   // "APENDVALUE"
    int checkPos = 0;          // "CHECKPOS"
    int limitIp = 0;           // "LIMITIP"
    std::uint8_t network = 0;  // "NETWORK"; the network check
    std::uint8_t terminal = 0; // "POS"; the terminal check
    void* txnCore = nullptr;        // "DLL"
    void* terminalEvent = nullptr;  // "EVENT"
    std::uint64_t mainWindow = 0;   // "MAINHANDLE"
    HostContext* hostContext = nullptr;  // from ShowForm
    PayWayList payWays;                  // ShowForm's copy
};

// This module's application profile: the "HotKey" section lives under
// Software\Briskolerr\countertill.
inline constexpr const char* kProfileModule = "countertill";

CounterState& Counter();
void ResetCounter();

// Names compared exactly; flags are 1 only for "TRUE", integers the text's
// decimal value (0 when not numeric); other names change nothing.
void StoreCounterParam(const char* name, const char* value);
void StoreCounterHandle(const char* name, void* handle);
// The network flag for 1, the terminal flag for any other selector.
std::uint8_t ReadCounterConnect(int which);

// One line of the search results: ID, GoodsID, GoodsName, StoreNum, quantity,
// MarketPrice, MemberPrice, PrePrice, Discount, Subtotal, KindsName, BarCode,
// state, VipPrice, CostPrice, FreightFee, StoreWarn.
using SearchGoodsRecord = clientdb::GoodsSearchRow;
enum SearchField {
    kSgId, kSgGoodsId, kSgGoodsName, kSgStoreNum, kSgQuantity, kSgMarketPrice, kSgMemberPrice, kSgPrePrice,
    kSgDiscount, kSgSubtotal, kSgKindsName, kSgBarCode, kSgState, kSgVipPrice, kSgCostPrice, kSgFreightFee,
    kSgStoreWarn
};

// The amount-only line handed to the window.
struct NoGoodsLine {
    std::string goodsId, goodsName, amount;
};

// Texts the window shares with its dialogs; they outlive the window.
extern std::string g_strOrderRate;        // whole-order rate in per cent, "100" none
extern std::string g_strGoodsSum;         // sum of the line subtotals, "%.2lf"
extern std::string g_strItemMarketPrice;  // the line handed to the item discount
extern std::string g_strItemPrice;
extern clientdb::GoodsSearchPage g_searchGoods;
extern NoGoodsLine g_noGoodsLine;
// The return button's reset of the shared texts.
void ResetSharedTexts();
