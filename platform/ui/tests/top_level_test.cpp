/*
 * Exercises top-level windows, modal dialogs, quit handling and first use of the UI layer on real
 * windows. A modal case posts its checks with RunOnUiThread before it calls DoModal, which blocks
 * its caller; the posted work then runs inside the modal loop, notes what it sees in locals and
 * ends the dialog, and the assertions follow the return. Small counting windows and event filters
 * turn input and block notices into numbers to compare. A pending quit and the first use of the UI
 * mark the whole process, so those cases run in death-test children that report through their exit
 * code.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "platform/ui/app.h"
#include "platform/ui/dialog.h"
#include "platform/ui/input_hooks.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/quit.h"
#include "platform/ui/testing.h"
#include "platform/ui/top_level.h"
#include "platform/ui/window.h"

namespace ui = platform::ui;
using namespace std::chrono_literals;

namespace {

// The caller owns the window, which goes when the pointer leaves its scope. A failed Create is
// only recorded as a test failure; the pointer returned is still not null.
std::unique_ptr<ui::Window> TopLevel(const std::string& title, bool show = true) {
    auto w = std::make_unique<ui::Window>();
    // The rectangle holds edges, not a size: 400 - 100 = 300 wide and 300 - 100 = 200 high, the
    // numbers the rectangle test expects.
    EXPECT_TRUE(w->Create(title, ui::WS_POPUP, {100, 100, 400, 300}, nullptr));
    if (show) w->ShowWindow(ui::SW_SHOW);
    return w;
}

// The order carries the proof: the hidden window is looked up while it is alone, which shows that
// hidden windows are found too. The shown one of the same title comes second and must then win.
TEST(TopLevel, FindsAWindowByTitlePreferringAShownOne) {
    ui::InitUi();
    auto hidden = TopLevel("岚帆台查找", false);
    EXPECT_EQ(ui::FindWindow("岚帆台查找"), hidden->GetSafeHwnd());
    auto shown = TopLevel("岚帆台查找");
    EXPECT_EQ(ui::FindWindow("岚帆台查找"), shown->GetSafeHwnd());
    EXPECT_EQ(ui::FindWindow("no such title"), 0u);
}

TEST(TopLevel, RestoresAMinimisedWindowAndNamesItsRunningModalAsLastPopup) {
    ui::InitUi();
    auto main = TopLevel("owner");
    ui::Hwnd h = main->GetSafeHwnd();
    // With no pop-up open a window is its own last active pop-up, so the result is a usable handle
    // without a special case.
    EXPECT_EQ(ui::GetLastActivePopup(h), h);
    ASSERT_TRUE(ui::ShowWindow(h, ui::SW_MINIMIZE));
    EXPECT_TRUE(ui::IsIconic(h));
    ASSERT_TRUE(ui::ShowWindow(h, ui::SW_SHOWNORMAL));
    EXPECT_FALSE(ui::IsIconic(h));
    EXPECT_TRUE(ui::IsWindowVisible(h));

    ui::Dialog popup(main.get());
    popup.SetTemplate("popup", ui::WS_POPUP | ui::WS_CAPTION, {200, 100});
    // Starts at 0, so posted work that never ran fails the check after DoModal.
    ui::Hwnd seen = 0;
    ui::RunOnUiThread([&] {
        seen = ui::GetLastActivePopup(h);
        EXPECT_TRUE(ui::SetForegroundWindow(seen));
        popup.EndDialog(ui::IDOK);
    });
    EXPECT_EQ(popup.DoModal(), ui::IDOK);
    EXPECT_NE(seen, 0u);
    EXPECT_NE(seen, h) << "the running modal dialog is the last active pop-up";
    // The dialog object is still alive here: it is the end of its run, not its destruction, that
    // makes the answer fall back to the window itself.
    EXPECT_EQ(ui::GetLastActivePopup(h), h);
    EXPECT_EQ(ui::GetLastActivePopup(0), 0u);
}

TEST(TopLevel, ChildrenByIdAndRectanglesByHandle) {
    ui::InitUi();
    auto main = TopLevel("parent");
    ui::Window child;
    ASSERT_TRUE(child.Create("", ui::WS_CHILD | ui::WS_VISIBLE, {10, 20, 60, 50}, main.get(), 1033));
    EXPECT_EQ(ui::GetDlgItem(main->GetSafeHwnd(), 1033), child.GetSafeHwnd());
    EXPECT_EQ(ui::GetDlgItem(main->GetSafeHwnd(), 1034), 0u);
    ui::Rect r;
    ASSERT_TRUE(ui::GetWindowRect(main->GetSafeHwnd(), r));
    // Compared with what the window's own method says rather than with 100, so the check does not
    // depend on where the display put the window.
    EXPECT_EQ(r.left, main->GetWindowRect().left);
    EXPECT_EQ(r.Width(), 300);
    EXPECT_EQ(r.Height(), 200);
    EXPECT_FALSE(ui::GetWindowRect(0, r));
}

TEST(TopLevel, WorkAreaLiesOnTheScreen) {
    ui::InitUi();
    ui::Rect r = ui::GetWorkArea();
    EXPECT_GT(r.Width(), 0);
    EXPECT_GT(r.Height(), 0);
    EXPECT_LE(r.Width(), ui::GetSystemMetrics(ui::SM_CXSCREEN));
}

// A window that asks to be dragged from every press on its surface.
class Draggable : public ui::Window {
protected:
    // The caption press is posted, not handled on the spot, so the drag begins only once the queue
    // is pumped. That is why the test pumps between the press and its check for an active drag.
    void OnLButtonDown(unsigned, ui::Point pt) override {
        PostMessage(ui::WM_NCLBUTTONDOWN, ui::HTCAPTION, ui::MakeLParam(pt.x, pt.y));
        Default();
    }
};

TEST(TopLevel, ACaptionDragFollowsTheMouseUntilRelease) {
    ui::InitUi();
    Draggable w;
    ASSERT_TRUE(w.Create("drag", ui::WS_POPUP, {50, 60, 350, 260}, nullptr));
    w.ShowWindow(ui::SW_SHOW);
    ui::Hwnd h = w.GetSafeHwnd();
    ui::testing::MouseDown(h, {10, 10});
    ui::PumpMessages();
    ASSERT_TRUE(ui::IsCaptionDragActive());
    ui::testing::MouseDrag(h, {40, 30});  // held: the window follows by (30, 20)
    ui::PumpMessages();
    // From the start at (50, 60): 50 + 30 = 80 and 60 + 20 = 80.
    EXPECT_EQ(w.GetWindowRect().left, 80);
    EXPECT_EQ(w.GetWindowRect().top, 80);
    // Points are relative to the window, which has moved: the mouse stayed at (90, 90) on the
    // screen, and that is (10, 10) from the new corner at (80, 80).
    ui::testing::MouseUp(h, {10, 10});
    ui::PumpMessages();
    EXPECT_FALSE(ui::IsCaptionDragActive());
    // A drag still running would carry the left edge on by 100 - 10 = 90, to 170.
    ui::testing::MouseMove(h, {100, 100});
    ui::PumpMessages();
    EXPECT_EQ(w.GetWindowRect().left, 80) << "no drag after the release";
}

TEST(ModalDialog, HidingItKeepsItsRunUntilEndDialog) {
    ui::InitUi();
    ui::Dialog dlg;
    dlg.SetTemplate("modal", ui::WS_POPUP | ui::WS_CAPTION, {200, 100});
    bool runningWhileHidden = false;
    // Two posted steps: the first hides the dialog and lets events run, the second looks at it in
    // a later turn of the loop. Had hiding ended the run, IsModal would be false by then and the
    // flag would stay unset.
    ui::RunOnUiThread([&] {
        dlg.ShowWindow(ui::SW_HIDE);
        ui::PumpMessagesFor(std::chrono::milliseconds(50));
        ui::RunOnUiThread([&] {
            runningWhileHidden = dlg.IsModal() && !dlg.IsWindowVisible();
            dlg.EndDialog(ui::IDOK);
        });
    });
    EXPECT_EQ(dlg.DoModal(), ui::IDOK);
    EXPECT_TRUE(runningWhileHidden) << "the hidden dialog's run went on";
}

// Counts the presses and keys that reach it.
class Counting : public ui::Window {
public:
    int presses = 0, keys = 0;

protected:
    // Counts before handing the message on, so a press counts even if the base class does nothing
    // with it. What modality holds back never gets here and leaves the counts alone.
    ui::LResult WindowProc(const ui::Message& m) override {
        if (m.id == ui::WM_LBUTTONDOWN) ++presses;
        if (m.id == ui::WM_KEYDOWN) ++keys;
        return ui::Window::WindowProc(m);
    }
};

// Counts the modal starts and ends a toolkit widget is told of.
class ModalChanges : public QObject {
public:
    int blocked = 0, unblocked = 0;

protected:
    // Returning false lets the event go on to the widget; the filter only watches.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::WindowBlocked) ++blocked;
        if (e->type() == QEvent::WindowUnblocked) ++unblocked;
        return false;
    }
};

// A click and a key as the display delivers them: to the toolkit's window.
void ClickAndType(QWindow* w) {
    // The events go to the QWindow and not to a widget, so the toolkit's own routing and modal
    // blocking lie in their path. sendEvent delivers before it returns, which lets the events live
    // on the stack.
    const QPointF at(20, 20);
    QMouseEvent press(QEvent::MouseButtonPress, at, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
    // The second button argument is the state after the event: the left button is down after the
    // press, none after the release.
    QMouseEvent release(QEvent::MouseButtonRelease, at, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(w, &release);
    QKeyEvent down(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QCoreApplication::sendEvent(w, &down);
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QCoreApplication::sendEvent(w, &up);
}

// The toolkit's top-level widget of a window, found by its title.
QWidget* TopLevelTitled(const QString& title) {
    // The first match wins, so a test must give its page a title that no other living top-level
    // widget has.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowTitle() == title) return w;
    return nullptr;
}

// A page shown as a top-level window, and the toolkit's widget of it.
QWidget* ShowPage(Counting& page, const char* title) {
    // Null stands for a failed Create as well as for a title not found, so callers assert on the
    // result. The title is the only link from the window to its widget and must be plain Latin-1.
    if (!page.Create(title, ui::WS_POPUP, {100, 100, 500, 400}, nullptr)) return nullptr;
    page.ShowWindow(ui::SW_SHOW);
    return TopLevelTitled(QString::fromLatin1(title));
}

// The first widget of that size inside `top`.
QWidget* WidgetSized(QWidget* top, QSize size) {
    // Searches the whole subtree, not just direct children. Child windows are told apart by size
    // alone, so the one sought needs a size that nothing else under the page has.
    for (QWidget* w : top->findChildren<QWidget*>())
        if (w->size() == size) return w;
    return nullptr;
}

TEST(ModalDialog, ThePageUnderItTakesNoInputAndItsToolkitWidgetsAreTold) {
    ui::InitUi();
    Counting page;
    QWidget* top = ShowPage(page, "page under");
    ASSERT_TRUE(top && top->windowHandle());
    // A widget of the toolkit's own inside the page (as a web view has).
    auto* own = new QWidget(top);
    // Lies clear of (20, 20), where ClickAndType presses, so the click would land on the page
    // itself.
    own->setGeometry(200, 200, 50, 50);
    own->show();
    ModalChanges told;
    own->installEventFilter(&told);
    ui::PumpMessages();

    ui::Dialog dlg(&page);
    dlg.SetTemplate("modal", ui::WS_POPUP | ui::WS_CAPTION, {200, 100});
    // -1 means never written: if the posted work did not run, the expected 0 cannot come about by
    // chance.
    int pressesWhileUp = -1, keysWhileUp = -1, blockedWhileUp = -1;
    ui::RunOnUiThread([&] {
        ClickAndType(top->windowHandle());
        // Lets anything the click and the key left in the queue arrive before the counts are read.
        ui::PumpMessages();
        pressesWhileUp = page.presses;
        keysWhileUp = page.keys;
        blockedWhileUp = told.blocked;
        dlg.EndDialog(ui::IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), ui::IDOK);
    EXPECT_EQ(pressesWhileUp, 0) << "a click reached the page under the modal dialog";
    EXPECT_EQ(keysWhileUp, 0) << "a key reached the page under the modal dialog";
    EXPECT_EQ(blockedWhileUp, 1);
    EXPECT_EQ(told.unblocked, 1);
    // The same input reaches the page once the dialog has ended.
    ClickAndType(top->windowHandle());
    ui::PumpMessages();
    // The control for the zeros above: the same events do arrive without a dialog, so it was the
    // modal run that held them back.
    EXPECT_EQ(page.presses, 1);
    EXPECT_EQ(page.keys, 1);
    // Deleted while its parent widget lives; Qt takes it off the parent's list, so the page's
    // teardown does not meet it again.
    delete own;
}

// A modal over a modal: a toolkit widget under a child of the page is told
// once of each, the inner end leaves the page blocked, and a child of the page
// destroyed or a modeless window opened meanwhile changes nothing.
TEST(ModalDialog, NestedOnesTellAToolkitWidgetUnderAChildOnce) {
    ui::InitUi();
    Counting page;
    QWidget* top = ShowPage(page, "nested under");
    ASSERT_TRUE(top);
    ui::Window child;
    // 200 - 10 = 190 wide and 200 - 20 = 180 high, the size its widget is found by below. The
    // sibling made next is 100 by 100 and cannot be mistaken for it.
    ASSERT_TRUE(child.Create("", ui::WS_CHILD | ui::WS_VISIBLE, {10, 20, 200, 200}, &page, 1033));
    // On the heap because the innermost step deletes it while both dialogs are up.
    auto* gone = new ui::Window;
    ASSERT_TRUE(gone->Create("", ui::WS_CHILD | ui::WS_VISIBLE, {250, 20, 350, 120}, &page, 1034));
    QWidget* childWidget = WidgetSized(top, QSize(190, 180));
    ASSERT_TRUE(childWidget);
    auto* own = new QWidget(childWidget);
    own->show();
    ModalChanges told;
    own->installEventFilter(&told);
    ui::PumpMessages();

    ui::Dialog outer(&page);
    outer.SetTemplate("outer", ui::WS_POPUP | ui::WS_CAPTION, {200, 100});
    ui::Dialog inner(&outer);
    inner.SetTemplate("inner", ui::WS_POPUP | ui::WS_CAPTION, {150, 80});
    int blockedInInner = -1, unblockedInInner = -1, unblockedAfterInner = -1;
    ui::LResult innerResult = 0;
    // The outer loop runs this block, which posts the next one and then enters inner.DoModal,
    // whose loop runs that. Once the inner dialog ends, control comes back here with the outer one
    // still modal, the moment at which the page must still be blocked.
    ui::RunOnUiThread([&] {
        // Posted from posted work, and run inside the inner dialog's loop.
        ui::RunOnUiThread([&] {
            delete gone;
            gone = nullptr;
            ui::Window modeless;
            modeless.Create("modeless", ui::WS_POPUP, {0, 0, 50, 50}, nullptr);
            modeless.ShowWindow(ui::SW_SHOW);
            ui::PumpMessages();
            blockedInInner = told.blocked;
            unblockedInInner = told.unblocked;
            modeless.DestroyWindow();
            inner.EndDialog(ui::IDOK);
        });
        innerResult = inner.DoModal();
        // An unblock notice wrongly queued by the inner end would arrive here, before the count is
        // taken.
        ui::PumpMessages();
        unblockedAfterInner = told.unblocked;
        outer.EndDialog(ui::IDCANCEL);
    });
    EXPECT_EQ(outer.DoModal(), ui::IDCANCEL);
    EXPECT_EQ(innerResult, ui::IDOK);
    EXPECT_EQ(blockedInInner, 1);
    EXPECT_EQ(unblockedInInner, 0);
    EXPECT_EQ(unblockedAfterInner, 0) << "the inner dialog's end unblocked the page under the outer one";
    // Two overlapping runs give one pair of notices in total: blocked at the outer start,
    // unblocked at the outer end.
    EXPECT_EQ(told.blocked, 1);
    EXPECT_EQ(told.unblocked, 1);
    delete own;
}

// Between modal runs over one page its tree changes: each toolkit widget in
// it is told once of each run, wherever it lies now.
TEST(ModalDialog, AToolkitWidgetAddedMovedOrMadeAWindowBetweenRunsIsToldOnceOfEach) {
    ui::InitUi();
    Counting page;
    QWidget* top = ShowPage(page, "changing under");
    ASSERT_TRUE(top);
    // Declared outside the cases that create them, so they stay in the page's tree for the cases
    // that follow.
    ui::Window child, later, loose, owned;
    ASSERT_TRUE(child.Create("", ui::WS_CHILD | ui::WS_VISIBLE, {10, 20, 200, 200}, &page, 1035));
    QWidget* childWidget = WidgetSized(top, QSize(190, 180));
    ASSERT_TRUE(childWidget);
    auto* holder = new QWidget(childWidget);  // a toolkit widget with one of its own inside
    auto* first = new QWidget(childWidget);
    // Set by the first case and deleted by the fourth.
    auto* added = static_cast<QWidget*>(nullptr);
    // One complete run: the end is posted first, so the dialog opens and closes at once, with one
    // block and one unblock for the page.
    const auto runModal = [&page] {
        ui::Dialog dlg(&page);
        dlg.SetTemplate("over", ui::WS_POPUP | ui::WS_CAPTION, {200, 100});
        ui::RunOnUiThread([&dlg] { dlg.EndDialog(ui::IDOK); });
        return dlg.DoModal();
    };
    ASSERT_EQ(runModal(), ui::IDOK);  // the page's widgets are found once
    // The cases share their widgets and run in this order, each starting from the tree the one
    // before left. Moving or removing one changes what later ones test.
    const struct {
        const char* name;
        std::function<QWidget*()> change;  // the widget to watch
    } cases[] = {
        {"added under a child window", [&] { return added = new QWidget(childWidget); }},
        {"moved under a toolkit widget",
         [&] {
             first->setParent(holder);
             return first;
         }},
        {"moved from it to the page",
         [&] {
             first->setParent(top);
             return first;
         }},
        {"gone beside another",
         [&] {
             delete added;
             return holder;
         }},
        {"inside a child window made after",
         [&] {
             later.Create("", ui::WS_CHILD | ui::WS_VISIBLE, {250, 20, 350, 120}, &page, 1036);
             QWidget* inside = WidgetSized(top, QSize(100, 100));
             return inside ? new QWidget(inside) : nullptr;
         }},
        {"made a window",
         [&] {
             // Changing the flags hides a widget, hence the show() after it. The case that turns
             // it back leaves it hidden and still expects the notices.
             first->setWindowFlags(Qt::Window);
             first->show();
             return first;
         }},
        {"made a child again",
         [&] {
             first->setWindowFlags(Qt::Widget);
             return first;
         }},
        // A shown widget whose window flag changes under the same parent
        // tells its parent nothing.
        {"a window there at the last run made a plain child",
         [&] {
             auto* w = new QWidget(childWidget, Qt::Window);
             w->show();
             // This run meets the widget as a window before it becomes a child; the next case
             // leaves such a run out. The cast gives both returns one type, which a lambda with a
             // deduced result needs.
             if (runModal() != ui::IDOK) return static_cast<QWidget*>(nullptr);
             w->setWindowFlags(Qt::Widget);
             return w;
         }},
        {"a window added since made a plain child",
         [&] {
             auto* w = new QWidget(childWidget, Qt::Window);
             w->show();
             ui::PumpMessages();
             w->setWindowFlags(Qt::Widget);
             return w;
         }},
        {"inside a child window made a window",
         [&] {
             loose.Create("", ui::WS_CHILD | ui::WS_VISIBLE, {250, 150, 330, 230}, &page, 1037);
             QWidget* host = WidgetSized(top, QSize(80, 80));
             // One run before the inner widget exists and one after, so both states of the child
             // window have been through a run when it turns into a window of its own.
             if (!host || runModal() != ui::IDOK) return static_cast<QWidget*>(nullptr);
             auto* inside = new QWidget(host);
             if (runModal() != ui::IDOK) return static_cast<QWidget*>(nullptr);
             host->setWindowFlags(Qt::Window);
             host->show();
             return inside;
         }},
        {"inside an owned window made a child window",
         [&] {
             // A window of its own at first, so it is found by title and not by size among the
             // page's children.
             owned.Create("owned under", ui::WS_POPUP, {0, 0, 70, 70}, &page);
             owned.ShowWindow(ui::SW_SHOW);
             QWidget* host = TopLevelTitled(QStringLiteral("owned under"));
             if (!host) return static_cast<QWidget*>(nullptr);
             auto* inside = new QWidget(host);
             if (runModal() != ui::IDOK) return static_cast<QWidget*>(nullptr);
             host->setWindowFlags(Qt::Widget);
             host->show();
             return inside;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget* watched = c.change();
        ASSERT_TRUE(watched);
        ModalChanges told;
        // Installed after the change, with a fresh counter, so the runs some changes make
        // themselves are not counted.
        watched->installEventFilter(&told);
        ui::PumpMessages();
        EXPECT_EQ(runModal(), ui::IDOK);
        ui::PumpMessages();
        EXPECT_EQ(told.blocked, 1);
        EXPECT_EQ(told.unblocked, 1);
        watched->removeEventFilter(&told);
    }
    // Before its former parent: a widget deletes its children, so if this one still lay in the
    // holder, the other order would delete it twice.
    delete first;
    delete holder;
}

// An owned window gets a taskbar button only as an application window; a tool
// window never does.
TEST(TopLevel, TaskbarButtonsOfOwnerlessOwnedAndToolWindows) {
    auto owner = TopLevel("owner");
    ui::Dialog owned(owner.get()), flagged(owner.get());
    for (ui::Dialog* d : {&owned, &flagged}) {
        d->SetTemplate("owned", ui::WS_POPUP | ui::WS_CAPTION, {100, 60});
        ASSERT_TRUE(d->CreateModeless());
        // Hidden first, so the flag below is set on a window not yet on show and has to hold when
        // it is shown.
        d->ShowWindow(ui::SW_HIDE);
    }
    ui::SetAppWindow(flagged.GetSafeHwnd());
    flagged.ShowWindow(ui::SW_SHOW);
    auto tool = TopLevel("tool", false);
    ui::SetToolWindow(tool->GetSafeHwnd());
    EXPECT_TRUE(ui::HasTaskbarButton(owner->GetSafeHwnd()));
    EXPECT_FALSE(ui::HasTaskbarButton(owned.GetSafeHwnd()));
    EXPECT_TRUE(ui::HasTaskbarButton(flagged.GetSafeHwnd()));
    EXPECT_TRUE(flagged.IsWindowVisible());
    EXPECT_EQ(flagged.GetParent(), owner.get()) << "still owned";
    EXPECT_FALSE(ui::HasTaskbarButton(tool->GetSafeHwnd()));
    EXPECT_FALSE(ui::HasTaskbarButton(0));
}

// The request is permanent for the process: checked in a child process.
TEST(QuitDeathTest, APendingQuitEndsTheRunningAndEveryLaterModalLoop) {
    // This style starts the test program anew for the child, so it does not inherit threads or UI
    // state from earlier tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ui::InitUi();
            ui::Dialog first;
            first.SetTemplate("first", ui::WS_POPUP, {100, 100});
            ui::RunOnUiThread([&] {
                first.ShowWindow(ui::SW_HIDE);  // a hidden modal run ends too
                // With code 3 both modal runs return -1 and RunMessageLoop returns 3. Nothing ever
                // ends the second dialog, so it returns only because the quit stays pending.
                ui::PostQuitMessage(3);
            });
            int a = first.DoModal();
            ui::Dialog later;
            later.SetTemplate("later", ui::WS_POPUP, {100, 100});
            int b = later.DoModal();
            int loop = ui::RunMessageLoop();
            std::_Exit(
                a == -1 && b == -1 && loop == 3 && ui::IsQuitPending() && ui::PendingQuitCode() == 3 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// A worker that only looks for windows before the program's UI is up finds
// none and leaves the UI thread to the program's own thread: its window's
// rectangle is then read as after InitUi(), not waited for from the worker.
TEST(FirstUseDeathTest, AWorkersEarlyLookupLeavesTheUiThreadToTheProgramsOwnThread) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The process id fills the upper 32 bits and 1 the lower: for process 5 that is 0x500000001.
    // The child runs the test body again from the top, so the handle carries the child's own id.
    const ui::Hwnd ownHandle = ui::Hwnd(::getpid()) << 32 | 1;
    const struct {
        const char* name;
        std::function<bool()> lookup;  // true: answered as for no window
    } cases[] = {
        {"FindWindow", [] { return ui::FindWindow("none yet") == 0; }},
        {"IsWindowVisible", [&] { return !ui::IsWindowVisible(ownHandle); }},
        {"TopLevelWindowOfProcess",
         [] { return ui::TopLevelWindowOfProcess(std::uint32_t(::getpid())) == 0; }},
        {"GetForegroundWindow", [] { return ui::GetForegroundWindow() == 0; }},
        {"HasTaskbarButton", [&] { return !ui::HasTaskbarButton(ownHandle); }},
        {"SetAppWindow",
         [&] {
             // It gives no answer to check, so it is enough that the call returns.
             ui::SetAppWindow(ownHandle);
             return true;
         }},
        {"RegisterHotKey", [&] { return !ui::RegisterHotKey(ownHandle, 1, ui::MOD_CONTROL, 'K'); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // First use happens once in a process, so each lookup gets a child of its own. The window
        // made after the worker has ended must be at left 30, 130 - 30 = 100 wide, visible, and on
        // the UI thread, which is then this one.
        EXPECT_EXIT(
            {
                std::thread([] {
                    // A watchdog: a deadlock ends with status 2 after ten seconds and fails the
                    // case instead of hanging it. It is detached, and a normal _Exit ends it
                    // early.
                    std::this_thread::sleep_for(10s);
                    std::_Exit(2);  // the program's thread waits for the worker's loop
                }).detach();
                bool found = true;
                std::thread([&] { found = c.lookup(); }).join();
                ui::Window w;
                bool ok = w.Create("first use", ui::WS_POPUP, {30, 40, 130, 90}, nullptr);
                w.ShowWindow(ui::SW_SHOW);
                ui::Rect r;
                ok = ok && ui::GetWindowRect(w.GetSafeHwnd(), r) && r.left == 30 && r.Width() == 100 &&
                     ui::IsWindowVisible(w.GetSafeHwnd()) && ui::IsUiThread();
                std::_Exit(found && ok ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

// A box asked for once the program quits is answered 0 at once, on the UI
// thread and from a worker, and nobody (not even a test's hook) is asked.
TEST(QuitDeathTest, MessageBoxesReturnAtOnceOncePendingQuit) {
    // Before the quit the hook answers, which makes one call. The two boxes after it must give 0
    // and leave the count at 1. The UI thread pumps while it waits, so a worker's box that needs
    // that thread could not block the test.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ui::InitUi();
            int asked = 0;
            ui::SetMessageBoxHook([&](const ui::MessageBoxCall&) {
                ++asked;
                // Not 0, so an answer of 0 cannot have come from the hook.
                return ui::IDYES;
            });
            const bool before = ui::MessageBox(0, "q", "c", ui::MB_YESNO) == ui::IDYES;
            ui::PostQuitMessage(0);
            const int onUi = ui::MessageBox(0, "q", "c", ui::MB_YESNO);
            std::atomic<int> fromWorker{-1};
            std::thread worker([&] { fromWorker = ui::MessageBox(0, "w", "c", ui::MB_OK); });
            while (fromWorker == -1) ui::PumpMessages();
            worker.join();
            std::_Exit(before && onUi == 0 && fromWorker == 0 && asked == 1 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
