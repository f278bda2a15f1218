#pragma once

#include <atomic>
#include <functional>
#include <string>

// The booth download's work, as its dialog's worker runs it: the server date
// (8880), then the merchant's booths in batches of ten (0001). The booths are
// staged and the table and the download date change only when every batch has
// arrived, in one transaction; a failure or a stop leaves both as they were.
struct BoothSource {
    std::string url, instNo, merchNo, clientId;
};

// The dialog's run state: running, stop asked, worker ended.
enum BoothRunState : int { kRunning = 0, kStopAsked = 1, kWorkerEnded = 2 };

struct BoothDownloadEvents {
    std::function<void(int percent)> progress;
    std::function<void(const std::string& text)> message;  // a warning box, then the end
};

enum class BoothDownloadOutcome { Complete, Stopped, Failed };

BoothDownloadOutcome DownloadBooths(const BoothSource& source, const std::string& storePath,
                                    const std::atomic<int>& runState, const BoothDownloadEvents& events);

// Further batches after the first for a total of `total` booths (T - 10 over
// ten, rounded up; none below 10).
int FurtherBatches(long total);
