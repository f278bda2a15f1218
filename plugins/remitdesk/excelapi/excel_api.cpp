// The spreadsheet library the payout plug-in loads by name: reads the first
// sheet of an .xls workbook (BIFF up to 8) through FreeXL. Plain C exports;
// texts are GBK. Nothing here writes cells.
#include <freexl.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/text.h"

#define EXCEL_API extern "C" __attribute__((visibility("default")))

namespace {

std::mutex g_lock;
const void* g_book = nullptr;
unsigned g_rows = 0;
unsigned short g_columns = 0;

void CloseLocked() {
    if (g_book) freexl_close(g_book);
    g_book = nullptr;
    g_rows = 0;
    g_columns = 0;
}

// False when the cell has no exact text: an unknown kind, a number too large
// for all its digits to be kept, a character GBK lacks.
bool CellText(const FreeXL_CellValue& cell, std::string& out) {
    char number[64];
    switch (cell.type) {
    case FREEXL_CELL_NULL:
        out.clear();
        return true;
    case FREEXL_CELL_INT:
        std::snprintf(number, sizeof number, "%d", cell.value.int_value);
        out = number;
        return true;
    case FREEXL_CELL_DOUBLE: {
        double v = cell.value.double_value;
        if (!std::isfinite(v) || std::fabs(v) >= 1e15) return false;
        std::snprintf(number, sizeof number, "%.15g", v);
        out = number;
        return true;
    }
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME: {
        if (!cell.value.text_value) {
            out.clear();
            return true;
        }
        platform::NarrowText gbk = platform::Utf8ToGbk(cell.value.text_value);
        if (!gbk.ok() || gbk.lost != 0) return false;
        out = std::move(gbk.text);
        return true;
    }
    default:
        return false;
    }
}

}  // namespace

// Opens `file` (a GBK path) for the reads that follow, closing any workbook opened before.
// 0 when open; -1 when the file is no readable .xls; -2 when it has no sheet.
// `flag` is accepted for the callers' sake and means nothing here.
EXCEL_API int InitExcel(const char* file, int flag) {
    std::lock_guard<std::mutex> hold(g_lock);
    CloseLocked();
    if (!file) return -1;
    platform::NarrowText path = platform::GbkToUtf8(file);
    if (!path.ok() || path.lost != 0) return -1;
    const void* book = nullptr;
    if (freexl_open(path.text.c_str(), &book) != FREEXL_OK) {
        if (book) freexl_close(book);
        return -1;
    }
    unsigned sheets = 0;
    if (freexl_get_info(book, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0 ||
        freexl_select_active_worksheet(book, 0) != FREEXL_OK ||
        freexl_worksheet_dimensions(book, &g_rows, &g_columns) != FREEXL_OK) {
        freexl_close(book);
        g_rows = 0;
        g_columns = 0;
        return -2;
    }
    g_book = book;
    return 0;
}

// The text of the cell at `row`, `col` (both from 1) of the first sheet: its
// length, written with a closing NUL only when it fits in `capacity` (ask
// again with more room otherwise). A cell outside the sheet is empty. -1 when
// no workbook is open, the place is not a cell, or the cell has no exact text.
EXCEL_API int GetCellstr(int row, int col, char* buffer, int capacity) {
    std::lock_guard<std::mutex> hold(g_lock);
    if (!g_book || row < 1 || col < 1) return -1;
    std::string text;
    if (static_cast<unsigned>(row) <= g_rows && static_cast<unsigned>(col) <= g_columns) {
        FreeXL_CellValue cell;
        if (freexl_get_cell_value(g_book, static_cast<unsigned>(row - 1), static_cast<unsigned short>(col - 1),
                                  &cell) != FREEXL_OK)
            return -1;
        if (!CellText(cell, text)) return -1;
    }
    int length = static_cast<int>(text.size());
    if (buffer && capacity > length) std::memcpy(buffer, text.c_str(), text.size() + 1);
    return length;
}

EXCEL_API void ReleaseExcel() {
    std::lock_guard<std::mutex> hold(g_lock);
    CloseLocked();
}
