/*
 * Puts the classic window controls on toolkit widgets. MakeWidget picks the widget for a window's
 * kind, and the host classes turn its signals and events into WM_COMMAND messages to the parent
 * through notifyParent. The public classes reach that widget through widgetAs, and their queries
 * fall back to a neutral answer when there is none. An editable combo holds a second window, its
 * edit: MakeParts creates it and hands it to the combo's widget, and its changes come back through
 * OnCommand. Callers pass GBK while the widgets hold UTF-16, so the length limit and the combo's
 * edit selection are counted in GBK bytes.
 */
#include "platform/ui/controls.h"

#include <algorithm>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QValidator>

#include "host.h"
#include "platform/ui/dc.h"

namespace platform::ui {

namespace detail {

QWidget* MakeDialogWidget(Window::Impl* impl, QWidget* parent);  // dialog.cpp
QWidget* MakeRichTextWidget(Window::Impl* impl, QWidget* parent);  // rich_text.cpp
QWidget* MakeListBoxWidget(Window::Impl* impl, QWidget* parent);   // list_box.cpp
// Both rich text helpers answer false for a widget of another class, which lets the callers go on
// to their next test.
bool SetRichText(QWidget* w, const QString& text);                  // rich_text.cpp
bool GetRichText(const QWidget* w, QString& text);

namespace {

// Sends the control's id and the code packed into one parameter and its handle in the other. A
// control whose window is detached, or that has no parent, stays silent. The parent's handler runs
// before this returns, so it may already have changed the control.
void notifyParent(Window::Impl* impl, unsigned code) {
    if (!impl || !impl->owner) return;
    Hwnd parent = impl->owner->GetParentHwnd();
    if (parent) SendMessage(parent, WM_COMMAND, MakeWParam(unsigned(impl->id), code), LParam(impl->hwnd));
}

// One host for the three button widgets. The members of the base depend on the template argument,
// hence the this-> before impl_. The clicked signal comes from the user's click and not from
// setChecked, so SetCheck sends no BN_CLICKED.
template <class B>
class ButtonHost : public Host<B> {
public:
    ButtonHost(Window::Impl* impl, QWidget* parent) : Host<B>(impl, parent) {
        QObject::connect(this, &QAbstractButton::clicked, this,
                         [this] { notifyParent(this->impl_, BN_CLICKED); });
    }
};

// A static control reports clicks only with SS_NOTIFY, from its standard
// handling of the button-down, so a window that skips Default() stops it.
class StaticHost : public Host<QLabel> {
public:
    StaticHost(Window::Impl* impl, QWidget* parent) : Host<QLabel>(impl, parent) {
        setWordWrap(true);
        setAlignment(Qt::AlignLeft | Qt::AlignTop);
        KeepTopRow();
    }

protected:
    void changeEvent(QEvent* e) override {
        // Another font may reach a different height above its ascent, so the margin is measured
        // again before the label handles the change.
        if (e->type() == QEvent::FontChange) KeepTopRow();
        Host<QLabel>::changeEvent(e);
    }
    // The first line, set at the window's top by the font's ascent, would
    // lose the characters' top row of pixels: it starts as far down as they reach.
    void KeepTopRow() {
        const QMargins keep(0, InkAboveAscent(font()), 0, 0);
        if (contentsMargins() != keep) setContentsMargins(keep);
    }
    void mousePressEvent(QMouseEvent* e) override {
        // With no window behind the widget any more there is nobody to ask, and the label handles
        // the event by itself.
        if (!impl_) return QLabel::mousePressEvent(e);
        DispatchMouse(impl_, e->button() == Qt::RightButton ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, e, [this, e] {
            QLabel::mousePressEvent(e);
            // Tested again although it was checked above: the label's own handling has run in
            // between and the window may have gone with it.
            if (impl_ && (impl_->style & SS_NOTIFY) && e->button() == Qt::LeftButton)
                notifyParent(impl_, STN_CLICKED);
        });
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        if (!impl_) return QLabel::mouseDoubleClickEvent(e);
        DispatchMouse(impl_, WM_LBUTTONDBLCLK, e, [this, e] {
            QLabel::mouseDoubleClickEvent(e);
            if (impl_ && (impl_->style & SS_NOTIFY)) notifyParent(impl_, STN_DBLCLK);
        });
    }
};

// Judges every proposed text (typing, paste, drops) by the byte limit and the
// window's validator.
class EditValidator : public QValidator {
public:
    // Counted in GBK bytes, not characters; 0 or less means no limit.
    int limit = 0;
    Edit::Validator check;
    // Answers Acceptable or Invalid and never Intermediate, so an edit is taken or refused at
    // once. With a limit of 4, two Chinese characters (2 bytes each) pass, and one more letter
    // makes 5 bytes and is refused. The window's check runs only on text within the limit.
    State validate(QString& input, int& /*pos*/) const override {
        std::string gbk = ToGbk(input);
        if (limit > 0 && int(gbk.size()) > limit) return Invalid;
        if (check && !check(gbk)) return Invalid;
        return Acceptable;
    }
};

class EditHost : public Host<QLineEdit> {
public:
    EditHost(Window::Impl* impl, QWidget* parent)
        : Host<QLineEdit>(impl, parent), validator(new EditValidator) {
        // The edit owns its validator from here on; the toolkit deletes the two together.
        validator->setParent(this);
        setFrame(false);
        setTextMargins(2, 1, 2, 1);
        setValidator(validator);
        if (qobject_cast<QComboBox*>(parent)) {
            // The edit of a combo tells typing only: the combo's own answers
            // (text put back, a selection) do not come round again.
            QObject::connect(this, &QLineEdit::textEdited, this, [this] {
                // The combo's parent hears CBN_EDITUPDATE first. The EN_CHANGE after it goes to
                // the combo itself, whose OnCommand passes it on as CBN_EDITCHANGE.
                if (auto* combo = dynamic_cast<HostBase*>(parentWidget())) notifyParent(combo->impl(), CBN_EDITUPDATE);
                notifyParent(impl_, EN_CHANGE);
            });
        } else {
            // Unlike textEdited, textChanged also fires for text the program sets, so
            // SetWidgetText on a standalone edit leads to EN_CHANGE as well.
            QObject::connect(this, &QLineEdit::textChanged, this, [this] { notifyParent(impl_, EN_CHANGE); });
        }
        if (impl->style & ES_PASSWORD) setEchoMode(QLineEdit::Password);
        if (impl->style & ES_READONLY) setReadOnly(true);
    }
    // A key typed while the combo's list has the keyboard, as if the edit had it.
    void TypeKey(QKeyEvent* e) { keyPressEvent(e); }
    // The validator's check belongs to the destroyed window (it may hold its
    // `this`); the widget is deleted later and may still be asked to validate.
    void Detach() override {
        validator->check = nullptr;
        Host<QLineEdit>::Detach();
    }
    EditValidator* validator;
};

// While the list of an editable combo is dropped down the toolkit's popup has
// the keyboard; typing, erasing and moving in the text go on to the edit as
// on the system, the list keeps the keys that choose in it.
class DroppedListKeys : public QObject {
public:
    explicit DroppedListKeys(QComboBox* combo) : QObject(combo), combo_(combo) {}

protected:
    // Returning false leaves the key with the list; returning true means the edit has had it and
    // the list must not see it too.
    bool eventFilter(QObject*, QEvent* ev) override {
        if (ev->type() != QEvent::KeyPress) return false;
        auto* e = static_cast<QKeyEvent*>(ev);
        auto* edit = dynamic_cast<EditHost*>(combo_->lineEdit());
        // Keys held with Ctrl, Alt or the like stay with the list. Shift is let through for
        // capitals and for selecting text, the keypad flag for its digits.
        if (!edit || (e->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier))) return false;
        switch (e->key()) {
            case Qt::Key_Up:
            case Qt::Key_Down:
            case Qt::Key_PageUp:
            case Qt::Key_PageDown:
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_Escape:
            case Qt::Key_Tab:
            case Qt::Key_F4:
                return false;
            case Qt::Key_Backspace:
            case Qt::Key_Delete:
            case Qt::Key_Left:
            case Qt::Key_Right:
            case Qt::Key_Home:
            case Qt::Key_End:
                break;
            default:
                // A letter carries printable text and goes to the edit; a function key carries
                // none and stays with the list.
                if (e->text().isEmpty() || !e->text().at(0).isPrint()) return false;
        }
        edit->TypeKey(e);
        return true;
    }

private:
    QComboBox* combo_;
};

class ComboHost : public Host<QComboBox> {
public:
    ComboHost(Window::Impl* impl, QWidget* parent) : Host<QComboBox>(impl, parent) {
        // The toolkit emits activated only for a choice the user makes, so SetCurSel sends neither
        // of these messages.
        QObject::connect(this, qOverload<int>(&QComboBox::activated), this, [this](int) {
            chosen_ = true;
            notifyParent(impl_, CBN_SELCHANGE);
            notifyParent(impl_, CBN_SELENDOK);
        });
    }
    // The least width of the list in pixels; 0 leaves it to the toolkit.
    int droppedWidth = 0;
    int droppedHeight = 0;  // 0: the toolkit's ten items

