#include "remitdesk/batch_confirm.h"

#include "base/daily_log.h"
#include "base/helpers.h"
#include "base/server_request.h"
#include "remitdesk/utilities.h"

namespace remit {

void BatchTotals::Add(const std::string& a, const std::string& f, const std::string& s, const std::string& t) {
    amount += ToFen(a).value_or(0);
    fee += ToFen(f).value_or(0);
    sms += ToFen(s).value_or(0);
    total += ToFen(t).value_or(0);
}

void BuildBatchConfirm(CServerRequest& request, const std::vector<BatchOrder>& orders, const PayoutPayer& payer,
                       const BatchTotals& totals) {
    request.FillHeadFromConfig("7009", GetTimeHHMMSS(), 3);
    const bool one = orders.size() < 2;
    const std::pair<const char*, std::string> fields[] = {
        {"PayAcc", payer.account},     {"PayName", payer.name},     {"PayBankId", payer.bankId},
        {"PayBank", payer.bank},       {"Amount", FenText(totals.total)}, {"Rate", FenText(totals.fee)},
        {"SmsRate", FenText(totals.sms)}, {"implType", "1"},         {"isMany", orders.size() == 1 ? "1" : "0"},
        {"Num", std::to_string(orders.size())}};
    for (const auto& [name, value] : fields) request.AddRequestField(3, name, value);
    if (one && !orders.empty()) {
        const BatchOrder& o = orders.front();
        request.AddRequestField(3, "ReceiveAcc", o.ReceiveAcc);
        request.AddRequestField(3, "ReceiveName", o.ReceiveName);
        request.AddRequestField(3, "ReceiveBankId", o.ReceiveBankId);
        request.AddRequestField(3, "ReceveBank", o.ReceiveBank);  // the front end's spelling
        request.AddSecondaryField(3, "OrderNo", o.OrderNo);
        AddRequestItem(request, "OrderData");
        return;
    }
    for (std::size_t i = 0; i < orders.size(); ++i) {
        request.AddSecondaryField(3, "OrderNo", orders[i].OrderNo);
        AddRequestItem(request, "OrderData" + std::to_string(i));
    }
}

BatchConfirmResult ConfirmBatch(const std::vector<BatchOrder>& orders, const PayoutPayer& payer,
                                const BatchTotals& totals) {
    BatchConfirmResult out;
    if (orders.empty()) {
        out.error = "请选择未付款订单。";
        return out;
    }
    try {
        CServerRequest request;
        BuildBatchConfirm(request, orders, payer, totals);
        char message[kRequestMessageSize] = {};
        const int rc = request.SendWithItemsAndUnpack(message);
        request.Lock(false);
        if (rc != 0) {
            out.error = RequestErrorText(message, rc);
            WriteLog("批量付款", ("批量付款失败，返回信息：" + out.error).c_str());
            return out;
        }
        out.orderNo = request.JsonFieldString("OrderNo");
        out.batchNo = request.JsonFieldString("BatchNo");
        out.printData = request.JsonFieldString("PrintData");
        WriteLog("批量付款",
                 ("7009 批量付款成功，返回订单号：" + out.orderNo + "，批次号：" + out.batchNo).c_str());
        out.ok = true;
    } catch (...) {
        WriteLog("批量付款", "批量付款出现异常！");
        out.error = "批量付款出现异常！";
    }
    return out;
}

}  // namespace remit
