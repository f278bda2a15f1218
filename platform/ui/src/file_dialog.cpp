/*
 * Asks for a file name to save or open, through an installed hook or else a Qt file dialog, and
 * writes images in the format their file name calls for. Names and filters are GBK strings outside
 * and are converted at the Qt boundary. An empty result means that nothing was chosen.
 */
#include "platform/ui/file_dialog.h"

#include <QFileDialog>
#include <QImageWriter>

#include <algorithm>
#include <mutex>

#include "internal.h"

namespace platform::ui {

namespace {

// Guards both hooks below.
std::mutex g_hookLock;
SaveFileHook g_hook;
OpenFileHook g_openHook;

// "Name (*.a)|*.a|Other|*.b|" into Qt's "Name (*.a);;Other (*.b)".
QString QtFilter(const std::string& filter) {
    // Decoded before the split, since the second byte of a GBK character can equal '|'.
    QStringList parts = detail::FromGbk(filter).split('|', Qt::SkipEmptyParts);
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString& label = parts[i];
        // A label with a parenthesis is taken as it is and its pattern part is ignored. Otherwise
        // "Sheets|*.xls;*.csv" becomes "Sheets (*.xls *.csv)", because Qt separates patterns by
        // spaces.
        out << (label.contains('(') ? label : label + " (" + parts[i + 1].replace(';', ' ') + ")");
    }
    // A label without its pattern ("Sheets (*.xls)|") still names its patterns.
    if (parts.size() % 2 == 1 && parts.back().contains('(')) out << parts.back();
    return out.join(";;");
}

std::string Lower(std::string s) {
    // The unsigned parameter matters: tolower is undefined for the negative values that GBK bytes
    // have as signed char.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// The default extension joins a name that has none, as the system's dialog does.
std::string WithExtension(std::string chosen, const std::string& extension) {
    // A cancelled choice must stay empty and not turn into a bare extension.
    if (chosen.empty()) return {};
    const std::size_t slash = chosen.find_last_of('/');
    const std::size_t dot = chosen.find_last_of('.');
    // A dot before the last slash belongs to a directory: "/a.b/file" with "xls" becomes
    // "/a.b/file.xls".
    if (!extension.empty() && (dot == std::string::npos || (slash != std::string::npos && dot < slash)))
        chosen += "." + extension;
    return chosen;
}

}  // namespace

void SetSaveFileHook(SaveFileHook hook) {
    std::lock_guard<std::mutex> hold(g_hookLock);
    g_hook = std::move(hook);
}

std::string RunSaveFileDialog(Hwnd owner, const SaveFileRequest& request) {
    std::string chosen;
    SaveFileHook hook;
    {
        // The hook is copied under the lock and called after its release, so a hook may install
        // another one without a deadlock.
        std::lock_guard<std::mutex> hold(g_hookLock);
        hook = g_hook;
    }
    if (hook) {
        chosen = hook(request);
    } else {
        detail::EnsureApp();
        Window* w = FromHandle(owner);
        // An owner handle without a window gives a dialog without a parent.
        QFileDialog dialog(w && w->impl() ? w->impl()->widget.data() : nullptr);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        if (!request.defaultExtension.empty()) dialog.setDefaultSuffix(detail::FromGbk(request.defaultExtension));
        if (!request.filter.empty()) dialog.setNameFilter(QtFilter(request.filter));
        if (!request.promptOverwrite) dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
        dialog.selectFile(detail::FromGbk(request.fileName));
        if (detail::ExecModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
        chosen = detail::ToGbk(dialog.selectedFiles().front());
    }
    // Names from a hook have not been through Qt's default suffix, so the extension is completed
    // here for both ways.
    return WithExtension(chosen, request.defaultExtension);
}

void SetOpenFileHook(OpenFileHook hook) {
    std::lock_guard<std::mutex> hold(g_hookLock);
    g_openHook = std::move(hook);
}

std::string RunOpenFileDialog(Hwnd owner, const OpenFileRequest& request) {
    OpenFileHook hook;
    {
        std::lock_guard<std::mutex> hold(g_hookLock);
        hook = g_openHook;
    }
    // As with saving, a hook replaces the dialog entirely and its empty answer stays empty.
    if (hook) return WithExtension(hook(request), request.defaultExtension);
    detail::EnsureApp();
    Window* w = FromHandle(owner);
    QFileDialog dialog(w && w->impl() ? w->impl()->widget.data() : nullptr);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (!request.defaultExtension.empty()) dialog.setDefaultSuffix(detail::FromGbk(request.defaultExtension));
    if (!request.filter.empty()) dialog.setNameFilter(QtFilter(request.filter));
    if (detail::ExecModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return WithExtension(detail::ToGbk(dialog.selectedFiles().front()), request.defaultExtension);
}

bool SaveImageByExtension(const Image& image, const std::string& path) {
    if (image.IsNull() || path.empty()) return false;
    const std::size_t dot = path.find_last_of('.');
    const std::string ext = dot == std::string::npos ? std::string() : Lower(path.substr(dot + 1));
    // An unknown or missing extension falls back to BMP, so "a.tif" receives BMP data.
    const char* format = ext == "png" ? "PNG" : ext == "jpg" || ext == "jpeg" ? "JPEG" : "BMP";
    QImage picture = detail::ImageOf(image);
    // Neither BMP nor JPEG keeps alpha: what the screen shows is opaque anyway.
    if (std::string(format) != "PNG") picture = picture.convertToFormat(QImage::Format_RGB32);
    // The format is given explicitly, so that it follows the choice above and not the file name.
    QImageWriter writer(detail::FromGbk(path), format);
    return writer.write(picture);
}

}  // namespace platform::ui