    // The edit window made with an editable combo becomes its field.
    void AttachEdit(QLineEdit* edit) {
        // Makes the combo editable and the owner of the edit. It comes first because a combo
        // without a line edit ignores setCompleter.
        setLineEdit(edit);
        setCompleter(nullptr);  // the system's combo completes nothing by itself
        setInsertPolicy(QComboBox::NoInsert);  // nor takes the typed text into its list
    }

    void showPopup() override {
        // Told before anything is measured, so items or sizes the parent sets in its handler
        // already count for this drop.
        notifyParent(impl_, CBN_DROPDOWN);
        if (droppedWidth > 0 && view()) view()->setMinimumWidth(droppedWidth);
        if (droppedHeight > 0) {
            // An empty list reports a row height of -1, which must not become the divisor below.
            const int row = std::max(1, view() ? view()->sizeHintForRow(0) : fontMetrics().height());
            // The dropped height includes the field. With 200 set, a field 24 high and rows of 16,
            // (200 - 24) / 16 gives 11 visible items; at least one is kept when the field takes
            // all the height.
            setMaxVisibleItems(std::max(1, (droppedHeight - height()) / row));
        }
        QComboBox::showPopup();
        // The style may show every item over the combo: the list goes below
        // the field and within the dropped height, as on the system.
        if (droppedHeight > 0 && view()) {
            QWidget* popup = view()->window();
            const QPoint below = mapToGlobal(QPoint(0, height()));
            // A shorter popup keeps its own height; in the example above a taller one is cut to
            // 176.
            popup->setGeometry(below.x(), below.y(), popup->width(),
                               std::min(popup->height(), std::max(1, droppedHeight - height())));
        }
        // The filter is installed once, at the first drop of a combo that has an edit, and lives
        // as long as the combo.
        if (lineEdit() && view() && !listKeys_) {
            listKeys_ = new DroppedListKeys(this);
            view()->installEventFilter(listKeys_);
        }
    }
    // The toolkit closes the list before it reports the chosen item: the end
    // without a choice is told once that report could have come.
    void hidePopup() override {
        // Read before the base class hides the list. The toolkit and ShowDropDown may ask to hide
        // a list that is not shown, and that must not report a close.
        const bool wasShown = view() && view()->isVisible();
        QComboBox::hidePopup();
        if (!wasShown) return;
        // Cleared after the list has closed and before the toolkit reports a choice: a choice sets
        // it again, and the timer below then finds it true and sends no cancel.
        chosen_ = false;
        notifyParent(impl_, CBN_CLOSEUP);
        QPointer<ComboHost> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self && !self->chosen_) notifyParent(self->impl_, CBN_SELENDCANCEL);
        });
    }

