#pragma once

// What the QR tests share: the library's sale record pointed at a test front
// end, an order answer of the shape the library cuts, and the five fields of
// a call's output.

#include <array>
#include <string>

#include "bankgate/frame.h"

namespace qrtest {

using Fields = std::array<std::string, 5>;

// A fresh sale record whose front end and download address are `url`.
inline void PointSaleAt(const std::string& url) {
    HostContext& s = bankgate::CurrentSale();
    s = HostContext{};
    s.m_strUrl = url;
    s.m_strDownUrl = url;
    s.m_strElecRequestUrl = "FIRST";
}

// A 1001 answer naming `order`, its print data 17 pieces and then `tail`.
inline std::string OrderReply(const std::string& order, const std::string& tail) {
    std::string pieces;
    for (int i = 0; i < 17; ++i) pieces += "p|";
    return "{\"RetCode\":\"00\",\"CYOrderNo\":\"" + order + "\",\"PrintData\":\"" + pieces + tail + "\"}";
}

// The output's five "%04d"-prefixed fields, as far as it holds them; `used`
// gets how many characters they took.
inline Fields Split(const std::string& s, std::size_t* used = nullptr) {
    Fields f;
    std::size_t at = 0;
    for (auto& field : f) {
        if (at + 4 > s.size()) break;
        const std::size_t n = std::stoul(s.substr(at, 4));
        field = s.substr(at + 4, n);
        at += 4 + n;
    }
    if (used) *used = at;
    return f;
}

}  // namespace qrtest
