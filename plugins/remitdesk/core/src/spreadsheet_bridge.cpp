/*
 * Loads a spreadsheet library at run time and reads workbook cells through its C functions; it
 * also parses amounts from cell text and saves the built-in import template to disk. Load fills
 * the function pointers, Open hands the library a file, ReadCell and GetCell fetch texts, and
 * Release closes the workbook. The library keeps the open workbook itself, so a bridge carries no
 * handle, just the open_ flag. Load must come before Open, since a null pointer makes a call fail
 * softly instead of reaching the library.
 */
#include "remitdesk/spreadsheet_bridge.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <system_error>
#include <vector>

#include "base/daily_log.h"
#include "base/debug_out.h"
#include "platform/paths.h"
#include "platform/text.h"

extern const unsigned char kImportTemplateXls[];
extern const std::size_t kImportTemplateXlsSize;

namespace remit {

SpreadsheetBridge::~SpreadsheetBridge() {
    Release();
}

void SpreadsheetBridge::Load() {
    Load(platform::ProgramDir());
}

// The open workbook is released before the pointers are cleared, because closing it needs the old
// release_. A function the new library lacks leaves just its own pointer null; the others stay
// usable.
void SpreadsheetBridge::Load(const std::filesystem::path& dir) {
    Release();
    init_ = nullptr;
    getCell_ = nullptr;
    setCell_ = nullptr;
    release_ = nullptr;
    std::filesystem::path path = dir / kLibraryFile;
    if (library_.Load(path) != platform::ModuleError::Ok) {
        DebugOutLine("加载文件 " + path.string() + " 失败！");
        return;
    }
    init_ = library_.FindAs<PfnInit>("InitExcel");
    if (!init_) DebugOutLine("d_InitExcel不存在");
    getCell_ = library_.FindAs<PfnGetCell>("GetCellstr");
    if (!getCell_) DebugOutLine("d_GetCellstr不存在");
    release_ = library_.FindAs<PfnRelease>("ReleaseExcel");
    if (!release_) DebugOutLine("d_ReleaseExcel不存在");
    setCell_ = library_.FindAs<PfnSetCell>("SetCell");
    if (!setCell_) DebugOutLine("d_SetCell不存在");
}

int SpreadsheetBridge::Open(const std::string& file, int flag) {
    if (!init_) {
        WriteLog("Excel", "excel api文件导致d_InitExcel异常！");
        return -1;
    }
    Release();
    int result = init_(file.c_str(), flag);
    open_ = true;  // released even after a failed open: the library may hold part of it
    return result;
}

// The library returns the full text length without the closing NUL, so a text fits only when the
// length is below the buffer size. A 256-byte text fails 256 < 256, the buffer grows to 257, and
// the second call returns it.
std::optional<std::string> SpreadsheetBridge::ReadCell(int row, int col) const {
    if (!getCell_) return std::nullopt;
    std::vector<char> buffer(256);
    for (;;) {
        int length = getCell_(row, col, buffer.data(), static_cast<int>(buffer.size()));
        if (length < 0) return std::nullopt;
        if (static_cast<std::size_t>(length) < buffer.size()) return std::string(buffer.data(), length);
        buffer.resize(static_cast<std::size_t>(length) + 1);
    }
}

// Gives an empty string both for an empty cell and for one that cannot be read; ReadCell tells the
// two apart.
std::string SpreadsheetBridge::GetCell(int row, int col) const {
    return ReadCell(row, col).value_or(std::string());
}

// True means that the library has SetCell and it was called.
bool SpreadsheetBridge::SetCellText(int row, int col, const std::string& text) {
    if (!setCell_) return false;
    setCell_(row, col, text.c_str());
    return true;
}

void SpreadsheetBridge::Release() {
    if (open_ && release_) release_();
    open_ = false;
}

// Accepts an optional sign, digits and at most one point, after trimming blanks: " -12.50 " gives
// -12.5, while "1,200" and "1e3" give nullopt.
std::optional<double> ParseSheetAmount(std::string_view text) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    bool digit = false, point = false;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (std::isdigit(static_cast<unsigned char>(c)))
            digit = true;
        else if (c == '.' && !point)
            point = true;
        else
            return std::nullopt;
    }
    // Refuses an empty text, a lone sign and a lone point, which all pass the loop above.
    if (!digit) return std::nullopt;
    // The copy supplies the closing NUL that strtod needs and a string_view does not promise.
    return std::strtod(std::string(text).c_str(), nullptr);
}

std::string_view ImportTemplateBytes() {
    return {reinterpret_cast<const char*>(kImportTemplateXls), kImportTemplateXlsSize};
}

bool SaveImportTemplate(const std::string& gbkPath) {
    std::string_view bytes = ImportTemplateBytes();
    platform::NarrowText name = platform::GbkToUtf8(gbkPath);
    if (bytes.empty() || gbkPath.empty() || !name.ok() || name.lost != 0) return false;
    std::filesystem::path path(name.text);
    {
        // This scope closes the stream before the removal below. A file that cannot be opened is
        // left alone.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        if (out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) && out.flush()) return true;
    }
    // A half-written template is no template.
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    return false;
}

}  // namespace remit
