#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>

// The goods download without windows: 8880 for the server's date, then 0001 in
// batches of 20 into the goods table of client.db, in full or as the changes
// since the last download. The answers' goods are kept aside until the last
// batch is in; then the whole catalogue is one transaction of the store (its
// lock held only while it is written, never while the server is waited for):
// a full download empties the table only inside it and the download date is
// stored with it, so a download that fails or is stopped leaves the catalogue
// and the date as they were.

// The shared state of a download (the dialog's m_nState).
enum DownloadState : int { kDownloadRunning = 0, kDownloadFinished = 1, kDownloadStopRequested = 2, kDownloadEnded = 3 };

struct GoodsDownloadSettings {
    std::string url;      // front end (8880)
    std::string downUrl;  // download server (0001)
    std::string hardVer;
    std::string softVer;
    std::string programDir;  // client.db and config/config.ini live here
    int timeoutSeconds = 30;
};

enum class DownloadEnd { Finished, Failed, Stopped };

struct DownloadResult {
    DownloadEnd end = DownloadEnd::Failed;
    std::string boxText;  // what to tell the user when it failed; empty otherwise
    long stored = 0;      // goods rows read (written only when finished)
    long total = 0;       // TotalNum of the last answer
    int requests = 0;     // 0001 requests sent
};

// Largest answer proper taken from a reply; a longer one is refused as damaged.
inline constexpr std::size_t kMaxAnswerBytes = 82920;
inline constexpr int kGoodsBatch = 20;

// Where the programs that run the download differ.
struct GoodsDownloadRules {
    std::string missingValue = "(null)";  // stored for a member a record lacks (or holds null)
    bool byteWidths = false;              // widths count bytes (GBK characters kept whole), else characters
    bool timeLogLines = true;             // update download: the 8880 lines in the daily log
    bool batchLogLines = false;           // update download: a line at each later batch
};
// The main program's data dialog takes the defaults; the counter cashier these.
GoodsDownloadRules CounterGoodsRules();

// The values of lines 1 to 3 of a settings file of "label:value" lines: the text
// after the first ':' or full-width '：'; empty for a missing line or separator.
void ReadConfigLines(const std::string& path, std::string (&values)[3]);

class GoodsDownload {
public:
    using Progress = std::function<void(int percent)>;

    GoodsDownload(GoodsDownloadSettings settings, bool fullDownload, GoodsDownloadRules rules = {})
        : settings_(std::move(settings)), full_(fullDownload), rules_(std::move(rules)) {}

    // Runs on the caller's thread. Each answer's goods are read from the running
    // GoodsList number for as long as it holds them (a batch at most, plus the
    // first answer's extra one), whichever numbering the server follows. `state` is looked at after each stored row:
    // kDownloadStopRequested ends the download. `progress` hears each new percentage.
    DownloadResult Run(const std::atomic<int>& state, const Progress& progress);

private:
    GoodsDownloadSettings settings_;
    bool full_;
    GoodsDownloadRules rules_;
};
