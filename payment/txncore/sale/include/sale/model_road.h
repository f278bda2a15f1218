#pragma once

// The sale on the provider's own terminal model: a chip-capable card read, the
// card's BIN choosing credit (IC or plain request) or debit (the dial-up sale).

#include <string>

#include "sale/host.h"
#include "sale/sale_flow.h"

namespace txncore::sale {

// "TMS_EquName" begins with the model's name.
bool IsOwnTerminalModel(SaleHost& host);

// 2 sale completed; -1 no terminal or a card of unknown type; -31 chip data;
// otherwise the codes of the card sale, or the dial-up sale's for a debit card.
int RunModelSale(SaleHost& host, const SaleArgs& args);

}  // namespace txncore::sale
