/*
 * Checks that the controls give no usable accessibility interface while accessibility is inactive,
 * and full answers once it is switched on. One page with a label and a button goes through both
 * phases, and a second label is then made while accessibility is active.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLabel>

#include "platform/ui/app.h"
#include "platform/ui/controls.h"
#include "platform/ui/messages.h"
#include "platform/ui/window.h"

namespace ui = platform::ui;

namespace {

// Returns the first top-level widget with exactly this title, or null; the test uses it to get
// from its ui::Window to the toolkit's widget.
QWidget* TopLevelTitled(const QString& title) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowTitle() == title) return w;
    return nullptr;
}

// Ends a test's pretended assistive technology whatever the test's outcome.
struct Listening {
    // The active state belongs to the whole process, so leaving it on would change what later
    // tests see.
    Listening() { QAccessible::setActive(true); }
    ~Listening() { QAccessible::setActive(false); }
};

// With no assistive technology the controls' state changes build no
// interfaces; once one starts, the same controls answer it in full.
TEST(Accessibility, ControlsAnswerOnceAnAssistiveTechnologyStarts) {
    ui::InitUi();
    // The first half means nothing if accessibility is already active, so the test stops here in
    // that case.
    ASSERT_FALSE(QAccessible::isActive());
    ui::Window page;
    ASSERT_TRUE(page.Create("accessible page", ui::WS_POPUP, {0, 0, 300, 200}, nullptr));
    ui::Static label;
    ui::Button button;
    ASSERT_TRUE(label.Create("付款金额", ui::WS_CHILD | ui::WS_VISIBLE, {10, 10, 200, 30}, &page, 11));
    ASSERT_TRUE(button.Create("确定", ui::WS_CHILD | ui::WS_VISIBLE, {10, 50, 100, 80}, &page, 12));
    page.ShowWindow(ui::SW_SHOW);
    // Text and enabled state change while nobody listens; the later checks expect the new values,
    // so the interfaces must read the control's present state.
    label.SetWindowText("付款金额：");
    button.EnableWindow(false);
    ui::PumpMessages();
    QWidget* top = TopLevelTitled(QStringLiteral("accessible page"));
    ASSERT_NE(top, nullptr);
    auto* qLabel = top->findChild<QLabel*>();
    auto* qButton = top->findChild<QAbstractButton*>();
    ASSERT_TRUE(qLabel && qButton);

    QAccessibleInterface* quiet = QAccessible::queryAccessibleInterface(qLabel);
    ASSERT_NE(quiet, nullptr);
    // The query gives an object rather than null, but one that reports itself invalid.
    EXPECT_FALSE(quiet->isValid());

    Listening on;
    // Asked again after the switch, since the interface obtained earlier was the invalid one.
    QAccessibleInterface* l = QAccessible::queryAccessibleInterface(qLabel);
    QAccessibleInterface* b = QAccessible::queryAccessibleInterface(qButton);
    ASSERT_TRUE(l && b);
    ASSERT_TRUE(l->isValid() && b->isValid());
    EXPECT_EQ(l->role(), QAccessible::StaticText);
    EXPECT_EQ(l->text(QAccessible::Name), QStringLiteral("付款金额："));
    EXPECT_EQ(b->role(), QAccessible::Button);
    EXPECT_EQ(b->text(QAccessible::Name), QStringLiteral("确定"));
    EXPECT_TRUE(b->state().disabled);
    // A control made while it listens is answered at once.
    ui::Static later;
    ASSERT_TRUE(later.Create("手续费", ui::WS_CHILD | ui::WS_VISIBLE, {10, 90, 200, 110}, &page, 13));
    QLabel* qLater = nullptr;
    // The page now holds two labels, so the one that is not qLabel must be the new one.
    for (QLabel* q : top->findChildren<QLabel*>())
        if (q != qLabel) qLater = q;
    ASSERT_NE(qLater, nullptr);
    QAccessibleInterface* n = QAccessible::queryAccessibleInterface(qLater);
    ASSERT_TRUE(n && n->isValid());
    EXPECT_EQ(n->text(QAccessible::Name), QStringLiteral("手续费"));
}

}  // namespace
