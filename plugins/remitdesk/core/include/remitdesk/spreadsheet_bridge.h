#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/module.h"

namespace remit {

// The payout window's way to the spreadsheet library, loaded by name from the
// program directory; every function of it may be missing, and the plug-in
// works without it (only the batch import fails).
class SpreadsheetBridge {
public:
    static constexpr const char* kLibraryFile = "ExcelAPI.so";
    // The program the library reads sheets with, in a process of its own; it
    // lies beside the library (a program folder holds both).
    static constexpr const char* kReaderFile = "excel_sheet_read";

    SpreadsheetBridge() = default;
    ~SpreadsheetBridge();
    SpreadsheetBridge(const SpreadsheetBridge&) = delete;
    SpreadsheetBridge& operator=(const SpreadsheetBridge&) = delete;

    // Binds the library of the program directory (or of `dir`), logging what
    // is missing; a workbook left open is released first.
    void Load();
    void Load(const std::filesystem::path& dir);

    // `file` is GBK, as the file dialogs give it. The library's result: 0 open; negative when the file is no readable
    // .xls; -1 also when the library or its InitExcel is missing.
    int Open(const std::string& file, int flag);
    // A cell's text (row and column from 1), empty when it has none or cannot
    // be read; ReadCell tells the two apart (nullopt: not readable exactly).
    std::string GetCell(int row, int col) const;
    std::optional<std::string> ReadCell(int row, int col) const;
    // Nothing writes cells through the library: false unless it has SetCell.
    bool SetCellText(int row, int col, const std::string& text);
    void Release();

    bool loaded() const { return library_.loaded(); }

private:
    using PfnInit = int (*)(const char*, int);
    using PfnGetCell = int (*)(int, int, char*, int);
    using PfnSetCell = void (*)(int, int, const char*);
    using PfnRelease = void (*)();

    platform::Module library_;
    PfnInit init_ = nullptr;
    PfnGetCell getCell_ = nullptr;
    PfnSetCell setCell_ = nullptr;
    PfnRelease release_ = nullptr;
    bool open_ = false;
};

// Releases the bridge's workbook when it goes, on whatever path.
class OpenWorkbook {
public:
    explicit OpenWorkbook(SpreadsheetBridge& bridge) : bridge_(bridge) {}
    ~OpenWorkbook() { bridge_.Release(); }
    OpenWorkbook(const OpenWorkbook&) = delete;
    OpenWorkbook& operator=(const OpenWorkbook&) = delete;

private:
    SpreadsheetBridge& bridge_;
};

// An amount cell: once trimmed of blanks, wholly a decimal number (an optional
// sign, digits with at most one point, at least one digit); nullopt otherwise,
// so "1,000" and "12abc" are refused rather than read as 1 and 12.
std::optional<double> ParseSheetAmount(std::string_view text);

// The import template the plug-in carries ("DRMB" 8049), and writing it byte
// for byte over `gbkPath`; false (nothing left behind) when it cannot be written.
std::string_view ImportTemplateBytes();
bool SaveImportTemplate(const std::string& gbkPath);
constexpr const char* kTemplateResourceType = "DRMB";
constexpr int kTemplateResourceId = 8049;

}  // namespace remit
