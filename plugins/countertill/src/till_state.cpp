/*
 * Keeps what the till's parts share: loose price and total texts, and one CounterState built on
 * first use. Values and handles are stored by exact name, and an unknown or null name changes
 * nothing. ResetCounter restores the state and the four texts, but leaves g_searchGoods and
 * g_noGoodsLine alone.
 */
#include "countertill/till_state.h"

#include <cstdlib>
#include <cstring>

std::string g_strOrderRate = "100";
std::string g_strGoodsSum = "0.00";
std::string g_strItemMarketPrice;
std::string g_strItemPrice;
clientdb::GoodsSearchPage g_searchGoods;
NoGoodsLine g_noGoodsLine;

void ResetSharedTexts() {
    g_strItemMarketPrice.clear();
    g_strItemPrice.clear();
    g_strOrderRate = "100";
    g_strGoodsSum = "0.00";
}

CounterState& Counter() {
    static CounterState state;
    return state;
}

void ResetCounter() {
    Counter() = CounterState{};
    ResetSharedTexts();
}

void StoreCounterParam(const char* name, const char* value) {
    if (!name) return;
    CounterState& s = Counter();
    const std::string key = name;
    // Only the exact text TRUE gives 1; "true", "1" and null give 0. The number fields likewise
    // read null or text without a leading number as 0.
    const auto flag = [&] { return std::uint8_t(value && std::strcmp(value, "TRUE") == 0 ? 1 : 0); };
    if (key == "APENDVALUE") s.appendValue = value ? value : "";
    else if (key == "CHECKPOS") s.checkPos = value ? std::atoi(value) : 0;
    else if (key == "LIMITIP") s.limitIp = value ? std::atoi(value) : 0;
    else if (key == "NETWORK") s.network = flag();
    else if (key == "POS") s.terminal = flag();
}

void StoreCounterHandle(const char* name, void* handle) {
    if (!name) return;
    CounterState& s = Counter();
    const std::string key = name;
    if (key == "DLL") s.txnCore = handle;
    else if (key == "EVENT") s.terminalEvent = handle;
    else if (key == "MAINHANDLE") s.mainWindow = reinterpret_cast<std::uintptr_t>(handle);
}

// 1 reads network; any other number reads terminal.
std::uint8_t ReadCounterConnect(int which) { return which == 1 ? Counter().network : Counter().terminal; }
