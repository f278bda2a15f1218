#pragma once

#include "remitdesk/single_payout.h"

// A single payout form that passes every check: 100 yuan to a payee at a
// Zhuhai branch of the head bank 102, from one payer.
inline remit::PayoutForm FilledPayoutForm() {
    remit::PayoutForm f;
    f.payeeName = "张三";
    f.account = "6222020200112233445";
    f.bankKind = "102";
    f.bankKindText = "中国工商银行";
    f.provId = "44";
    f.cityId = "5820";
    f.branchKey = "102585000011";
    f.branchText = "工商银行珠海分行";
    f.amount = "100";
    f.purpose = "货款";
    f.note = "十二月";
    f.payer = {"李四", "6217000000000000001", "301100010001", "测试银行第1支行"};
    return f;
}
