#include "versionkeeper/update_log.h"

#include <cstdarg>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "platform/paths.h"

namespace {

std::string localTime(const char* format) {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char text[64] = {};
    std::strftime(text, sizeof text, format, &tm);
    return text;
}

}  // namespace

CUpdateLog::~CUpdateLog() {
    if (file_) std::fclose(file_);
}

void CUpdateLog::Open(const std::string& folder, bool inFolder) {
    std::lock_guard<std::mutex> hold(lock_);
    folder_ = folder;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);  // a failure shows at the first write
    fileName_ = inFolder ? platform::JoinPath(folder, "Update.log").string() : folder;
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
}

std::string CUpdateLog::FileName() const {
    std::lock_guard<std::mutex> hold(lock_);
    return fileName_;
}

void CUpdateLog::Write(const char* format, ...) {
    if (!format) return;
    std::lock_guard<std::mutex> hold(lock_);
    if (fileName_.empty()) return;
    char message[kMessageSize] = {};
    va_list args;
    va_start(args, format);
    if (std::vsnprintf(message, sizeof message, format, args) < 0) message[0] = '\0';
    va_end(args);

    if (++lineCount_ >= kLinesPerFile) {
        if (file_) {
            std::fclose(file_);
            file_ = nullptr;
        }
        lineCount_ = 0;
        fileName_ = platform::JoinPath(folder_, localTime("%Y%m%d%H%M%S") + ".log").string();
    }
    if (!file_) file_ = std::fopen(fileName_.c_str(), "ab");
    if (!file_) return;  // tried again at the next line
    std::fprintf(file_, "%s : %s\r\n", localTime("%m/%d/%Y %H:%M:%S").c_str(), message);
    std::fflush(file_);
}

CUpdateLog& UpdateLog() {
    static CUpdateLog log;
    return log;
}
