#pragma once

#include <array>
#include <memory>
#include <string>

#include "commonui/create_static.h"

namespace platform::ui {
class Window;
}

// The three labels a pay dialog shows once paid, at 30/41 of its client
// height: "点击订单号:", the order number as a link (id 35342; a click asks
// the host to show the order) and "查看订单明细". Each asks for its area to
// be drawn; they are drawn together by the next paint.
using OrderLinks = std::array<std::unique_ptr<CCreateStatic>, 3>;
// The bank-card dialog puts them at 31/41, 20 pixels high.
OrderLinks CreateOrderLinks(platform::ui::Window* dialog, const std::string& orderNo, int numerator = 30,
                            int height = 30);
