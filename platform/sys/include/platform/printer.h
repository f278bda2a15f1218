#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/export.h"

namespace platform {

// Printers. The suite prints on the printer named by the environment variable
// SUITE_PRINTER: a printer of the print system (CUPS, through its lp and lpstat
// commands, never a shell), or, when the value starts with '/', a file that
// receives each job appended (a printer device such as /dev/usb/lp0 works the
// same way). Unset: the print system's default printer.

enum class [[nodiscard]] PrintError {
    Ok = 0,
    NoPrinter,    // none configured, or it cannot be opened
    StartFailed,  // the job cannot be started
    WriteFailed,
    EndFailed,    // the print system refused the job
};

PLATFORM_API const char* PrintErrorText(PrintError e);

// The printer SUITE_PRINTER names, else the print system's default; empty when none.
PLATFORM_API std::string DefaultPrinter();

// One raw job (the spooler's "RAW" data type: the bytes go to the printer as
// they are, escape sequences included).
class PLATFORM_API RawPrintJob {
public:
    static constexpr std::size_t kMaxJob = 16 * 1024 * 1024;

    RawPrintJob() = default;
    ~RawPrintJob() = default;
    RawPrintJob(const RawPrintJob&) = delete;
    RawPrintJob& operator=(const RawPrintJob&) = delete;

    // `printer` empty: DefaultPrinter().
    PrintError Open(const std::string& printer = {});
    PrintError Start(std::string_view documentName);
    PrintError Write(const void* data, std::size_t size);
    // Hands the job to the printer.
    PrintError End();

private:
    std::string printer_;
    std::string title_;
    std::string data_;
    bool open_ = false;
    bool started_ = false;
};

// Printer and job state with the original's bit values, so that callers can
// keep their tables of texts.
namespace printer_status {
inline constexpr std::uint32_t kPaused = 0x1, kError = 0x2, kPaperJam = 0x8, kPaperOut = 0x10,
                               kPaperProblem = 0x40, kOffline = 0x80, kBusy = 0x200, kPrinting = 0x400,
                               kOutputBinFull = 0x800, kNotAvailable = 0x1000, kWaiting = 0x2000,
                               kTonerLow = 0x20000, kNoToner = 0x40000, kOutOfMemory = 0x200000,
                               kDoorOpen = 0x400000;
}
namespace job_status {
inline constexpr std::uint32_t kPaused = 0x1, kError = 0x2, kDeleting = 0x4, kSpooling = 0x8, kPrinting = 0x10,
                               kOffline = 0x20, kPaperOut = 0x40, kPrinted = 0x80, kDeleted = 0x100,
                               kBlockedDevq = 0x200, kRestart = 0x800, kComplete = 0x1000;
}

struct PrintJobInfo {
    std::string id;
    std::uint32_t status = 0;
};

struct PrinterState {
    std::uint32_t status = 0;
    std::vector<PrintJobInfo> jobs;
};

// Nothing when the printer does not exist or cannot be asked.
PLATFORM_API std::optional<PrinterState> QueryPrinter(const std::string& printer);

}  // namespace platform