private:
    bool chosen_ = false;
    DroppedListKeys* listKeys_ = nullptr;
};

class ProgressHost : public Host<QProgressBar> {
public:
    ProgressHost(Window::Impl* impl, QWidget* parent) : Host<QProgressBar>(impl, parent) {
        setTextVisible(false);
        setRange(0, 100);
        // A new toolkit bar stands at -1, before its minimum, until it gets a value; without this
        // GetPos would not start at 0.
        setValue(0);
    }
};

// Gives null when there is no impl, when the widget is gone or when it is of another class, so
// callers need a single test for all three.
template <class T>
T* widgetAs(const Window::Impl* impl) {
    return impl ? dynamic_cast<T*>(impl->widget.data()) : nullptr;
}

}  // namespace

// Creates the widget that stands for a window, chosen by its kind. The result differs in class,
// and the later casts in widgetAs and MakeParts rely on this choice.
QWidget* MakeWidget(Window::Impl* impl, QWidget* parent) {
    switch (impl->kind) {
        case Window::Kind::Plain:
            return new Host<QWidget>(impl, parent);
        case Window::Kind::Dialog:
            return MakeDialogWidget(impl, parent);
        case Window::Kind::Button: {
            // The low four bits hold the button's type and the other style bits are masked off.
            // Types not named here, BS_OWNERDRAW among them, become push buttons; Button::OnPaint
            // lets DrawItem draw the owner-drawn ones.
            unsigned type = impl->style & 0xF;
            if (type == BS_AUTOCHECKBOX) return new ButtonHost<QCheckBox>(impl, parent);
            if (type == BS_AUTORADIOBUTTON) return new ButtonHost<QRadioButton>(impl, parent);
            return new ButtonHost<QPushButton>(impl, parent);
        }
        case Window::Kind::Static:
            return new StaticHost(impl, parent);
        case Window::Kind::Edit:
            return new EditHost(impl, parent);
        case Window::Kind::Combo:
            return new ComboHost(impl, parent);
        case Window::Kind::Progress:
            return new ProgressHost(impl, parent);
        case Window::Kind::RichText:
            return MakeRichTextWidget(impl, parent);
        case Window::Kind::ListBox:
            return MakeListBoxWidget(impl, parent);
    }
    return nullptr;
}

