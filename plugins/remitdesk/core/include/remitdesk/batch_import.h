#pragma once

#include <array>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The rows of a batch payout sheet, read and checked before anything is sent.
// No window code; texts are GBK.
namespace remit {

// The sheet's eight columns, in template order.
inline constexpr std::array<const char*, 8> kImportKeys{
    "ReceiveName", "ReceiveAcc", "ReceiveBank", "ReceiveBankId", "Amount", "Mphone", "Useage", "Note"};

// One data row: the value of key i at i.
struct ImportedRow {
    std::array<std::string, 8> values;
    // The value under the key; empty for a key the row has not.
    std::string Get(std::string_view key) const;
};

inline constexpr const char* kImportNoFile = "请正确选择要导入的文件";
inline constexpr const char* kImportEmpty = "导入数据不能为空！";
inline constexpr const char* kImportBadAmount = "请确认付款金额是否正确！";
inline constexpr const char* kImportTooLarge = "付款金额不能大于或等于50万！";
inline constexpr const char* kImportTooSmall = "付款金额最低1元，请确认数据是否正确！";

// A cell of the open sheet (row and column from 1): its text, empty when it
// has none, nullopt when it cannot be read exactly.
using CellSource = std::function<std::optional<std::string>(int row, int col)>;

struct ImportRead {
    std::vector<ImportedRow> rows;  // the rows read before a refusal stay here
    std::string refusal;            // empty: the rows are the data
};

// Rows from 2 on, until the first without a name. "(NULL)" is empty; amounts
// are plain decimals of at least 1 and under 500000, kept "%.2f"; a mobile
// number loses what follows its first "." (a number cell's ".0"). A cell not
// readable exactly refuses the sheet naming its row and column; so does a
// sheet without data.
ImportRead ReadImportRows(const CellSource& cell);

// The row as the error list shows it: the eight values joined by ",".
std::string ImportLineText(const ImportedRow& row);

// The refusal for a file the library could not open, and for a plug-in
// without the library.
std::string UnreadableFileText(const std::string& path);
inline constexpr const char* kImportNoLibrary = "未能加载表格组件 ExcelAPI.so，不能导入文件。";

class SpreadsheetBridge;
// The sheet at `gbkPath` through the bridge: no file there, a file the library
// cannot open and a plug-in without the library are refusals; the workbook is
// released on every path.
ImportRead ReadImportFile(SpreadsheetBridge& bridge, const std::string& gbkPath);
// Whether a file (not a folder) is there.
bool ImportFileExists(const std::string& gbkPath);

// The pauses of an import: before reading (500 ms), after reading (2500 ms)
// and before each batch is sent (1000 ms); config.xml Info keys
// PayoutImportStartMs, PayoutImportReadMs and PayoutBatchPauseMs.
struct ImportPauses {
    std::chrono::milliseconds start{500}, read{2500}, batch{1000};
};
ImportPauses ReadImportPauses(const std::string& programDir);

}  // namespace remit
