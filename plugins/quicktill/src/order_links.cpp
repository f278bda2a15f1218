#include "quicktill/order_links.h"

#include "checkoutslip/page_utils.h"
#include "platform/ui/window.h"

OrderLinks CreateOrderLinks(platform::ui::Window* dialog, const std::string& orderNo, int numerator, int height) {
    using platform::ui::Rgb;
    const int y = dialog->GetClientRect().Height() * numerator / 41;
    // Not drawn one by one: each label drawn by itself repaints the dialog
    // beneath it (they are transparent); their areas are drawn together by
    // the next paint.
    return {
        CreateClickableStatic(14, false, Rgb(0, 0, 0), "点击订单号:", {2, y, 100, y + height}, dialog, 0xFFFF, false),
        CreateClickableStatic(14, true, Rgb(0, 0, 255), orderNo, {100, y, 235, y + height}, dialog, 35342, false),
        CreateClickableStatic(14, false, Rgb(0, 0, 0), "查看订单明细", {235, y, 335, y + height}, dialog, 0xFFFF,
                              false)};
}
