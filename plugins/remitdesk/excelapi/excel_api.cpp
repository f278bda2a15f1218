// The spreadsheet library the payout plug-in loads by name: reads the first
// sheet of an .xls workbook (BIFF up to 8). Plain C exports; texts are GBK.
// Nothing here writes cells. The workbook is read by the sheet reader beside
// this library, in a child process with limits: a hostile file can end that
// process, never the cashier's.
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>

#include "platform/paths.h"
#include "platform/text.h"
#include "sheet_stream.h"

#define EXCEL_API extern "C" __attribute__((visibility("default")))

namespace {

constexpr const char* kReader = "excel_sheet_read";

std::mutex g_lock;
std::optional<sheet::Sheet> g_sheet;

// How long the reader may take; SUITE_SHEET_READ_MS shortens it for tests.
std::chrono::milliseconds ReadTime() {
    const char* v = std::getenv("SUITE_SHEET_READ_MS");
    long ms = v ? std::strtol(v, nullptr, 10) : 0;
    return std::chrono::milliseconds(ms > 0 ? ms : 20000);
}

}  // namespace

EXCEL_API int InitExcel(const char* file, int flag);

// Opens `file` (a GBK path) for the reads that follow, closing any workbook opened before.
// 0 when open; -1 when the file is no readable .xls (or its reader crashed,
// ran out of its limits or time); -2 when it has no sheet.
// `flag` is accepted for the callers' sake and means nothing here.
EXCEL_API int InitExcel(const char* file, int flag) {
    std::lock_guard<std::mutex> hold(g_lock);
    g_sheet.reset();
    if (!file) return -1;
    platform::NarrowText path = platform::GbkToUtf8(file);
    if (!path.ok() || path.lost != 0) return -1;
    const auto reader = platform::ModuleDir(reinterpret_cast<const void*>(&InitExcel)) / kReader;
    return sheet::ReadInChild(reader, path.text, 0, ReadTime(), g_sheet);
}

// The text of the cell at `row`, `col` (both from 1) of the first sheet: its
// length, written with a closing NUL only when it fits in `capacity` (ask
// again with more room otherwise). A cell outside the sheet is empty. -1 when
// no workbook is open, the place is not a cell, or the cell has no exact text.
EXCEL_API int GetCellstr(int row, int col, char* buffer, int capacity) {
    std::lock_guard<std::mutex> hold(g_lock);
    if (!g_sheet || row < 1 || col < 1) return -1;
    std::string text;
    auto found = g_sheet->cells.find(sheet::Sheet::Key(static_cast<std::uint32_t>(row - 1),
                                                       static_cast<std::uint32_t>(col - 1)));
    if (found != g_sheet->cells.end()) {
        if (!found->second) return -1;
        // A character GBK lacks leaves the cell without an exact text.
        platform::NarrowText gbk = platform::Utf8ToGbk(*found->second);
        if (!gbk.ok() || gbk.lost != 0) return -1;
        text = std::move(gbk.text);
    }
    int length = static_cast<int>(text.size());
    if (buffer && capacity > length) std::memcpy(buffer, text.c_str(), text.size() + 1);
    return length;
}

EXCEL_API void ReleaseExcel() {
    std::lock_guard<std::mutex> hold(g_lock);
    g_sheet.reset();
}
