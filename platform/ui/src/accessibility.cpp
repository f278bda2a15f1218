#include <QAccessible>
#include <QAccessibleObject>
#include <QWidget>

#include <unordered_set>
#include <vector>

#include "internal.h"

namespace platform::ui::detail {
namespace {

// The toolkit resolves a widget's accessible interface on its first state
// change (shown, enabled, a label's text) whether or not an assistive
// technology listens, building the full interface and its signal watches for
// every control a page or dialog makes. While none listens, a widget gets
// this stand-in, which answers nothing; when one starts, the stand-ins go and
// each widget gets its real interface on the next question.
class Dormant : public QAccessibleObject {
public:
    explicit Dormant(QObject* o);
    ~Dormant() override;
    bool isValid() const override { return false; }
    QAccessibleInterface* parent() const override { return nullptr; }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text) const override { return {}; }
    QAccessible::Role role() const override { return QAccessible::NoRole; }
    QAccessible::State state() const override { return {}; }
};

std::unordered_set<Dormant*>& DormantOnes() {  // UI thread only
    static auto* set = new std::unordered_set<Dormant*>;
    return *set;
}

bool g_listening = false;  // an assistive technology was reported active

Dormant::Dormant(QObject* o) : QAccessibleObject(o) {
    DormantOnes().insert(this);
}
Dormant::~Dormant() {
    DormantOnes().erase(this);
}

// The web engine asks for objects of its own classes, built without the type
// information the sanitizer's vptr check reads: isWidgetType() is a plain
// read of the object's private data, safe for any QObject.
__attribute__((no_sanitize("vptr"))) QAccessibleInterface* DormantFactory(const QString&, QObject* object) {
    if (g_listening || !object || !object->isWidgetType() || QAccessible::isActive()) return nullptr;
    return new Dormant(object);
}

class Listening : public QAccessible::ActivationObserver {
public:
    void accessibilityActiveChanged(bool active) override {
        g_listening = active;
        if (!active) return;
        const std::vector<Dormant*> gone(DormantOnes().begin(), DormantOnes().end());
        for (Dormant* d : gone) QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(d));
    }
};

}  // namespace

void QuietAccessibilityWhileUnused() {
    static Listening observer;
    g_listening = QAccessible::isActive();
    QAccessible::installActivationObserver(&observer);
    // Installed last, so asked before the toolkit's own factory.
    QAccessible::installFactory(&DormantFactory);
}

}  // namespace platform::ui::detail
