#pragma once

#include <memory>
#include <string>

#include "platform/export.h"
#include "platform/ui/dc.h"
#include "platform/ui/types.h"

namespace platform::ui {

// Page printing on the default printer without a dialog: SUITE_PRINTER names
// a printer of the print system, or (starting with '/') a file beside which
// each document is written as a PDF ("<file>.<n>.pdf", n from 1); unset, the
// print system's default. Pages are drawn with the layer's Dc in device units.
class PLATFORM_API PagePrinter {
public:
    PagePrinter();
    ~PagePrinter();
    PagePrinter(const PagePrinter&) = delete;
    PagePrinter& operator=(const PagePrinter&) = delete;

    // Whether there is a default printer to print on.
    static bool HasDefaultPrinter();
    // Where the last document to a file printer went; empty otherwise.
    static std::string LastPdfFile();

    // Starts a document on the default printer; false when there is none or
    // it cannot be started.
    bool StartDoc(const std::string& name);
    // The printable page in device units, and its resolution in dots per inch.
    Size PageSize() const;
    int Dpi() const;
    // A new page; its surface lives until EndPage. Null when no document runs.
    Dc* StartPage();
    bool EndPage();
    bool EndDoc();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A print dialog that tests can answer: the hook, when set, replaces the
// dialog and gives its answer (true: print).
using PrintDialogHook = bool (*)();
PLATFORM_API void SetPrintDialogHook(PrintDialogHook hook);
// Shows the print dialog over `owner` for the default printer; true when the
// user chose to print.
PLATFORM_API bool RunPrintDialog(Hwnd owner);

}  // namespace platform::ui