// Tries each widget class in turn and falls back to the window title, which is what plain windows
// and dialogs have for text.
void SetWidgetText(Window::Impl* impl, const QString& text) {
    QWidget* w = impl->widget;
    if (!w) return;
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->setText(text);
    if (auto* l = qobject_cast<QLabel*>(w)) return l->setText(text);
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->setText(text);
    if (SetRichText(w, text)) return;
    if (auto* c = qobject_cast<QComboBox*>(w)) {
        // The text of a combo without an edit is that of its chosen item, so there is nothing to
        // set. Setting the edit's text here causes no EN_CHANGE, as a combo's edit reports typing
        // only.
        if (c->isEditable()) c->setEditText(text);
        return;
    }
    w->setWindowTitle(text);
}

// The counterpart of SetWidgetText. For a combo it gives what the edit holds, or the chosen item's
// text when there is no edit.
QString GetWidgetText(const Window::Impl* impl) {
    QWidget* w = impl->widget;
    if (!w) return {};
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
    if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
    if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText();
    if (QString t; GetRichText(w, t)) return t;
    return w->windowTitle();
}

}  // namespace detail

using detail::widgetAs;

// ---- Button ----

Button::Button() : Window(Kind::Button) {}

// Knows two states only; a push button that cannot be checked reads as unchecked.
int Button::GetCheck() const {
    auto* b = widgetAs<QAbstractButton>(impl());
    return b && b->isChecked() ? BST_CHECKED : BST_UNCHECKED;
}

// Every state other than BST_CHECKED clears the mark.
void Button::SetCheck(int state) {
    if (auto* b = widgetAs<QAbstractButton>(impl())) b->setChecked(state == BST_CHECKED);
}

bool Button::IsPushed() const {
    auto* b = widgetAs<QAbstractButton>(impl());
    return b && b->isDown();
}

// An owner-drawn button collects its state and leaves the drawing to DrawItem; other types paint
// as the toolkit does. A button both pressed and focused passes ODS_SELECTED and ODS_FOCUS
// together.
void Button::OnPaint() {
    if ((GetStyle() & 0xF) != BS_OWNERDRAW) return (void)Default();
    auto* b = widgetAs<QAbstractButton>(impl());
    if (!b) return;
    // Must outlive the DrawItem call, which receives only its address.
    PaintDc dc(this);
    DrawItemStruct item;
    item.ctlId = GetDlgCtrlID();
    item.hwndItem = GetSafeHwnd();
    item.dc = &dc;
    item.rcItem = GetClientRect();
    if (b->isDown()) item.itemState |= ODS_SELECTED;
    if (!b->isEnabled()) item.itemState |= ODS_DISABLED;
    if (b->isChecked()) item.itemState |= ODS_CHECKED;
    if (b->hasFocus()) item.itemState |= ODS_FOCUS;
    DrawItem(item);
}

