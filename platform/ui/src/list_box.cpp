#include "platform/ui/list_box.h"

#include <QListWidget>
#include <QStyledItemDelegate>

#include "host.h"

namespace platform::ui {

namespace detail {

namespace {
// Each line is clipped to its own row, which the toolkit makes as tall as the
// font's ascent and descent: the rows are taller by the ink above the ascent,
// with the text at their foot, so that no line loses its top row of pixels.
class WholeLineDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        s.rheight() += InkAboveAscent(option.font);
        return s;
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->displayAlignment = Qt::AlignLeft | Qt::AlignBottom;
    }
};
}  // namespace

class ListBoxHost : public Host<QListWidget> {
public:
    ListBoxHost(Window::Impl* impl, QWidget* parent) : Host<QListWidget>(impl, parent) {
        setSelectionMode(QAbstractItemView::SingleSelection);
        setUniformItemSizes(true);
        setItemDelegate(new WholeLineDelegate(this));
    }
};

QWidget* MakeListBoxWidget(Window::Impl* impl, QWidget* parent) {
    return new ListBoxHost(impl, parent);
}

}  // namespace detail

namespace {
QListWidget* host(const Window::Impl* impl) {
    return impl ? dynamic_cast<QListWidget*>(impl->widget.data()) : nullptr;
}
}  // namespace

ListBox::ListBox() : Window(Kind::ListBox) {}

int ListBox::AddString(const std::string& text) {
    auto* l = host(impl());
    if (!l) return LB_ERR;
    l->addItem(detail::FromGbk(text));
    return l->count() - 1;
}

void ListBox::ResetContent() {
    if (auto* l = host(impl())) l->clear();
}

int ListBox::GetCount() const {
    auto* l = host(impl());
    return l ? l->count() : 0;
}

std::string ListBox::GetText(int index) const {
    auto* l = host(impl());
    if (!l || index < 0 || index >= l->count()) return {};
    return detail::ToGbk(l->item(index)->text());
}

int ListBox::GetCurSel() const {
    auto* l = host(impl());
    return l ? l->currentRow() : LB_ERR;
}

int ListBox::SetCurSel(int index) {
    auto* l = host(impl());
    if (!l || index < -1 || index >= l->count()) return LB_ERR;
    l->setCurrentRow(index);
    return index;
}

}  // namespace platform::ui
