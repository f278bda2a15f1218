#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "base/host_context.h"
#include "base/plugin_abi.h"

namespace bankgate {

// One goods line of an order: 18 texts (see the field numbers in orders.cpp).
using GoodsLine = std::array<std::string, 18>;

// The goods record of the order-info block, as the payment library reads it.
using OrderGoodsEntry = OrderGoodsRecord;

// The order summary handed to the payment library's pass-through sale.
struct OutFastOrderInfo {
    char OrderNo[32];
    char OrderType[5];
    char OrderSrc[5];
    char GoodsKinds[10];
    char TotalPrice[14];
    char MarketPrice[14];
    char TotalNum[10];
    std::unique_ptr<OrderGoodsEntry[]> goods;  // one per goods line
};

// "12.50" -> "000000001250"; a text without a point is right-aligned as it is.
std::string AmountToCents12(const std::string& yuan);

void BuildGoodsLine(GoodsLine& line, const std::string& goodsId, const std::string& goodsName, double yuan);
// 0 built, -1 no goods line, -2 no room for the goods entries.
int BuildOrderRequest(const std::vector<GoodsLine>& goods, const HostContext& sale, const std::string& orderType,
                      std::string& request, std::string& thirdData, OutFastOrderInfo& info);

// The additional field of a bank-card sale's order, from CurrentSale.
std::string BuildSaleAddonDomain();
// The shared signing text of the QR packets and the additional field (a setting).
std::string SigningText();

// 0001: the first goods item of the merchant. 0, -1 no transfer, -2 not JSON,
// -3 refused.
int DownLoadShangpin(std::string& goodsName, const HostContext& sale, std::string& goodsId);
// 1001 for a QR sale of `amountFen` (12 digits). 0, -1 no goods, -2 no reply,
// -3 not JSON, -4 refused.
int CreateQrOrder(const std::string& amountFen, std::string& orderNo, std::string& addon);
// 0, -1 no text, -3 not JSON.
int ReadOrderReply(const char* reply, std::string& orderNo, std::string& addon);

}  // namespace bankgate