// ---- Static ----

Static::Static() : Window(Kind::Static) {}

// ---- Edit ----

Edit::Edit() : Window(Kind::Edit) {}

namespace {
// Finds the validator that holds both the limit and the window's check; null when the widget is
// gone or is not an EditHost.
detail::EditValidator* editValidator(const Window::Impl* impl) {
    auto* host = dynamic_cast<detail::EditHost*>(impl->widget.data());
    return host ? host->validator : nullptr;
}
}  // namespace

// Applies to edits made from now on: text already longer than the limit is not cut.
void Edit::SetLimitText(int maxBytes) {
    if (auto* v = editValidator(impl())) v->limit = maxBytes;
}

int Edit::GetLimitText() const {
    auto* v = editValidator(impl());
    return v ? v->limit : 0;
}

void Edit::SetReadOnly(bool readOnly) {
    if (auto* e = widgetAs<QLineEdit>(impl())) e->setReadOnly(readOnly);
}

bool Edit::IsReadOnly() const {
    auto* e = widgetAs<QLineEdit>(impl());
    return e && e->isReadOnly();
}

// Positions are character positions in the toolkit's text, and the end is exclusive: SetSel(2, 5)
// selects three characters. The pair 0 and -1 selects everything, and a negative start removes the
// selection.
void Edit::SetSel(int start, int end) {
    auto* e = widgetAs<QLineEdit>(impl());
    if (!e) return;
    if (start == 0 && end == -1) return e->selectAll();
    if (start < 0) return e->deselect();
    e->setSelection(start, end - start);
}

// Replaces the selected text, or inserts at the cursor when nothing is selected. The result still
// has to pass the validator, so a text over the limit is not taken.
void Edit::ReplaceSel(const std::string& text) {
    if (auto* e = widgetAs<QLineEdit>(impl())) e->insert(detail::FromGbk(text));
}

// An empty function removes the check. The text already in the edit is not judged again.
void Edit::SetValidator(Validator validator) {
    if (auto* v = editValidator(impl())) v->check = std::move(validator);
}

void Edit::SetPasswordChar(char ch) {
    auto* e = widgetAs<QLineEdit>(impl());
    if (!e) return;
    // The character is kept only for GetPasswordChar; the toolkit masks with its own. Going
    // through unsigned char keeps values above 127 positive in the property.
    e->setProperty("suitePasswordChar", int(static_cast<unsigned char>(ch)));
    e->setEchoMode(ch ? QLineEdit::Password : QLineEdit::Normal);
}

char Edit::GetPasswordChar() const {
    auto* e = widgetAs<QLineEdit>(impl());
    if (!e || e->echoMode() == QLineEdit::Normal) return 0;
    // An edit made with ES_PASSWORD masks its text without a character ever being set, and reports
    // '*'.
    const QVariant set = e->property("suitePasswordChar");
    return set.isValid() ? char(set.toInt()) : '*';
}

// The toolkit keeps margins, not a rectangle. In an edit of 100 by 20, the rectangle 5, 2, 90, 18
// becomes margins of 5, 2, 10 and 2, and GetTextRect turns them back. The margins stay fixed, so a
// later resize moves the right and bottom edges of the rectangle. Edges beyond the widget count as
// margin 0.
void Edit::SetTextRect(const Rect& r) {
    auto* e = widgetAs<QLineEdit>(impl());
    if (!e) return;
    const QSize size = e->size();
    e->setTextMargins(r.left, r.top, std::max(0, size.width() - r.right), std::max(0, size.height() - r.bottom));
}

void Edit::SetFont(const LogFont& font) {
    if (auto* e = widgetAs<QLineEdit>(impl())) e->setFont(detail::ToQFont(font));
}

Rect Edit::GetTextRect() const {
    auto* e = widgetAs<QLineEdit>(impl());
    if (!e) return {};
    const QMargins m = e->textMargins();
    return Rect{m.left(), m.top(), e->width() - m.right(), e->height() - m.bottom()};
}

// ---- ComboBox ----

ComboBox::ComboBox() : Window(Kind::Combo) {}

