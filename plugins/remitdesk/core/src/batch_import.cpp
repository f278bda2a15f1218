#include "remitdesk/batch_import.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "remitdesk/settings.h"
#include "remitdesk/single_payout.h"
#include "remitdesk/spreadsheet_bridge.h"
#include "platform/text.h"

namespace remit {

std::string ImportedRow::Get(std::string_view key) const {
    for (std::size_t i = 0; i < kImportKeys.size(); ++i)
        if (key == kImportKeys[i]) return values[i];
    return {};
}

namespace {

constexpr std::size_t kAmount = 4, kMobile = 5;

std::string Unreadable(int row, int col) {
    return "第" + std::to_string(row) + "行第" + std::to_string(col) +
           "列的内容不能准确读取（如超过15位的数字），请把该列设为文本格式后重新导入。";
}

}  // namespace

ImportRead ReadImportRows(const CellSource& cell) {
    ImportRead out;
    for (int r = 2;; ++r) {
        ImportedRow row;
        for (std::size_t c = 0; c < kImportKeys.size(); ++c) {
            const int col = int(c) + 1;
            std::optional<std::string> text = cell(r, col);
            if (!text) {
                out.refusal = Unreadable(r, col);
                return out;
            }
            if (*text == "(NULL)") text->clear();
            if (c == 0 && text->empty()) {
                if (out.rows.empty()) out.refusal = kImportEmpty;
                return out;
            }
            if (c == kAmount) {
                const std::optional<double> v = text->empty() ? std::nullopt : ParseSheetAmount(*text);
                if (!v) {
                    out.refusal = kImportBadAmount;
                    return out;
                }
                // Checked as it will be sent: in whole fen.
                const long long fen = std::llround(*v * 100.0);
                if (!std::isfinite(*v) || std::fabs(*v) >= 1e13 || fen >= kPayoutCeilingFen) {
                    out.refusal = kImportTooLarge;
                    return out;
                }
                if (fen < 100) {
                    out.refusal = kImportTooSmall;
                    return out;
                }
                *text = FenText(fen);
            }
            if (c == kMobile) {
                const std::size_t dot = text->find('.');
                if (dot != std::string::npos && dot >= 1) text->resize(dot);
            }
            row.values[c] = std::move(*text);
        }
        out.rows.push_back(std::move(row));
    }
}

std::string ImportLineText(const ImportedRow& row) {
    std::string line;
    for (std::size_t i = 0; i < row.values.size(); ++i) {
        if (i) line += ',';
        line += row.values[i];
    }
    return line;
}

std::string UnreadableFileText(const std::string& path) {
    return "不能读取文件 " + path + "，请选择用导入模板填写的 Excel 97-2003 工作簿(.xls)。";
}

bool ImportFileExists(const std::string& gbkPath) {
    const platform::NarrowText name = platform::GbkToUtf8(gbkPath);
    std::error_code ec;
    return !gbkPath.empty() && name.ok() && std::filesystem::is_regular_file(name.text, ec);
}

ImportRead ReadImportFile(SpreadsheetBridge& bridge, const std::string& gbkPath) {
    ImportRead out;
    if (!ImportFileExists(gbkPath)) {
        out.refusal = kImportNoFile;
        return out;
    }
    OpenWorkbook hold(bridge);
    if (bridge.Open(gbkPath, 0) < 0) {
        out.refusal = bridge.loaded() ? UnreadableFileText(gbkPath) : kImportNoLibrary;
        return out;
    }
    return ReadImportRows([&bridge](int row, int col) { return bridge.ReadCell(row, col); });
}

ImportPauses ReadImportPauses(const std::string& programDir) {
    ImportPauses p;
    p.start = InfoMillis(programDir, "PayoutImportStartMs", p.start);
    p.read = InfoMillis(programDir, "PayoutImportReadMs", p.read);
    p.batch = InfoMillis(programDir, "PayoutBatchPauseMs", p.batch);
    return p;
}

}  // namespace remit
