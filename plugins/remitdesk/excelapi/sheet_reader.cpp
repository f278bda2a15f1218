// excel_sheet_read <workbook> <sheet>: reads one sheet of an .xls workbook
// through FreeXL and writes its cells to standard output (sheet_stream.h),
// texts in UTF-8. It links nothing of the suite, so it runs from any folder
// that holds it beside ExcelAPI.so.
// ExcelAPI.so runs it as a child with limits: FreeXL is not safe on hostile
// files, and a crash here must not take the cashier with it.
#include <freexl.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/confined_child.h"
#include "sheet_stream.h"

namespace {

using sheet::kNoSheet;
using sheet::kUnreadable;

// nullopt when the cell has no exact text: an unknown kind, a number too
// large for all its digits to be kept.
std::optional<std::string> CellText(const FreeXL_CellValue& cell) {
    char number[64];
    switch (cell.type) {
        case FREEXL_CELL_NULL:
            return std::string();
        case FREEXL_CELL_INT:
            std::snprintf(number, sizeof number, "%d", cell.value.int_value);
            return std::string(number);
        case FREEXL_CELL_DOUBLE: {
            double v = cell.value.double_value;
            if (!std::isfinite(v) || std::fabs(v) >= 1e15) return std::nullopt;
            std::snprintf(number, sizeof number, "%.15g", v);
            return std::string(number);
        }
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
        case FREEXL_CELL_DATE:
        case FREEXL_CELL_DATETIME:
        case FREEXL_CELL_TIME: {
            // As FreeXL gives it (UTF-8): the library turns it into GBK.
            return std::string(cell.value.text_value ? cell.value.text_value : "");
        }
        default:
            return std::nullopt;
    }
}

int Read(const char* file, unsigned index) {
    const void* book = nullptr;
    if (freexl_open(file, &book) != FREEXL_OK) return kUnreadable;
    unsigned sheets = 0, rows = 0;
    unsigned short columns = 0;
    if (freexl_get_info(book, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets <= index ||
        freexl_select_active_worksheet(book, static_cast<unsigned short>(index)) != FREEXL_OK ||
        freexl_worksheet_dimensions(book, &rows, &columns) != FREEXL_OK)
        return kNoSheet;
    std::string out;
    sheet::PutHead(out, rows, columns);
    for (unsigned r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue cell;
            std::optional<std::string> text;
            if (freexl_get_cell_value(book, r, c, &cell) == FREEXL_OK) text = CellText(cell);
            if (!text || !text->empty()) sheet::PutCell(out, r, c, text);
        }
        if (out.size() >= (1u << 20)) {
            if (!platform::WriteAllToStandardOutput(out)) return kUnreadable;
            out.clear();
        }
    }
    sheet::PutEnd(out);
    return platform::WriteAllToStandardOutput(out) ? 0 : kUnreadable;
}

}  // namespace

int main(int argc, char** argv) {
    // Before any byte of the file is read: no core file, no files written, a
    // bounded amount of CPU time and memory.
    platform::ConfineThisProcess({});
    if (argc != 3) return kUnreadable;
    const int code = Read(argv[1], static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)));
    // Whatever FreeXL left behind goes with the process.
    platform::EndAtOnce(code);
}
