// The bar-text parsers over any bytes: order, goods and result texts.
#include <cstdint>
#include <string>

#include "outside/bar_text.h"

using namespace txncore::outside;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    OnewayOrderInfo info{};
    if (ParseOrderText(text.c_str(), info) == BarParse::Ok) {
        const int kinds = GoodsKinds(info);
        if (kinds >= 0 && kinds <= 64) {
            OrderGoodsEntry goods[64]{};
            (void)ParseGoodsText(text.c_str() + text.size() / 2, goods, kinds);
        }
    }
    PayBckInfo block{};
    if (ParsePayBckText(text.c_str(), block) == BarParse::Ok) (void)PayBckText(block);
    return 0;
}
