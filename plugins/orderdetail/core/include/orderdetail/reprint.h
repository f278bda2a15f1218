#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "base/plugin_abi.h"
#include "clientdb/records.h"

namespace platform {
class Event;
}

namespace orderdetail {

// The order record a pass-through reprint sends: the head and its lines with
// every amount as 12-digit fen text. `lines` owns what `head.goods` points at.
struct ReprintRecord {
    OrderInfoBlock head{};
    std::vector<OrderGoodsRecord> lines;
};
ReprintRecord MakeReprintRecord(const std::string& orderNo, const clientdb::OrderWithGoods& order);

// What one reprint sends, gathered on the window's thread.
struct ReprintJob {
    bool z1 = false;         // pass-through terminal
    bool keepAlive = false;  // "QFTPAY" "true": the listener is stopped around the job
    // do_brisko_reprint
    std::string userId, serial, url, orderNo, merchId;
    // POSP_RePrint: the host's user, front end, merchant and terminal
    std::string hostUser, hostUrl, hostMerch, hostTerm;
    const ReprintRecord* record = nullptr;
};

struct ReprintOutcome {
    enum Kind { Printed, Failed, MissingExport, Broken } kind = Failed;
    std::string text;  // the core's error text, or the missing export's name
    // Broken: the job threw on the way (a communication failure to the user).
};

// Runs the reprint against the payment core's exports (`find` gives one by
// name or nullptr) on the calling thread: takes `terminal` when there is one
// and gives it back, and restarts the keep-alive on every path.
ReprintOutcome RunReprint(const std::function<void*(const char*)>& find, platform::Event* terminal,
                          const ReprintJob& job, std::chrono::milliseconds pause = std::chrono::milliseconds(500));

}  // namespace orderdetail
