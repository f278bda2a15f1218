/*
 * Runs the sheet reader as a child process and turns its outcome into a return code and a sheet.
 * Run failures are ruled out before the exit code is read, and output is decoded only after exit
 * code 0.
 */
#include "platform/process_output.h"
#include "sheet_stream.h"

namespace sheet {

namespace {
constexpr std::size_t kMostOutput = std::size_t(256) << 20;
}

int ReadInChild(const std::filesystem::path& reader, const std::string& file, unsigned index,
                std::chrono::milliseconds time, std::optional<Sheet>& out) {
    out.reset();
    const platform::ProgramOutput run =
        platform::RunForOutput(reader, {file, std::to_string(index)}, time, kMostOutput);
    if (run.error != platform::ProcessError::Ok || run.overflow) return -1;
    if (run.exitCode == kNoSheet) return -2;
    if (run.exitCode != 0) return -1;
    out = Decode(run.out);
    return out ? 0 : -1;
}

}  // namespace sheet
