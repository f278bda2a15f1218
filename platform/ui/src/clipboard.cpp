/*
 * Moves text between GBK strings and the Unicode text of the system clipboard, which exists only
 * once EnsureApp has made the application.
 */
#include "platform/ui/clipboard.h"

#include <QApplication>
#include <QClipboard>

#include "internal.h"

namespace platform::ui {

void SetClipboardText(const std::string& text) {
    detail::EnsureApp();
    QApplication::clipboard()->setText(detail::FromGbk(text));
}

std::string GetClipboardText() {
    detail::EnsureApp();
    return detail::ToGbk(QApplication::clipboard()->text());
}

}  // namespace platform::ui
