#pragma once

#include "commonui/ui_label.h"

// The template's ids of a payout bill's labels, the same on the confirm page
// and the voucher view.
struct BillLabelIds {
    static constexpr int kTitle = 8126, kPayeeName = 8051, kPayeeAccount = 8046, kPayeeBank = 8049,
                         kMoney = 8019, kFee = 8020, kTradeAmount = 8057, kSmsFee = 8139, kDate = 8058,
                         kPayerName = 8052, kPayerAccount = 8053, kPayerBank = 8054, kType = 8055,
                         kPurpose = 8056, kNote = 8059, kUser = 8060, kBookDate = 8061, kOrderNo = 8062,
                         kStatus = 8063;
};

// The bill's labels under those ids; each page lays them out and fills them its own way.
struct CBillLabels : BillLabelIds {
    // The label with that id; null for another id.
    CUILabel* Find(int id);

    CUILabel title, payeeName, payeeAccount, payeeBank;
    CUILabel money;  // 付款金额 on the confirm page, 收款金额 on the voucher
    CUILabel fee, tradeAmount, smsFee, date, payerName, payerAccount, payerBank, type, purpose, note, user,
        bookDate, orderNo, status;
};
