#pragma once

#include <string>
#include <utility>
#include <vector>

namespace clientdb {
class CClientDb;
}
using clientdb::CClientDb;

namespace procure {

// (order number, handling state) of a batch request, in row order.
using BatchList = std::vector<std::pair<std::string, std::string>>;

// The compact C0010 texts: one order, or every checked order with state "0".
std::string BuildSingleStateRequest(const std::string& orderNo, const std::string& manageStatus);
std::string BuildBatchStateRequest(const BatchList& batch);

enum class StateOutcome { Success, NoConnection, ShortReply, NotJson, NoStatus, Refused, NoBatchCode };

// What a C0010 exchange gave: the outcome, the warning to show (empty: none)
// and, for a batch, the (no, manageStatus) entries of "batchCode".
struct StateReply {
    StateOutcome outcome = StateOutcome::NoConnection;
    std::string warning;
    BatchList batchCode;
    bool ok() const { return outcome == StateOutcome::Success; }
};

// Posts a C0010 text and reads the reply (any size); logs as the handling
// does. Runs on any thread; touches no window and no store.
StateReply PostStateChange(const std::string& url, const std::string& request, bool batch, int timeoutSeconds = 30);

// Writes the states of a batch reply into the batch list and bhxorderinfo:
// each entry updates the first pair with its order number; entries without
// a pair are passed over. Returns the orders updated.
int ApplyBatchStates(CClientDb& db, BatchList& batch, const BatchList& batchCode);

}  // namespace procure
