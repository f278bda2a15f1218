#pragma once

// The "3001" sale request in its plain, IC and fully encrypted forms, and the
// checks of its reply.

#include <string>

#include "sale/host.h"

namespace txncore::sale {

inline constexpr int kSalePostSeconds = 65;

int SendSaleRequest(SaleHost& host, TxnOrderRecord& order, const TermIdentityEx& id, SaleContext& ctx);
int SendSaleRequest_IC(SaleHost& host, TxnOrderRecord& order, const TermIdentityEx& id, SaleContext& ctx);
int SendSaleRequest_Enc(SaleHost& host, TxnOrderRecord& order, const TermIdentityEx& id, SaleContext& ctx);

// The sale request's outcome as the caller must treat it: a request that was
// sent and never answered, or answered with what cannot be read, may have
// charged the card. Asks about the last sale request of the calling thread.
bool SaleOutcomeUnknown(int result);

// Fills the four order-state texts of a card sale.
void FillSaleOrderState(SaleContext& ctx, const char* kind = "消费");

}  // namespace txncore::sale
