/*
 * Prints a document page by page through one QPainter on a QPrinter, which is either the default
 * printer or, when that name is a path, a new numbered PDF. The order is StartDoc, then StartPage
 * and EndPage for each page, then EndDoc. The painter is opened by the first StartPage, not by
 * StartDoc. RunPrintDialog stands apart: it uses a QPrinter of its own and returns only whether
 * the dialog was accepted.
 */
#include "platform/ui/page_printer.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <atomic>
#include <filesystem>
#include <mutex>

#include "internal.h"
#include "platform/printer.h"

namespace platform::ui {

namespace {

bool IsFilePrinter(const std::string& name) {
    return !name.empty() && name.front() == '/';
}

std::mutex g_lastLock;
std::string g_lastPdf;
std::atomic<PrintDialogHook> g_dialogHook{nullptr};

// "<file>.<n>.pdf" with the first n not yet taken.
std::string NextPdfBeside(const std::string& file) {
    // For "/tmp/out" with "/tmp/out.1.pdf" present the result is "/tmp/out.2.pdf". The error code
    // keeps a failed check from throwing; it counts as not present and ends the search.
    std::error_code ec;
    for (int n = 1;; ++n) {
        std::string candidate = file + "." + std::to_string(n) + ".pdf";
        if (!std::filesystem::exists(candidate, ec)) return candidate;
    }
}

}  // namespace

// Members are destroyed from last to first: the page goes before the painter it draws with, and
// the painter before its printer. Keep the order of declaration.
struct PagePrinter::Impl {
    std::unique_ptr<QPrinter> printer;
    QPainter painter;
    std::unique_ptr<Dc> page;
    bool started = false;
    bool firstPage = true;
};

PagePrinter::PagePrinter() : impl_(std::make_unique<Impl>()) {}

PagePrinter::~PagePrinter() {
    if (impl_->started) (void)EndDoc();
}

bool PagePrinter::HasDefaultPrinter() {
    const std::string name = platform::DefaultPrinter();
    if (name.empty()) return false;
    if (IsFilePrinter(name)) {
        std::error_code ec;
        // A file printer needs only its folder; the file it is named after need not exist.
        return std::filesystem::is_directory(std::filesystem::path(name).parent_path(), ec);
    }
    detail::EnsureApp();
    return !QPrinterInfo::printerInfo(QString::fromStdString(name)).isNull();
}

std::string PagePrinter::LastPdfFile() {
    std::lock_guard<std::mutex> hold(g_lastLock);
    return g_lastPdf;
}

namespace detail {
// A4 portrait on the default printer (or the next PDF beside a file printer).
std::unique_ptr<QPrinter> MakeDefaultPrinter(const std::string& docName) {
    const std::string target = platform::DefaultPrinter();
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(detail::FromGbk(docName));
    printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setPageOrientation(QPageLayout::Portrait);
    if (IsFilePrinter(target)) {
        const std::string pdf = NextPdfBeside(target);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(QString::fromStdString(pdf));
        // The name is noted while the printer is set up, so LastPdfFile gives it before any page
        // is drawn.
        std::lock_guard<std::mutex> hold(g_lastLock);
        g_lastPdf = pdf;
    } else {
        printer->setPrinterName(QString::fromStdString(target));
    }
    return printer;
}
}  // namespace detail
using detail::MakeDefaultPrinter;


bool PagePrinter::StartDoc(const std::string& name) {
    if (impl_->started || !HasDefaultPrinter()) return false;
    detail::EnsureApp();
    impl_->printer = MakeDefaultPrinter(name);
    impl_->firstPage = true;
    impl_->started = true;
    return true;
}

Size PagePrinter::PageSize() const {
    // Before StartDoc and after EndDoc there is no printer, and the size is empty.
    if (!impl_->printer) return {};
    const QRect r = impl_->printer->pageLayout().paintRectPixels(impl_->printer->resolution());
    return Size{r.width(), r.height()};
}

int PagePrinter::Dpi() const {
    return impl_->printer ? impl_->printer->resolution() : 0;
}

Dc* PagePrinter::StartPage() {
    if (!impl_->started) return nullptr;
    if (impl_->firstPage) {
        // Opening the painter already starts the first page, so newPage is for later ones: three
        // pages take one begin and two newPage calls. If begin fails the document is over, and a
        // new StartDoc is needed.
        if (!impl_->painter.begin(impl_->printer.get())) {
            impl_->started = false;
            return nullptr;
        }
        impl_->firstPage = false;
    } else if (!impl_->printer->newPage()) {
        return nullptr;
    }
    impl_->page = detail::MakePainterDc(&impl_->painter);
    // The Dc stays owned here; the pointer is good until EndPage, EndDoc or the next successful
    // StartPage.
    return impl_->page.get();
}

bool PagePrinter::EndPage() {
    if (!impl_->page) return false;
    impl_->page.reset();
    return true;
}

bool PagePrinter::EndDoc() {
    if (!impl_->started) return false;
    impl_->page.reset();
    impl_->started = false;
    // A document without pages never opened the painter and still counts as a success. The painter
    // must end before the printer is destroyed below.
    const bool ok = !impl_->painter.isActive() || impl_->painter.end();
    impl_->printer.reset();
    return ok;
}

void SetPrintDialogHook(PrintDialogHook hook) {
    g_dialogHook.store(hook);
}

bool RunPrintDialog(Hwnd owner) {
    if (PrintDialogHook hook = g_dialogHook.load()) return hook();
    detail::EnsureApp();
    QPrinter printer;
    Window* w = FromHandle(owner);
    QPrintDialog dialog(&printer, w && w->impl() ? w->impl()->widget.data() : nullptr);
    return detail::ExecModal(dialog) == QDialog::Accepted;
}

}  // namespace platform::ui