// The edit goes first, while the combo's toolkit object that owns its own still exists.
ComboBox::~ComboBox() {
    edit_.reset();
}

std::unique_ptr<Edit> ComboBox::MakeEditPart() {
    return std::make_unique<Edit>();
}

// Gives a CBS_DROPDOWN combo its edit window, and does nothing for other windows, for the other
// combo types or when the edit exists already. Needs the combo's widget to be there, since the
// edit is created as its child.
void WindowAccess::MakeParts(Window* w) {
    auto* combo = w->impl()->kind == Window::Kind::Combo ? dynamic_cast<ComboBox*>(w) : nullptr;
    auto* host = combo ? dynamic_cast<detail::ComboHost*>(combo->impl()->widget.data()) : nullptr;
    if (!host || (combo->GetStyle() & 0x3) != CBS_DROPDOWN || combo->edit_) return;
    std::unique_ptr<Edit> edit = combo->MakeEditPart();
    if (!edit || !edit->Create("", WS_CHILD | WS_VISIBLE, combo->GetClientRect(), combo, kComboEditId)) return;
    // The combo's widget takes ownership of the line edit in AttachEdit, so the window is marked
    // beforehand as not being the one to delete it.
    edit->impl()->toolkitOwned = true;
    // The cast relies on MakeWidget giving an EditHost, a QLineEdit, to windows of the Edit kind.
    host->AttachEdit(static_cast<QLineEdit*>(edit->impl()->widget.data()));
    combo->edit_ = std::move(edit);
}

int ComboBox::AddString(const std::string& text) {
    auto* c = widgetAs<QComboBox>(impl());
    if (!c) return CB_ERR;
    if (c->isEditable() && c->count() == 0) {
        // The first item of an editable combo is not chosen for it: the
        // edit field keeps what it holds, as the system's combo does.
        const QString typed = c->currentText();
        // The toolkit chooses the first item added to an empty combo, and clearing that choice
        // empties the field. The typed text is therefore read before this and put back last.
        c->addItem(detail::FromGbk(text));
        c->setCurrentIndex(-1);
        c->setEditText(typed);
        return 0;
    }
    c->addItem(detail::FromGbk(text));
    return c->count() - 1;
}

int ComboBox::InsertString(int index, const std::string& text) {
    auto* c = widgetAs<QComboBox>(impl());
    if (!c) return CB_ERR;
    // Any position outside the list appends: -1 with three items inserts at 3, and 3 is returned.
    if (index < 0 || index > c->count()) index = c->count();
    c->insertItem(index, detail::FromGbk(text));
    return index;
}

// Returns how many items are left, not the index removed.
int ComboBox::DeleteString(int index) {
    auto* c = widgetAs<QComboBox>(impl());
    if (!c || index < 0 || index >= c->count()) return CB_ERR;
    c->removeItem(index);
    return c->count();
}

void ComboBox::ResetContent() {
    if (auto* c = widgetAs<QComboBox>(impl())) c->clear();
}

int ComboBox::GetCount() const {
    auto* c = widgetAs<QComboBox>(impl());
    return c ? c->count() : 0;
}

int ComboBox::GetCurSel() const {
    auto* c = widgetAs<QComboBox>(impl());
    return c ? c->currentIndex() : CB_ERR;
}

// An index outside the list clears the choice and returns CB_ERR, also when the caller passes -1
// on purpose to clear it. The parent gets no CBN_SELCHANGE, as the toolkit emits activated only
// for the user.
int ComboBox::SetCurSel(int index) {
    auto* c = widgetAs<QComboBox>(impl());
    if (!c) return CB_ERR;
    const bool dropped = c->view() && c->view()->isVisible();
    if (index < 0 || index >= c->count()) {
        c->setCurrentIndex(-1);
        if (dropped) c->view()->setCurrentIndex({});
        return CB_ERR;
    }
    c->setCurrentIndex(index);
    // A dropped list shows the choice and Enter takes it, as on the system;
    // the toolkit's list takes the combo's item only when it drops down.
    if (dropped) c->view()->setCurrentIndex(c->model()->index(index, c->modelColumn(), c->rootModelIndex()));
    return index;
}

std::string ComboBox::GetLBText(int index) const {
    auto* c = widgetAs<QComboBox>(impl());
    if (!c || index < 0 || index >= c->count()) return {};
    return detail::ToGbk(c->itemText(index));
}

