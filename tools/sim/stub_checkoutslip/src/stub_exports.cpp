// The stand-in payment form: records each call beside the library and answers
// GetPayResult from the script there (see sim/stub_checkoutslip.h).

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>

#include "base/plugin_abi.h"
#include "platform/export.h"
#include "stub_files.h"
#include "stub_script.h"

namespace {

std::optional<sim::stub::ScriptLine> Call(const char* name, const std::string& args) {
    return sim::stub::RecordCall(reinterpret_cast<const void*>(&Call), sim::stub::kSlipScriptFile,
                                 sim::stub::kSlipCallsFile, name, args);
}

template <std::size_t N>
std::string Field(const char (&f)[N]) {
    return std::string(f, strnlen(f, N));
}

std::string BlockText(const OrderInfoBlock& b) {
    return Field(b.orderNo) + "/" + Field(b.orderType) + "/" + Field(b.orderSrc) + "/" + Field(b.goodsKinds) +
           "/" + Field(b.totalPrice) + "/" + Field(b.marketPrice) + "/" + Field(b.totalNum);
}

std::string GoodsText(const OrderGoodsRecord& g) {
    return Field(g.OutGoodsID) + "/" + Field(g.GoodsName) + "/" + Field(g.Price) + "/" + Field(g.Num) + "/" +
           Field(g.GoodsPrice) + "/" + Field(g.DisCountPrice) + "/" + Field(g.MemberPrice) + "/" +
           Field(g.Remark);
}

std::mutex g_lock;
OrderInfoBlock g_block{};
bool g_haveBlock = false;
std::string g_sql;

}  // namespace

extern "C" {

PLATFORM_API void SetParam(const char* name, const char* value, const void* block) noexcept {
    const std::string n = name ? name : "(null)";
    std::string text = n + "=" + (value ? value : "");
    if (n == "ORDERINFO" && block) {
        std::lock_guard<std::mutex> hold(g_lock);
        std::memcpy(&g_block, block, sizeof g_block);
        g_haveBlock = true;
        text += BlockText(g_block);
    }
    if (n == "SQL") {
        std::lock_guard<std::mutex> hold(g_lock);
        g_sql = value ? value : "";
    }
    Call("SetParam", text);
}

PLATFORM_API void SetParamdll(const char* name, void* handle) noexcept {
    Call("SetParamdll", std::string(name ? name : "(null)") + "=" + (handle ? "set" : "null"));
}

PLATFORM_API void ShowPayForm(std::uint64_t, HostContext*, PayWayList*) noexcept {
    std::string text;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        if (g_haveBlock) {
            text = "block=" + BlockText(g_block);
            const int kinds = std::atoi(Field(g_block.goodsKinds).c_str());
            const auto* goods = reinterpret_cast<const OrderGoodsRecord*>(static_cast<std::uintptr_t>(g_block.goods));
            for (int i = 0; goods && i < kinds; ++i) text += "\ngoods=" + GoodsText(goods[i]);
        }
        text += "\nSQL=" + g_sql;
    }
    Call("ShowPayForm", text);
}

#ifndef STUB_WITHOUT_GET_PAY_RESULT
PLATFORM_API bool GetPayResult(int* payWay) noexcept {
    const auto s = Call("GetPayResult", "");
    const bool paid = s && s->result != 0;
    if (paid && payWay) *payWay = std::atoi(s->out.c_str());
    return paid;
}
#endif
}
