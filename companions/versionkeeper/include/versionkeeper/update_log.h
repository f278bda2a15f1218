#pragma once

#include <cstdio>
#include <mutex>
#include <string>

// The update program's own log: "<time> : <message>" lines in log/Update.log;
// after 5000 lines of a run the lines go on in a file named by the time.
class CUpdateLog {
public:
    static constexpr std::size_t kMessageSize = 3072;
    static constexpr int kLinesPerFile = 5000;

    CUpdateLog() = default;
    ~CUpdateLog();
    CUpdateLog(const CUpdateLog&) = delete;
    CUpdateLog& operator=(const CUpdateLog&) = delete;

    // Remembers the folder and creates it; with `inFolder` the file is
    // <folder>/Update.log, otherwise `folder` itself is the file.
    void Open(const std::string& folder, bool inFolder);
    void Write(const char* format, ...) __attribute__((format(printf, 2, 3)));

    std::string FileName() const;

private:
    mutable std::mutex lock_;
    std::string folder_;
    std::string fileName_;
    int lineCount_ = 0;
    std::FILE* file_ = nullptr;
};

// The one log of the process.
CUpdateLog& UpdateLog();