// Stored as a 64-bit number, wide enough for a pointer. GetItemData gives 0 for an item that never
// had data, so a stored 0 looks the same.
void ComboBox::SetItemData(int index, std::uintptr_t data) {
    if (auto* c = widgetAs<QComboBox>(impl())) c->setItemData(index, QVariant::fromValue<qulonglong>(data));
}

std::uintptr_t ComboBox::GetItemData(int index) const {
    auto* c = widgetAs<QComboBox>(impl());
    return c ? std::uintptr_t(c->itemData(index).toULongLong()) : 0;
}

bool ComboBox::GetDroppedState() const {
    auto* c = widgetAs<QComboBox>(impl());
    return c && c->view() && c->view()->isVisible();
}

// Runs the overrides in ComboHost, so the parent gets CBN_DROPDOWN and CBN_CLOSEUP as it does when
// the user opens and closes the list.
void ComboBox::ShowDropDown(bool show) {
    auto* c = widgetAs<QComboBox>(impl());
    if (!c) return;
    if (show) c->showPopup();
    else c->hidePopup();
}

namespace {
// The GBK size in bytes of the first characters of a text. With a letter, a Chinese character and
// a letter, two characters give 1 + 2 = 3 bytes.
int GbkLength(const QString& text, int chars) {
    return int(detail::ToGbk(text.left(std::max(0, chars))).size());
}
// The character position of a GBK byte offset (-1: the end).
int CharsOf(const QString& text, int bytes) {
    if (bytes < 0) return int(text.size());
    // Takes characters while their bytes still fit, so an offset inside a two-byte character falls
    // back to its start. In the same text, offset 2 gives 1 character and offset 3 gives 2.
    int chars = 0;
    while (chars < text.size() && GbkLength(text, chars + 1) <= bytes) ++chars;
    return chars;
}
}  // namespace

// Reports byte offsets, as the callers index GBK strings. With only the Chinese character of that
// text selected, start is 1 and end is 3. Without a selection both are the cursor's place; without
// an edit both are 0.
void ComboBox::GetEditSel(int& start, int& end) const {
    start = end = 0;
    auto* c = widgetAs<QComboBox>(impl());
    if (!c || !c->lineEdit()) return;
    const QLineEdit* e = c->lineEdit();
    const QString text = e->text();
    if (e->hasSelectedText()) {
        start = GbkLength(text, e->selectionStart());
        end = GbkLength(text, e->selectionStart() + int(e->selectedText().size()));
    } else {
        start = end = GbkLength(text, e->cursorPosition());
    }
}

// The inverse of GetEditSel: 0 and -1 select the whole text, and two equal offsets just place the
// cursor.
void ComboBox::SetEditSel(int start, int end) {
    auto* c = widgetAs<QComboBox>(impl());
    if (!c || !c->lineEdit()) return;
    QLineEdit* e = c->lineEdit();
    const QString text = e->text();
    const int from = CharsOf(text, start), to = CharsOf(text, end);
    if (from == to) e->setCursorPosition(from);
    else e->setSelection(from, to - from);
}

int ComboBox::FindString(int after, const std::string& prefix) const {
    auto* c = widgetAs<QComboBox>(impl());
    if (!c || c->count() == 0) return CB_ERR;
    const QString p = detail::FromGbk(prefix);
    const int n = c->count();
    // The search starts behind the given item and goes round, trying that item last: with five
    // items and after = 3 the order is 4, 0, 1, 2, 3. A value outside the list starts at 0. An
    // empty prefix matches the first item tried.
    const int first = after < 0 || after >= n ? 0 : after + 1;
    for (int k = 0; k < n; ++k) {
        const int i = (first + k) % n;
        if (c->itemText(i).startsWith(p, Qt::CaseInsensitive)) return i;
    }
    return CB_ERR;
}

// Only remembered here; showPopup applies it at the next drop.
void ComboBox::SetDroppedWidth(int width) {
    if (auto* c = dynamic_cast<detail::ComboHost*>(impl() ? impl()->widget.data() : nullptr)) c->droppedWidth = width;
}

int ComboBox::GetDroppedWidth() const {
    auto* c = dynamic_cast<detail::ComboHost*>(impl() ? impl()->widget.data() : nullptr);
    return c ? c->droppedWidth : 0;
}

