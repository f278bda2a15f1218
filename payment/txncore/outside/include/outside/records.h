#pragma once

// The records of the outside-cashier interface as callers lay them out: the
// order, its goods lines and the result block. Text fields are zero-padded
// GBK; a value that fills its field has no terminator.

#include <cstddef>
#include <cstdint>

#include "base/plugin_abi.h"

namespace txncore::outside {

// One goods line; the same layout as the goods of the cashiers' order blocks.
using OrderGoodsEntry = OrderGoodsRecord;

struct OnewayOrderInfo {
    char OrderCreator[32];
    char OutOrderNo[128];
    char OrderType[5];
    char OrderSrc[5];
    char goodkindes[10];
    char TotalPrice[14];
    char MarketPrice[14];
    char TotalNum[10];
    OrderGoodsEntry* GoodsList;  // goodkindes entries, owned by the caller
};
static_assert(offsetof(OnewayOrderInfo, OrderType) == 160 && offsetof(OnewayOrderInfo, goodkindes) == 170 &&
                  offsetof(OnewayOrderInfo, TotalPrice) == 180 && offsetof(OnewayOrderInfo, MarketPrice) == 194 &&
                  offsetof(OnewayOrderInfo, TotalNum) == 208 && offsetof(OnewayOrderInfo, GoodsList) == 224,
              "the order record crosses the library boundary");

struct PayBckInfo {
    char OrderNo[30];
    char Reserved1[10];
    char Reserved2[10];
    char Reserved3[32];
    char Reserved4[32];
    char Reserved5[32];
    char RespCode[5];
    char RefNo[16];
    char Reserved6[4];
    char CupMerchNo[30];
    char CupTermNo[10];
    char IssueBank[32];
    char AcquireBank[32];
    char Reserved7[10];
    char BatchNo[10];
    char VoucherNo[10];
    char Amount[14];
};
static_assert(sizeof(PayBckInfo) == 319 && offsetof(PayBckInfo, RespCode) == 146 &&
                  offsetof(PayBckInfo, CupMerchNo) == 171 && offsetof(PayBckInfo, IssueBank) == 211 &&
                  offsetof(PayBckInfo, BatchNo) == 285 && offsetof(PayBckInfo, Amount) == 305,
              "the result block crosses the library boundary");

}  // namespace txncore::outside
