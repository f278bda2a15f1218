#pragma once

// Reprint of an earlier order's voucher from the front end's data ("1002").

#include "sale/host.h"

namespace txncore::sale {

enum class ReprintForm { Data, Other };

// 1 voucher data in the context; 2 a dial-up order (Data form); -1 a dial-up
// order (Other form); -2 post failed; -3 not JSON; -4 refused; -5 data missing
// or a value too long.
int RequestReprint(ReprintForm form, SaleHost& host, TxnOrderRecord& order, const TermIdentityEx& id,
                   SaleContext& ctx);

// 1 reprinted; -1 request failed (or a dial-up order, which this road cannot
// print); -2 no PIN pad.
int RunReprint(SaleHost& host, const char* userName, const char* callerText, const char* institutionNo,
               const char* frontEndUrl, const char* orderNo, const char* merchantNo, char* bankCode3,
               int* bankCodeLength);

// 0 reprinted; -1 request failed (also a dial-up order); -2 no PIN pad.
// `orderBlock` holds the order number at bytes 4 to 19.
int RunReprintOther(SaleHost& host, const char* institutionNo, const char* merchantNo, const char* orderBlock,
                    const char* outOrderNo, char* resultBlock);

}  // namespace txncore::sale
