#include "platform/printer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "run_command.h"

namespace platform {
namespace {

constexpr std::chrono::seconds kCommandTimeout{15};

bool IsFileTarget(const std::string& printer) { return !printer.empty() && printer[0] == '/'; }

bool Contains(const std::string& text, std::string_view word) { return text.find(word) != std::string::npos; }

PrintError AppendToFile(const std::string& path, const std::string& data) {
    int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0) return PrintError::NoPrinter;
    std::size_t done = 0;
    while (done < data.size()) {
        ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            close(fd);
            return PrintError::EndFailed;
        }
        done += std::size_t(n);
    }
    return close(fd) == 0 ? PrintError::Ok : PrintError::EndFailed;
}

}  // namespace

const char* PrintErrorText(PrintError e) {
    switch (e) {
        case PrintError::Ok: return "ok";
        case PrintError::NoPrinter: return "no printer";
        case PrintError::StartFailed: return "print job cannot be started";
        case PrintError::WriteFailed: return "print job cannot be written";
        case PrintError::EndFailed: return "print job refused";
    }
    return "unknown";
}

std::string DefaultPrinter() {
    if (const char* env = std::getenv("SUITE_PRINTER"); env && *env) return env;
    auto r = detail::RunCommand({"lpstat", "-d"}, {}, kCommandTimeout);
    // "system default destination: NAME", or "no system default destination".
    const std::string marker = "destination: ";
    auto at = r.out.find(marker);
    if (!r.started || r.exitCode != 0 || at == std::string::npos) return {};
    std::string name = r.out.substr(at + marker.size());
    name = name.substr(0, name.find_first_of("\r\n"));
    return name;
}

PrintError RawPrintJob::Open(const std::string& printer) {
    open_ = started_ = false;
    data_.clear();
    printer_ = printer.empty() ? DefaultPrinter() : printer;
    if (printer_.empty() || printer_.find('\0') != std::string::npos) return PrintError::NoPrinter;
    if (IsFileTarget(printer_)) {
        std::error_code ec;
        if (!std::filesystem::is_directory(std::filesystem::path(printer_).parent_path(), ec))
            return PrintError::NoPrinter;
    } else if (!QueryPrinter(printer_)) {
        return PrintError::NoPrinter;
    }
    open_ = true;
    return PrintError::Ok;
}

PrintError RawPrintJob::Start(std::string_view documentName) {
    if (!open_ || started_) return PrintError::StartFailed;
    title_ = std::string(documentName.substr(0, documentName.find('\0')));
    data_.clear();
    started_ = true;
    return PrintError::Ok;
}

PrintError RawPrintJob::Write(const void* data, std::size_t size) {
    if (!started_ || (!data && size) || size > kMaxJob - data_.size()) return PrintError::WriteFailed;
    data_.append(static_cast<const char*>(data), size);
    return PrintError::Ok;
}

PrintError RawPrintJob::End() {
    if (!started_) return PrintError::EndFailed;
    started_ = false;
    std::string data = std::move(data_);
    data_.clear();
    if (IsFileTarget(printer_)) return AppendToFile(printer_, data);
    std::vector<std::string> argv{"lp", "-s", "-d", printer_, "-o", "raw"};
    if (!title_.empty()) {
        argv.push_back("-t");
        argv.push_back(title_);
    }
    auto r = detail::RunCommand(argv, data, kCommandTimeout);
    return r.started && r.exitCode == 0 ? PrintError::Ok : PrintError::EndFailed;
}

std::optional<PrinterState> QueryPrinter(const std::string& printer) {
    if (printer.empty() || printer.find('\0') != std::string::npos) return std::nullopt;
    PrinterState state;
    if (IsFileTarget(printer)) {
        std::error_code ec;
        if (!std::filesystem::is_directory(std::filesystem::path(printer).parent_path(), ec)) return std::nullopt;
        return state;
    }
    // "printer NAME is idle.  enabled since ...", "printer NAME now printing NAME-12.  enabled ...",
    // "printer NAME disabled since ... -" followed by indented reason lines.
    auto p = detail::RunCommand({"lpstat", "-l", "-p", printer}, {}, kCommandTimeout);
    if (!p.started || p.exitCode != 0 || p.out.rfind("printer ", 0) != 0) return std::nullopt;
    std::string activeJob;
    const std::string printing = " now printing ";
    if (auto at = p.out.find(printing); at != std::string::npos) {
        state.status |= printer_status::kPrinting;
        activeJob = p.out.substr(at + printing.size());
        activeJob = activeJob.substr(0, activeJob.find_first_of(". \r\n"));
    }
    if (Contains(p.out, " disabled ")) state.status |= printer_status::kPaused;
    if (Contains(p.out, "offline") || Contains(p.out, "Unable to connect") || Contains(p.out, "not connected"))
        state.status |= printer_status::kOffline;
    if (Contains(p.out, "media-empty") || Contains(p.out, "out of paper")) state.status |= printer_status::kPaperOut;
    if (Contains(p.out, "media-jam")) state.status |= printer_status::kPaperJam;
    if (Contains(p.out, "toner-low")) state.status |= printer_status::kTonerLow;
    if (Contains(p.out, "toner-empty")) state.status |= printer_status::kNoToner;
    if (Contains(p.out, "door-open")) state.status |= printer_status::kDoorOpen;
    if (Contains(p.out, "output-area-full")) state.status |= printer_status::kOutputBinFull;

    // One line per queued job: "NAME-12   user   1024   date".
    auto o = detail::RunCommand({"lpstat", "-o", printer}, {}, kCommandTimeout);
    if (o.started && o.exitCode == 0) {
        std::istringstream lines(o.out);
        std::string line;
        while (std::getline(lines, line)) {
            if (line.empty() || line[0] == ' ' || line[0] == '\t') continue;
            PrintJobInfo job;
            job.id = line.substr(0, line.find_first_of(" \t"));
            if (job.id == activeJob) job.status |= job_status::kPrinting;
            if (state.status & printer_status::kOffline) job.status |= job_status::kOffline;
            if (state.status & printer_status::kPaperOut) job.status |= job_status::kPaperOut;
            state.jobs.push_back(std::move(job));
        }
    }
    return state;
}

}  // namespace platform
