/*
 * Wraps a QPlainTextEdit as a text control. RichEdit's methods look the widget up through the
 * window's impl on each call, and do nothing or return false or 0 when it is absent or of another
 * type. Line ends are bare newlines inside the widget and become "\r\n" on the way out.
 */
#include "platform/ui/rich_text.h"

#include <QPlainTextEdit>
#include <QTextCursor>

#include "host.h"

namespace platform::ui {

namespace detail {

class RichTextHost : public Host<QPlainTextEdit> {
public:
    RichTextHost(Window::Impl* impl, QWidget* parent) : Host<QPlainTextEdit>(impl, parent) {
        setFrameShape(QFrame::NoFrame);
        setLineWrapMode(QPlainTextEdit::WidgetWidth);
        if (impl->style & ES_READONLY) setReadOnly(true);
    }
    // The height last given to SetDefaultCharFormat, kept so that it reads back without rounding;
    // 0 until then.
    int twips = 0;
};

QWidget* MakeRichTextWidget(Window::Impl* impl, QWidget* parent) {
    return new RichTextHost(impl, parent);
}

bool SetRichText(QWidget* w, const QString& text) {
    auto* e = dynamic_cast<RichTextHost*>(w);
    if (!e) return false;
    QString plain = text;
    plain.replace("\r\n", "\n");
    e->setPlainText(plain);
    return true;
}

bool GetRichText(const QWidget* w, QString& text) {
    auto* e = dynamic_cast<const RichTextHost*>(w);
    if (!e) return false;
    text = e->toPlainText();
    // Undoes SetRichText's conversion: "a\nb" in the widget leaves as "a\r\nb".
    text.replace("\n", "\r\n");
    return true;
}

}  // namespace detail

namespace {
detail::RichTextHost* host(const Window::Impl* impl) {
    return impl ? dynamic_cast<detail::RichTextHost*>(impl->widget.data()) : nullptr;
}
}  // namespace

RichEdit::RichEdit() : Window(Kind::RichText) {}

void RichEdit::SetReadOnly(bool readOnly) {
    if (auto* e = host(impl())) e->setReadOnly(readOnly);
}

bool RichEdit::IsReadOnly() const {
    auto* e = host(impl());
    return e && e->isReadOnly();
}

void RichEdit::SetDefaultCharFormat(int heightTwips, ColorRef colour, const std::string& face) {
    auto* e = host(impl());
    if (!e) return;
    QFont f = e->font();
    if (!face.empty()) f.setFamily(detail::FromGbk(face));
    // A twip is a twentieth of a point: 180 gives 9 pt and 210 gives 10.5 pt, hence the
    // floating-point size.
    if (heightTwips > 0) f.setPointSizeF(heightTwips / 20.0);
    f.setBold(false);
    f.setItalic(false);
    f.setUnderline(false);
    e->setFont(f);
    QPalette p = e->palette();
    p.setColor(QPalette::Text, QColor(int(GetRValue(colour)), int(GetGValue(colour)), int(GetBValue(colour))));
    e->setPalette(p);
    e->twips = heightTwips;
}

int RichEdit::DefaultCharHeightTwips() const {
    auto* e = host(impl());
    return e ? e->twips : 0;
}

void RichEdit::AppendLine(const std::string& text) {
    auto* e = host(impl());
    if (!e) return;
    // textCursor() returns a copy, so moving it to the end does not replace what the user has
    // selected. Inserting through it works in a read-only widget too.
    QTextCursor c = e->textCursor();
    c.movePosition(QTextCursor::End);
    c.insertText(detail::FromGbk(text) + "\n");
}

}  // namespace platform::ui
