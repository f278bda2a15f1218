#include "remitdesk/batch_import.h"

#include <cmath>
#include <cstdio>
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
                // The bounds hold for the value as read (0.995 is below 1 yuan)
                // and for what is sent: the figure in fen.
                if (!std::isfinite(*v) || std::fabs(*v) >= 1e13 || *v >= kPayoutCeilingFen / 100.0 ||
                    std::llround(*v * 100.0) >= kPayoutCeilingFen) {
                    out.refusal = kImportTooLarge;
                    return out;
                }
                if (*v < 1.0) {
                    out.refusal = kImportTooSmall;
                    return out;
                }
                char figure[32];
                std::snprintf(figure, sizeof figure, "%.2f", *v);
                *text = figure;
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
