#include "remitdesk/batch_upload.h"

#include <cstdio>

#include "base/daily_log.h"
#include "base/helpers.h"
#include "base/local_time.h"
#include "base/server_request.h"
#include "clientdb/client_db.h"
#include "remitdesk/utilities.h"

namespace remit {

namespace {

struct UploadClock {
    std::string day, time, serial;
};

UploadClock Now() {
    const LocalTime t = NowLocal();
    char day[32], time[32];
    std::snprintf(day, sizeof day, "%d-%.2d-%.2d", t.year, t.month, t.day);
    std::snprintf(time, sizeof time, "%.2d:%.2d:%.2d", t.hour, t.minute, t.second);
    return {day, time, GetTimeHHMMSS()};
}

void Log(const char* tag, const std::string& line) {
    WriteLog(tag, line.c_str());
}

// The orders of an accepted batch into plorders, in one transaction; orders
// without a number are not kept (nothing could pay them).
void StoreOrders(CClientDb& db, const std::vector<UploadedOrder>& orders) {
    if (!db.IsOpen()) return;
    clientdb::StoreBatch batch(db);
    for (const auto& o : orders) {
        clientdb::PayoutOrderRecord r;
        r.orderid = o.OrderNo;
        r.Receivename = o.ReceiveName;
        r.Receiveacc = o.ReceiveAcc;
        r.Receivebank = o.ReceiveBank;
        r.Amount = o.Amount;
        r.rate = o.Rate;
        r.xiaoji = o.TradeAmount;
        r.receivebankid = o.ReceiveBankId;
        r.Mphone = o.Mphone;
        r.useage = o.Useage;
        r.note = o.Note;
        r.smsrate = o.SmsRate;
        db.InsertPayoutOrder(r);
    }
    if (batch.ok()) batch.Commit();
}

UploadedOrder ReadOrder(const CServerRequest& request, int position) {
    const std::string object = "OrderNoData" + std::to_string(position);
    auto field = [&](const char* name) { return request.JsonMemberFieldString(object, name); };
    UploadedOrder o;
    o.OrderNo = field("OrderNo");
    o.ReceiveName = field("ReceiveName");
    o.ReceiveAcc = field("ReceiveAcc");
    o.ReceiveBank = field("ReceiveBank");
    o.ReceiveBankId = field("ReceiveBankId");
    o.Mphone = field("Mphone");
    o.Useage = field("Useage");
    o.Amount = field("Amount");
    o.Rate = field("Rate");
    o.SmsRate = field("SmsRate");
    o.TradeAmount = field("TradeAmount");
    o.Note = field("Note");
    return o;
}

}  // namespace

std::string SmsRateFor(const std::string& mobile) {
    return mobile.find("NULL") == std::string::npos && HasPhoneLength(mobile) ? "0.20" : "0.00";
}

UploadResult UploadBatches(const std::vector<ImportedRow>& rows, const UploadSetup& setup,
                           const UploadEvents& events) {
    UploadResult out;
    // Open once for the whole upload: opening the encrypted store costs more
    // than a batch's writes.
    CClientDb db;
    if (db.Open(setup.dbPath)) {
        // The list is the front end's answers, remade by every upload: a power
        // cut may lose its last batches, never damage the store.
        db.SetCommitSync(CClientDb::CommitSync::Relaxed);
        db.ClearPayoutOrders();
    }
    if (events.text) events.text("开始导入数据，请稍候......");
    if (events.pos) events.pos(0);
    const UploadClock clock = Now();
    const int count = int(rows.size());
    out.batches = (count + kRowsPerBatch - 1) / kRowsPerBatch;
    if (events.range) events.range(out.batches);
    if (events.pos) events.pos(0);
    auto pause = [&](std::chrono::milliseconds ms) { return !events.pause || events.pause(ms); };
    int running = 0;
    for (int b = 0; b < out.batches; ++b) {
        Log("批量导入", "第" + std::to_string(b + 1) + "批数据开始导入,每次导入 10 条,共" +
                            std::to_string(out.batches) + "批");
        std::vector<std::string> lines;
        bool settled = false;
        try {
            CServerRequest request;
            request.FillHeadFromConfig("7007", clock.serial, 3);
            const int first = b * kRowsPerBatch;
            const int inBatch = std::min(kRowsPerBatch, count - first);
            for (int p = 0; p < inBatch; ++p) {
                const ImportedRow& row = rows[std::size_t(first + p)];
                lines.push_back(ImportLineText(row));
                request.AddRequestField(2, "Num", std::to_string(p + 1));
                const std::pair<const char*, std::string> fields[] = {
                    {"UserName", setup.userName},
                    {"Payway", "2"},
                    {"Merch", setup.merchNo},
                    {"Transday", clock.day},
                    {"Transtime", clock.time},
                    {"Type", "K"},
                    {"Transchannel", "a"},
                    {"Amount", row.Get("Amount")},
                    {"Note", row.Get("Note")},
                    {"Status", "0"},
                    {"Mphone", row.Get("Mphone")},
                    {"SmsRate", SmsRateFor(row.Get("Mphone"))},
                    {"Useage", row.Get("Useage")},
                    {"ReceiveName", row.Get("ReceiveName")},
                    {"ReceiveAcc", row.Get("ReceiveAcc")},
                    {"ReceiveBankId", row.Get("ReceiveBankId")},
                    {"ReceiveBank", row.Get("ReceiveBank")}};
                for (const auto& [name, value] : fields) request.AddSecondaryField(3, name, value);
                AddRequestItem(request, "userData" + std::to_string(p));
            }
            if (inBatch < kRowsPerBatch) {
                // The last batch ends before its tenth row.
                if (events.pos) events.pos(out.batches);
                if (!pause(setup.batchPause)) break;
            }
            if (!pause(setup.batchPause)) break;
            char message[kRequestMessageSize] = {};
            const int rc = request.SendWithItemsAndUnpack(message);
            request.Lock(false);
            if (rc != 0) {
                settled = true;
                out.failedLines.insert(out.failedLines.end(), lines.begin(), lines.end());
                Log("对外付款批量导入",
                    "第 " + std::to_string(b + 1) + " 批数据导入失败：" + RequestErrorText(message, rc));
                continue;
            }
            std::vector<UploadedOrder> orders;
            for (int p = 0; p < inBatch; ++p) {
                UploadedOrder o = ReadOrder(request, p);
                o.number = ++running;
                if (!o.OrderNo.empty()) orders.push_back(std::move(o));
            }
            settled = true;
            StoreOrders(db, orders);
            out.listed += int(orders.size());
            if (events.orders) events.orders(std::move(orders));
            if (events.pos) events.pos(b);
        } catch (...) {
            Log("批量导入", "第" + std::to_string(b + 1) + "批数据导入导失败,共" + std::to_string(out.batches) + "批");
            // Rows whose answer is not known are shown as failed, not dropped.
            if (!settled) out.failedLines.insert(out.failedLines.end(), lines.begin(), lines.end());
        }
    }
    return out;
}

}  // namespace remit
