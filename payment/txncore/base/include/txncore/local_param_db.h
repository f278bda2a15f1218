#pragma once

// A thin class over one SQLite file of the payment stores ("Se.sqlite",
// "brisko.sqlite", "cardbin.db3"): name/value parameters, the event log, the
// chip-card results and the card-type lookup. Values are stored as the callers
// give them (UTF-8); every name and value is a bound parameter.

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

struct sqlite3;

namespace txncore {

// Which program's form of the store: the tables Open creates and the log table.
//   PaymentCore:    Log, Log2, Ter_information, ICTransResult; the log is Log2.
//   TerminalLink, CashierControl: Log, Ter_information; the log is Log.
enum class StoreForm { PaymentCore, TerminalLink, CashierControl };

// The store files: the environment store and the terminal store in the payment
// core's store directory; the card-BIN table opened by its bare name.
inline constexpr const char* kEnvStoreFile = "Se.sqlite";
inline constexpr const char* kTerminalStoreFile = "brisko.sqlite";
inline constexpr const char* kCardBinFile = "cardbin.db3";

// A value read through the store is at most this long.
inline constexpr int kStoreValueMax = 1023;

class CLocalParamDb {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    explicit CLocalParamDb(StoreForm form = StoreForm::PaymentCore);
    ~CLocalParamDb();
    CLocalParamDb(const CLocalParamDb&) = delete;
    CLocalParamDb& operator=(const CLocalParamDb&) = delete;

    int Open(const std::string& pathUtf8);  // 0, -2 cannot open
    int Close();                            // 1 closed, 0 nothing open
    bool IsOpen() const { return db_ != nullptr; }

    // 0 copied (no terminator), -1 statement failed, -2 no row, -3 longer than cap.
    int GetTerParam(const char* name, char* out, int cap);
    int GetEnvParam(const char* name, char* out, int cap);
    // 0, -1 lookup failed, -2 update failed, -3 insert failed.
    int SetTerParam(const char* name, const char* value);
    int SetEnvParam(const char* name, const char* value);

    // Secrets in the texts are masked before they are stored. 0 or -3.
    int AddLog(const char* event, const char* information);
    // A log row stamped now that waits for the store's next write (AddLog, a
    // parameter set, PurgeLog, AddIcResult, FlushLog, Close) and is written in
    // that write's transaction, rows in the order they came: the exchanges log
    // without a transaction of their own.
    void QueueLog(const char* event, const char* information);
    int FlushLog();  // 0 or -3
    // Deletes log rows dated before today minus `days`. 0 or -4.
    int PurgeLog(int days);
    // The texts are GBK and stored as UTF-8. 0 or -3.
    int AddIcResult(const char* orderNo, const char* result, const char* information);
    // The longest prefix (10 down to 3 characters) found in t_card_bin.
    int FindCardType(const char* cardNo, char* out, int cap);

    // Writes "yyyy-mm-dd" and a terminator (11 bytes). Returns 1.
    int DateDaysAgo(int days, char* out) const;
    static std::string AnsiToUtf8(const std::string& gbk);

    // Tests set the clock; it defaults to the system clock.
    void SetClock(Clock clock) { clock_ = std::move(clock); }

private:
    // Stamped when queued, its date and time written out with the row: the
    // exchange that queues it does not format them.
    struct QueuedLog {
        std::chrono::system_clock::time_point at;
        std::string event, information;
    };
    int getParam(const char* table, const char* name, char* out, int cap);
    // Runs `write` after the queued log rows, all in one transaction.
    int withQueuedLog(const std::function<int()>& write);
    bool insertLog(const std::string& date, const std::string& time, const std::string& event,
                   const std::string& information);
    int setParam(const char* table, const char* name, const char* value);
    std::string dateText(std::chrono::system_clock::time_point t) const;
    std::string timeText(std::chrono::system_clock::time_point t) const;

    StoreForm form_;
    sqlite3* db_ = nullptr;
    Clock clock_;
    std::mutex queueLock_;
    std::vector<QueuedLog> queued_;
};

}  // namespace txncore