void ComboBox::SetFont(const LogFont& font) {
    if (auto* c = widgetAs<QComboBox>(impl())) c->setFont(detail::ToQFont(font));
}

int ComboBox::GetItemHeight(int index) const {
    auto* c = widgetAs<QComboBox>(impl());
    if (!c) return CB_ERR;
    // A negative index asks for the field, not a row. The 6 pixels taken off here are the ones
    // SetItemHeight adds: SetItemHeight(-1, 20) resizes the combo to 26, and this gives 20 back.
    if (index < 0) return std::max(0, c->height() - 6);
    const int row = c->view() ? c->view()->sizeHintForRow(0) : -1;
    // An empty list has no row to measure, so the height is estimated from the font.
    return row > 0 ? row : c->fontMetrics().height() + 2;
}

int ComboBox::SetItemHeight(int index, int height) {
    auto* c = widgetAs<QComboBox>(impl());
    if (!c || height < 0 || index >= 0) return CB_ERR;  // the list's rows follow its font
    c->resize(c->width(), height + 6);
    return 0;
}

// In screen coordinates, covering the field and the list below it, whether or not the list is
// open. With no height set, ten rows are assumed: a field of 24 and rows of 16 give 24 + 160 + 2 =
// 186.
Rect ComboBox::GetDroppedControlRect() const {
    auto* c = dynamic_cast<detail::ComboHost*>(impl() ? impl()->widget.data() : nullptr);
    if (!c) return {};
    const QPoint at = c->mapToGlobal(QPoint(0, 0));
    const int tall = c->droppedHeight > 0 ? c->droppedHeight : c->height() + 10 * GetItemHeight(0) + 2;
    return Rect{at.x(), at.y(), at.x() + c->width(), at.y() + tall};
}

// The height counts the field as well as the list, and showPopup takes the field off again.
// Negative values become 0, with which showPopup sets no height.
void ComboBox::SetDroppedHeight(int height) {
    if (auto* c = dynamic_cast<detail::ComboHost*>(impl() ? impl()->widget.data() : nullptr))
        c->droppedHeight = std::max(0, height);
}

void ComboBox::ClearEditSel() {
    auto* c = widgetAs<QComboBox>(impl());
    // The test for a selection matters: without one, del would remove the character after the
    // cursor.
    if (c && c->lineEdit() && c->lineEdit()->hasSelectedText()) c->lineEdit()->del();
}

// Passes a change in the combo's own edit on to the combo's parent, under the combo's id and
// handle, so the parent need not know the edit. Other commands are answered false and left
// unhandled.
bool ComboBox::OnCommand(unsigned id, unsigned code, Hwnd) {
    if (int(id) != kComboEditId || code != EN_CHANGE) return false;
    if (Window* parent = GetParent())
        parent->SendMessage(WM_COMMAND, MakeWParam(unsigned(GetDlgCtrlID()), CBN_EDITCHANGE), LParam(GetSafeHwnd()));
    return true;
}

// ---- ProgressBar ----

ProgressBar::ProgressBar() : Window(Kind::Progress) {}

void ProgressBar::SetRange32(int lower, int upper) {
    // An upper bound below the lower is raised to it: 10 and 5 give the range 10 to 10.
    if (auto* p = widgetAs<QProgressBar>(impl())) p->setRange(lower, std::max(lower, upper));
}

void ProgressBar::GetRange(int& lower, int& upper) const {
    auto* p = widgetAs<QProgressBar>(impl());
    lower = p ? p->minimum() : 0;
    upper = p ? p->maximum() : 0;
}

int ProgressBar::SetPos(int pos) {
    auto* p = widgetAs<QProgressBar>(impl());
    if (!p) return 0;
    int prev = p->value();
    // The toolkit ignores values outside its range, so they are brought to the nearest end first.
    // On a bar from 0 to 100 standing at 40, SetPos(150) moves it to 100 and returns 40.
    p->setValue(std::clamp(pos, p->minimum(), p->maximum()));
    return prev;
}

int ProgressBar::GetPos() const {
    auto* p = widgetAs<QProgressBar>(impl());
    return p ? p->value() : 0;
}

}  // namespace platform::ui
