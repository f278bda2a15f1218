#pragma once

#include <string>
#include <vector>

#include "remitdesk/single_payout.h"

class CServerRequest;

// Paying a batch of uploaded orders: the sums the pages show and request 7009
// for one order or many. No window code.
namespace remit {

// An order as the batch pages list it.
struct BatchOrder {
    std::string OrderNo, ReceiveName, ReceiveAcc, ReceiveBank, ReceiveBankId, Amount, Rate, SmsRate, xiaoji,
        Mphone, Useage, Note;
};

// Sums in fen of the four money columns; a cell that is no plain amount adds nothing.
struct BatchTotals {
    long long amount = 0, fee = 0, sms = 0, total = 0;
    void Add(const std::string& amount, const std::string& fee, const std::string& sms, const std::string& total);
};

struct BatchConfirmResult {
    bool ok = false;
    std::string error;
    std::string orderNo, batchNo, printData;
};

// 7009: the payer, the sums, implType "1", isMany "1" and the payee for one
// order ("OrderData"), else isMany "0" and "OrderData<i>" per order.
void BuildBatchConfirm(CServerRequest& request, const std::vector<BatchOrder>& orders, const PayoutPayer& payer,
                       const BatchTotals& totals);
BatchConfirmResult ConfirmBatch(const std::vector<BatchOrder>& orders, const PayoutPayer& payer,
                                const BatchTotals& totals);

}  // namespace remit
