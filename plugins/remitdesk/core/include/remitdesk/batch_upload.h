#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "remitdesk/batch_import.h"

// The upload of an imported sheet: 7007 per ten rows, the orders the front end
// made kept in plorders and handed to the page, the refused rows collected.
// Runs on the import worker; what the page shows goes through the events.
namespace remit {

inline constexpr int kRowsPerBatch = 10;

// One order the front end made (the reply's "OrderNoData<i>").
struct UploadedOrder {
    int number = 0;  // the running row number of the upload, from 1
    std::string OrderNo, ReceiveName, ReceiveAcc, ReceiveBank, ReceiveBankId, Mphone, Useage, Amount, Rate,
        SmsRate, TradeAmount, Note;
};

struct UploadSetup {
    std::string userName, merchNo;
    std::string dbPath;  // client.db
    std::chrono::milliseconds batchPause{1000};
};

struct UploadEvents {
    std::function<void(const std::string&)> text;
    std::function<void(int)> range, pos;
    // The listed orders of one accepted batch (those with an order number).
    std::function<void(std::vector<UploadedOrder>)> orders;
    // Waits; false when the upload is to end (the window goes).
    std::function<bool(std::chrono::milliseconds)> pause;
};

struct UploadResult {
    int batches = 0;
    int listed = 0;                        // orders handed to the page
    std::vector<std::string> failedLines;  // the rows of refused batches, in order
};

// "0.20" for a mobile number of 11 characters without "NULL", else "0.00".
std::string SmsRateFor(const std::string& mobile);

UploadResult UploadBatches(const std::vector<ImportedRow>& rows, const UploadSetup& setup,
                           const UploadEvents& events);

}  // namespace remit
