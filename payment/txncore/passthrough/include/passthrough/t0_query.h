#pragma once

// The T+0 settlement query (3003): merchant, terminal and amount to the front
// end, its T+0 data back as text.

#include <cstddef>
#include <string>

#include "sale/host.h"

namespace txncore::posp {

// The callers' output buffer.
inline constexpr std::size_t kT0OutputSize = 1024;

// "12.34" -> "000000001234": the digits before the last point and two after
// it (one digit after the point counts as tenths); twelve zeros without a
// point; the last twelve digits of a longer amount.
std::string T0AmountFen(const std::string& yuan);

// The 104 bytes whose hexadecimal text travels in TransDataReq.
std::string T0RequestPacket(const std::string& merchantNo, const std::string& terminalNo,
                            const std::string& yuan, std::uint64_t tick, const platform::CalendarTime& now);

// 0 data returned; -2 no connection; -3 not JSON; -4 refused; -7 bad hex;
// -10 length prefix; -11 packet type; -12 result code. The text for the
// caller (data, result text, RetMessage or error text) goes to `out`.
int RunT0Query(sale::SaleHost& host, const char* merchantNo, const char* terminalNo, const char* yuan,
               const char* url, std::string& out);

// Copies the text into the caller's zeroed 1024 bytes without a terminator,
// cut so that a zero stays at the end and no GBK character is split.
void CopyT0Output(const std::string& text, char* buffer);

}  // namespace txncore::posp
