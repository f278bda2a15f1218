#include "bill_labels.h"

CUILabel* CBillLabels::Find(int id) {
    switch (id) {
        case kTitle:
            return &title;
        case kPayeeName:
            return &payeeName;
        case kPayeeAccount:
            return &payeeAccount;
        case kPayeeBank:
            return &payeeBank;
        case kMoney:
            return &money;
        case kFee:
            return &fee;
        case kTradeAmount:
            return &tradeAmount;
        case kSmsFee:
            return &smsFee;
        case kDate:
            return &date;
        case kPayerName:
            return &payerName;
        case kPayerAccount:
            return &payerAccount;
        case kPayerBank:
            return &payerBank;
        case kType:
            return &type;
        case kPurpose:
            return &purpose;
        case kNote:
            return &note;
        case kUser:
            return &user;
        case kBookDate:
            return &bookDate;
        case kOrderNo:
            return &orderNo;
        case kStatus:
            return &status;
        default:
            return nullptr;
    }
}
