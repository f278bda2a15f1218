#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QWindow>

#include <spawn.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <fstream>
#include <thread>

#include "platform/module.h"
#include "platform/ui/app.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/messages.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/quit.h"
#include "platform/ui/testing.h"
#include "platform/ui/window.h"
#include "platform/ui/window_tree.h"
#include "paint_counted.h"
#include "testkit/temp_dir.h"

extern char** environ;

namespace ui = platform::ui;
using namespace std::chrono_literals;

namespace {

constexpr std::uint32_t kTextMsg = ui::WM_USER + 1;
constexpr std::uint32_t kAskMsg = ui::WM_USER + 2;
constexpr std::uint32_t kAskBackMsg = ui::WM_USER + 3;  // lParam: a window to ask in turn

class Recorder : public ui::Window {
public:
    std::vector<ui::Message> got;
    std::vector<std::uintptr_t> timers;
    int leaves = 0;
    int hovers = 0;
    bool trackOnMove = true;
    std::thread::id handlerThread;

protected:
    ui::LResult WindowProc(const ui::Message& m) override {
        if (m.id == kTextMsg) {
            got.push_back(m);
            return 0;
        }
        if (m.id == kAskMsg) {
            handlerThread = std::this_thread::get_id();
            return ui::LResult(m.wParam * 2);
        }
        if (m.id == kAskBackMsg) return ui::SendMessage(ui::Hwnd(m.lParam), kAskMsg, m.wParam) + 1;
        return Window::WindowProc(m);
    }
    void OnTimer(std::uintptr_t id) override { timers.push_back(id); }
    void OnMouseMove(unsigned, ui::Point) override {
        if (trackOnMove) TrackMouseEvent(ui::TME_LEAVE | ui::TME_HOVER, 20);
    }
    void OnMouseLeave() override { ++leaves; }
    void OnMouseHover(unsigned, ui::Point) override { ++hovers; }
    ui::LResult OnCopyData(ui::Hwnd from, std::uintptr_t kind,
                           const std::vector<std::uint8_t>& bytes) override {
        ui::Message m;
        m.id = ui::WM_COPYDATA;
        m.wParam = from;
        m.lParam = ui::LParam(kind);
        m.data = bytes;
        got.push_back(m);
        return ui::LResult(bytes.size());
    }
};

std::unique_ptr<Recorder> makeWindow() {
    auto w = std::make_unique<Recorder>();
    EXPECT_TRUE(w->Create("rec", ui::WS_POPUP | ui::WS_VISIBLE, {10, 10, 110, 60}, nullptr));
    return w;
}

}  // namespace

TEST(WindowMessages, PostedTextIsACopyAndArrivesOnTheUiThread) {
    auto w = makeWindow();
    ui::Hwnd h = w->GetSafeHwnd();
    ASSERT_NE(h, 0u);
    EXPECT_EQ(ui::ProcessOfWindow(h), std::uint32_t(::getpid()));
    std::thread worker([h] {
        std::string code = "15";
        EXPECT_TRUE(ui::PostTextMessage(h, kTextMsg, code, 0, 1));
        code = "99";  // the sender reuses its buffer at once
        EXPECT_TRUE(ui::PostMessage(h, kTextMsg, 7, 0));
    });
    worker.join();
    ASSERT_TRUE(ui::PumpMessagesUntil([&] { return w->got.size() == 2; }, 2s));
    EXPECT_EQ(w->got[0].text, "15");
    EXPECT_EQ(w->got[0].lParam, 1);
    EXPECT_EQ(w->got[1].wParam, 7u);

    w->DestroyWindow();
    EXPECT_FALSE(ui::IsWindow(h));
    EXPECT_FALSE(ui::PostMessage(h, kTextMsg));
}

TEST(WindowMessages, SendFromWorkerRunsOnUiThreadAndWaits) {
    auto w = makeWindow();
    ui::Hwnd h = w->GetSafeHwnd();
    std::atomic<ui::LResult> result{0};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        result = ui::SendMessage(h, kAskMsg, 21);
        done = true;
    });
    ASSERT_TRUE(ui::PumpMessagesUntil([&] { return done.load(); }, 2s));
    worker.join();
    EXPECT_EQ(result.load(), 42);
    EXPECT_EQ(w->handlerThread, std::this_thread::get_id());
    // On the UI thread itself the handler runs at once.
    EXPECT_EQ(ui::SendMessage(h, kAskMsg, 5), 10);
    // A window that is gone answers 0 and a timed send gives up.
    w->DestroyWindow();
    EXPECT_EQ(ui::SendMessage(h, kAskMsg, 5), 0);
    EXPECT_FALSE(ui::SendMessageTimeout(h, kAskMsg, 5, 0, 50ms).has_value());
}

// Windows destroyed where no loop runs are freed by the next pump; one
// destroyed inside a handler outlives that handler's own pumping.
TEST(WindowMessages, DestroyedWindowsAreFreedByThePumpNotUnderTheirHandler) {
    ui::PumpMessages();
    const auto widgets = [] { return QGuiApplication::allWindows().size(); };
    const auto before = widgets();
    for (int round = 0; round < 3; ++round) {
        auto a = makeWindow();
        auto b = makeWindow();
        a->DestroyWindow();
        b->DestroyWindow();
        ui::PumpMessages();
        ASSERT_EQ(widgets(), before) << "round " << round;
    }
    auto w = makeWindow();
    bool ran = false;
    qsizetype inside = 0;
    ui::RunOnUiThread([&] {
        w->DestroyWindow();
        ui::PumpMessages();
        inside = widgets();
        ran = true;
    });
    ASSERT_TRUE(ui::PumpMessagesUntil([&] { return ran; }, 2s));
    EXPECT_EQ(inside, before + 1);
    ui::PumpMessages();
    EXPECT_EQ(widgets(), before);
}

// A page's controls go with the page's toolkit object; a control made again
// after that and destroyed on its own still goes.
TEST(WindowMessages, DestroyedChildWindowsAreFreedWithTheirParentOrAlone) {
    auto host = makeWindow();
    ui::PumpMessages();
    const auto before = QApplication::allWidgets().size();
    ui::Window page;
    ui::Static label;
    ui::Button button;
    ASSERT_TRUE(page.Create("", ui::WS_CHILD | ui::WS_VISIBLE, {0, 0, 100, 50}, host.get()));
    ASSERT_TRUE(label.Create("a", ui::WS_CHILD | ui::WS_VISIBLE, {0, 0, 40, 20}, &page, 1));
    ASSERT_TRUE(button.Create("b", ui::WS_CHILD | ui::WS_VISIBLE, {0, 20, 40, 40}, &page, 2));
    page.DestroyWindow();
    EXPECT_EQ(label.GetSafeHwnd(), 0u);
    ui::PumpMessages();
    EXPECT_EQ(QApplication::allWidgets().size(), before);
    ASSERT_TRUE(label.Create("a", ui::WS_CHILD | ui::WS_VISIBLE, {0, 0, 40, 20}, host.get(), 1));
    label.DestroyWindow();
    ui::PumpMessages();
    EXPECT_EQ(QApplication::allWidgets().size(), before);
}

// Work a plug-in's worker queued goes with the library's last free, while its
// code is still there to destroy it; the host's work around it keeps its order.
std::vector<int> g_workLog;  // UI thread only
void RecordWork(int step) {
    g_workLog.push_back(step);
}

TEST(WindowMessages, WorkALibraryLeftQueuedGoesWithItsLastFree) {
    const struct {
        int holders;
        std::vector<int> atFree, afterPump;
    } cases[] = {
        {1, {20}, {20, 1, 3}},   // the last holder: dropped at once, never run
        {2, {}, {1, 2, 20, 3}},  // another holder keeps it: run in order
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.holders);
        ui::PumpMessages();
        g_workLog.clear();
        std::vector<platform::Module> holders(std::size_t(c.holders));
        for (auto& m : holders) ASSERT_EQ(m.Load(QUEUED_WORK_PLUGIN), platform::ModuleError::Ok);
        auto post = holders[0].FindAs<void (*)(void (*)(int))>("PostFromWorker");
        ASSERT_NE(post, nullptr);
        ui::RunOnUiThread([] { RecordWork(1); });
        post(&RecordWork);
        ui::RunOnUiThread([] { RecordWork(3); });
        holders[0].Free();
        EXPECT_EQ(g_workLog, c.atFree);
        ui::PumpMessagesUntil([&] { return g_workLog.size() >= c.afterPump.size(); }, 2s);
        EXPECT_EQ(g_workLog, c.afterPump);
    }
}

TEST(WindowMessages, TimersFireUntilKilled) {
    auto w = makeWindow();
    w->SetTimer(3, 5);
    ASSERT_TRUE(ui::PumpMessagesUntil([&] { return w->timers.size() >= 2; }, 2s));
    w->KillTimer(3);
    std::size_t n = w->timers.size();
    ui::PumpMessagesFor(40ms);
    EXPECT_EQ(w->timers.size(), n);
    EXPECT_EQ(w->timers.front(), 3u);
}

TEST(WindowMessages, LeaveAndHoverComeOnlyWhenTracked) {
    auto w = makeWindow();
    ui::Hwnd h = w->GetSafeHwnd();
    ui::testing::MouseMove(h, {5, 5});
    ASSERT_TRUE(ui::PumpMessagesUntil([&] { return w->hovers == 1; }, 2s));
    ui::testing::MouseLeave(h);
    EXPECT_EQ(w->leaves, 1);
    // Without a new request nothing more is reported.
    w->trackOnMove = false;
    ui::testing::MouseMove(h, {6, 6});
    ui::testing::MouseLeave(h);
    ui::PumpMessagesFor(40ms);
    EXPECT_EQ(w->leaves, 1);
    EXPECT_EQ(w->hovers, 1);
}

namespace {
class CloseDialog : public ui::Dialog {
public:
    using ui::Dialog::Dialog;
    bool endInInit = false;
    int inits = 0;

protected:
    bool OnInitDialog() override {
        ++inits;
        if (endInInit) EndDialog(ui::IDOK);
        return true;
    }
};
}  // namespace

TEST(WindowDialogs, ModalLoopEndsByPostedCloseOrEarlyEnd) {
    CloseDialog d;
    d.SetTemplate("wait", ui::WS_POPUP, {200, 80});
    std::atomic<bool> ready{false};
    std::thread closer([&] {
        ui::Hwnd h = 0;
        while (!(h = d.GetSafeHwnd())) std::this_thread::sleep_for(1ms);
        ready = true;
        ui::PostMessage(h, ui::WM_CLOSE);
    });
    EXPECT_EQ(d.DoModal(), ui::IDCANCEL);
    closer.join();
    EXPECT_FALSE(d.IsWindow());

    // Ended before the loop starts: DoModal returns at once.
    d.endInInit = true;
    EXPECT_EQ(d.DoModal(), ui::IDOK);
    EXPECT_EQ(d.inits, 2);
}

namespace {
// What a dialog and its page hear of showing, hiding and their end, in order.
class LoggedPage : public ui::Dialog {
public:
    LoggedPage(ui::Window* parent, std::vector<std::string>& log) : Dialog(parent), log_(log) {}

protected:
    void OnShowWindow(bool show, unsigned status) override {
        log_.push_back(show ? "page shown" : "page hidden");
        Dialog::OnShowWindow(show, status);
    }
    void OnDestroy() override { log_.push_back("page destroyed"); }

private:
    std::vector<std::string>& log_;
};

class LoggedDialog : public ui::Dialog {
public:
    std::vector<std::string> log;
    LoggedPage page{this, log};

    LoggedDialog() { SetTemplate("logged", ui::WS_POPUP | ui::WS_CAPTION, {200, 80}); }
    ~LoggedDialog() override { DestroyWindow(); }

protected:
    bool OnInitDialog() override {
        page.SetTemplate("", ui::WS_CHILD | ui::WS_VISIBLE, {60, 30});
        page.CreateModeless();
        return true;
    }
    void OnShowWindow(bool show, unsigned status) override {
        log.push_back(show ? "dialog shown" : "dialog hidden");
        Dialog::OnShowWindow(show, status);
    }
    void OnDestroy() override { log.push_back("dialog destroyed"); }
    ui::LResult WindowProc(const ui::Message& m) override {
        if (m.id == ui::WM_WINDOWPOSCHANGING) log.push_back("dialog placed");
        return Dialog::WindowProc(m);
    }
};

std::vector<std::string> After(const std::vector<std::string>& log, const std::string& mark) {
    auto at = std::find(log.begin(), log.end(), mark);
    return at == log.end() ? std::vector<std::string>{"no " + mark}
                           : std::vector<std::string>(at + 1, log.end());
}
}  // namespace

// A dialog's end, modal or modeless, hides it as the system's dialog manager
// does, without WM_SHOWWINDOW to it or its pages, and so does a destroy;
// ShowWindow still sends it. The modeless one stays made.
TEST(WindowDialogs, AModalEndAndADestroyHideWithoutShowWindow) {
    ui::InitUi();
    enum class End { EndDialog, PostedClose, Destroy, ModelessEnd };
    for (const End end : {End::EndDialog, End::PostedClose, End::Destroy, End::ModelessEnd}) {
        SCOPED_TRACE(int(end));
        LoggedDialog d;
        auto run = [&] {
            d.ShowWindow(ui::SW_HIDE);
            d.ShowWindow(ui::SW_SHOW);
            d.log.push_back("end");
            if (end == End::EndDialog || end == End::ModelessEnd) d.EndDialog(ui::IDOK);
            if (end == End::PostedClose) d.PostMessage(ui::WM_CLOSE);
            if (end == End::Destroy) d.DestroyWindow();
        };
        if (end == End::ModelessEnd) {
            ASSERT_TRUE(d.CreateModeless());
            run();
            ui::PumpMessages();
            EXPECT_TRUE(d.IsWindow());
            EXPECT_FALSE(d.IsWindowVisible());
            EXPECT_EQ(After(d.log, "end"), std::vector<std::string>{}) << ::testing::PrintToString(d.log);
            d.ShowWindow(ui::SW_SHOW);
            EXPECT_EQ(After(d.log, "end"),
                      (std::vector<std::string>{"page shown", "dialog placed", "dialog shown"}))
                << ::testing::PrintToString(d.log);
            continue;
        }
        if (end == End::Destroy) {
            ASSERT_TRUE(d.CreateModeless());
            run();
        } else {
            ui::RunOnUiThread(run);
            EXPECT_EQ(d.DoModal(), end == End::EndDialog ? ui::IDOK : ui::IDCANCEL);
        }
        EXPECT_EQ(std::count(d.log.begin(), d.log.end(), "dialog hidden"), 1)
            << ::testing::PrintToString(d.log);
        EXPECT_EQ(After(d.log, "end"), (std::vector<std::string>{"page destroyed", "dialog destroyed"}))
            << ::testing::PrintToString(d.log);
    }
}

// The runs inside a modal dialog, a hidden one among them, end as their Cancel
// does; the dialog they were counted from runs on.
TEST(WindowDialogs, TheModalRunsInsideADialogEndAsCancelled) {
    ui::InitUi();  // the work below is queued before any window is made
    ui::Dialog outer, middle, inner;
    for (ui::Dialog* d : {&outer, &middle, &inner}) d->SetTemplate("run", ui::WS_POPUP, {120, 60});
    std::vector<int> counts, results;
    ui::RunOnUiThread([&] {
        ui::RunOnUiThread([&] {
            ui::RunOnUiThread([&] {
                inner.ShowWindow(ui::SW_HIDE);  // hidden, its run goes on
                counts = {ui::ModalRunsAbove(0), ui::ModalRunsAbove(outer.GetSafeHwnd()),
                          ui::ModalRunsAbove(inner.GetSafeHwnd())};
                ui::EndModalRunsAbove(outer.GetSafeHwnd());
            });
            results.push_back(inner.DoModal());
            results.push_back(ui::ModalRunsAbove(0));
        });
        results.push_back(middle.DoModal());
        results.push_back(ui::ModalRunsAbove(0));
        outer.EndDialog(ui::IDOK);
    });
    results.push_back(outer.DoModal());
    EXPECT_EQ(counts, (std::vector<int>{3, 2, 0}));
    EXPECT_EQ(results, (std::vector<int>{ui::IDCANCEL, 2, ui::IDCANCEL, 1, ui::IDOK}));
    EXPECT_EQ(ui::ModalRunsAbove(0), 0);
}

// Made hidden beforehand: initialised once, shown only by the modal run that
// takes it, and gone after it like any modal window; the run after makes its own.
TEST(WindowDialogs, AHiddenMadeDialogIsTheNextModalRunsWindow) {
    CloseDialog d;
    d.SetTemplate("made", ui::WS_POPUP | ui::WS_CAPTION, {200, 80});
    ASSERT_TRUE(d.CreateHidden());
    ASSERT_TRUE(d.CreateHidden());  // made already: left as it is
    const ui::Hwnd made = d.GetSafeHwnd();
    EXPECT_EQ(d.inits, 1);
    EXPECT_FALSE(d.IsWindowVisible());
    ui::PumpMessages();
    EXPECT_FALSE(d.IsWindowVisible());
    auto endWhenShown = [&](ui::Hwnd& shown) {
        shown = 0;
        return std::thread([&] {
            while (!shown) {
                ui::RunOnUiThreadAndWait([&] {
                    if (d.IsWindow() && d.IsWindowVisible()) shown = d.GetSafeHwnd();
                });
                std::this_thread::sleep_for(1ms);
            }
            ui::PostMessage(shown, ui::WM_CLOSE);
        });
    };
    ui::Hwnd shown = 0;
    std::thread closer = endWhenShown(shown);
    EXPECT_EQ(d.DoModal(), ui::IDCANCEL);
    closer.join();
    EXPECT_EQ(shown, made);
    EXPECT_EQ(d.inits, 1);
    EXPECT_FALSE(d.IsWindow());

    closer = endWhenShown(shown);
    EXPECT_EQ(d.DoModal(), ui::IDCANCEL);
    closer.join();
    EXPECT_NE(shown, made);
    EXPECT_EQ(d.inits, 2);

    // Ended in its own OnInitDialog: nothing is left for a run to take.
    d.endInInit = true;
    EXPECT_FALSE(d.CreateHidden());
    d.DestroyWindow();
    EXPECT_EQ(d.DoModal(), ui::IDOK);
    EXPECT_EQ(d.inits, 4);
}

// Making a window that is not shown paints nothing of its owner, nor of the
// owner's children.
TEST(WindowDialogs, AHiddenMadeDialogCostsItsOwnerNoPaint) {
    uitest::PaintCounted owner, page, child;
    ASSERT_TRUE(owner.Create("owner", ui::WS_POPUP | ui::WS_VISIBLE, {0, 0, 200, 120}, nullptr));
    ASSERT_TRUE(page.Create("p", ui::WS_CHILD | ui::WS_VISIBLE, {0, 0, 150, 100}, &owner));
    ASSERT_TRUE(child.Create("c", ui::WS_CHILD | ui::WS_VISIBLE, {10, 10, 60, 40}, &page));
    ui::PumpMessages();
    ASSERT_TRUE(ui::PumpMessagesUntil([&] { return owner.paints > 0 && child.paints > 0; }, std::chrono::seconds(5)));
    ui::PumpMessages();
    const int ownerPaints = owner.paints, pagePaints = page.paints, childPaints = child.paints;
    const auto windows = QGuiApplication::allWindows().size();
    CloseDialog d(&owner);
    d.SetTemplate("made", ui::WS_POPUP | ui::WS_CAPTION, {100, 60});
    ASSERT_TRUE(d.CreateHidden());
    ui::PumpMessagesUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(owner.paints, ownerPaints);
    EXPECT_EQ(child.paints, childPaints);
    EXPECT_EQ(page.paints, pagePaints);
    // One system window more, the dialog's: the owner's children get none
    // (with one of their own each, every repaint of one paints the owner whole).
    EXPECT_EQ(QGuiApplication::allWindows().size(), windows + 1);
}

TEST(WindowDialogs, EnterAndEscapeGiveOkAndCancel) {
    struct Modeless : ui::Dialog {
        int ok = 0, cancel = 0;
        void OnOK() override { ++ok; }
        void OnCancel() override { ++cancel; }
    } d;
    d.SetTemplate("modeless", ui::WS_POPUP | ui::WS_CAPTION, {200, 80});
    ASSERT_TRUE(d.CreateModeless());
    EXPECT_TRUE(d.IsWindowVisible());
    ui::testing::PressKey(d.GetSafeHwnd(), 0x0D);
    ui::testing::PressKey(d.GetSafeHwnd(), 0x1B);
    EXPECT_EQ(d.ok, 1);
    EXPECT_EQ(d.cancel, 1);
}

// A child made without the visible style stays hidden until shown, whether
// its dialog was shown before or after it was made.
TEST(WindowDialogs, AChildMadeWithoutTheVisibleStyleStaysHiddenUntilShown) {
    struct Case {
        bool madeBeforeTheDialogShows, visibleStyle;
    };
    for (const Case c : {Case{true, false}, Case{true, true}, Case{false, false}, Case{false, true}}) {
        SCOPED_TRACE(std::string(c.madeBeforeTheDialogShows ? "made in OnInitDialog" : "made after") +
                     (c.visibleStyle ? ", visible style" : ", no visible style"));
        struct Page : ui::Dialog {
            Case c{};
            ui::Static child;
            void Make() {
                child.Create("tip", ui::WS_CHILD | (c.visibleStyle ? ui::WS_VISIBLE : 0u), {10, 10, 60, 30}, this, 7);
            }
            bool OnInitDialog() override {
                if (c.madeBeforeTheDialogShows) Make();
                return true;
            }
        } d;
        d.c = c;
        d.SetTemplate("page", ui::WS_POPUP | ui::WS_CAPTION, {200, 80});
        ASSERT_TRUE(d.CreateModeless());
        ASSERT_TRUE(d.IsWindowVisible());
        if (!c.madeBeforeTheDialogShows) d.Make();
        EXPECT_EQ(d.child.IsWindowVisible(), c.visibleStyle);
        d.child.ShowWindow(ui::SW_SHOW);
        EXPECT_TRUE(d.child.IsWindowVisible());
        d.DestroyWindow();
    }
}

TEST(WindowDialogs, ChildDialogsArePagesInsideTheirParent) {
    auto host = makeWindow();
    ui::Dialog page(host.get());
    page.SetTemplate("", ui::WS_CHILD | ui::WS_VISIBLE, {60, 30});
    ASSERT_TRUE(page.CreateModeless());
    EXPECT_EQ(page.GetParent(), host.get());
    ui::Rect r = page.GetWindowRect();
    host->ScreenToClient(r);
    EXPECT_EQ(r, (ui::Rect{0, 0, 60, 30}));
    page.MoveWindow(20, 10, 60, 30);
    EXPECT_EQ(host->ChildWindowFromPoint({25, 15}), &page);
}

// A tip in a colour of its own draws its text in it; without one, in the standard colour.
TEST(WindowToolTips, TextColourOfTheTip) {
    auto w = makeWindow();
    const auto hasBlue = [](const ui::Image& tip) {
        for (int y = 0; y < tip.GetHeight(); ++y)
            for (int x = 0; x < tip.GetWidth(); ++x) {
                const ui::ColorRef c = tip.GetPixel(x, y);
                if (ui::GetBValue(c) > 200 && ui::GetRValue(c) < 80 && ui::GetGValue(c) < 80) return true;
            }
        return false;
    };
    EXPECT_TRUE(ui::testing::RenderToolTip(w->GetSafeHwnd()).IsNull()) << "no tip";
    w->SetToolTip("不能使用该方式", 150);
    EXPECT_FALSE(hasBlue(ui::testing::RenderToolTip(w->GetSafeHwnd())));
    w->SetToolTipTextColor(ui::Rgb(0, 0, 255));
    EXPECT_EQ(w->GetToolTip(), "不能使用该方式") << "the text stays plain";
    EXPECT_EQ(w->GetToolTipDelay(), 150);
    EXPECT_TRUE(hasBlue(ui::testing::RenderToolTip(w->GetSafeHwnd())));
    w->SetToolTip("<b>&", 150);  // a later text keeps the colour and is no markup
    EXPECT_TRUE(hasBlue(ui::testing::RenderToolTip(w->GetSafeHwnd())));
}

// Dialog units follow the template's font: a larger font gives larger units.
TEST(WindowDialogs, DialogUnitsFollowTheTemplateFont) {
    ui::Dialog plain, large;
    EXPECT_EQ(plain.MapDialogRect({0, 0, 4, 8}), (ui::Rect{0, 0, 6, 13})) << "the standard base units";
    ui::LogFont big;
    big.lfHeight = -24;
    big.SetFaceName("宋体");
    large.SetTemplateFont(big);
    const ui::Rect r = large.MapDialogRect({4, 8, 40, 80});
    EXPECT_GT(r.Width(), 54);
    EXPECT_GT(r.Height(), 72 * 13 / 8);
    EXPECT_EQ(r.left * 9, r.right - r.left) << "one scale for every coordinate";
}

// A template's FONT line in points gives the base units the system takes
// from that font on a 96-dots-an-inch screen.
TEST(WindowDialogs, TemplateFontsInPointsGiveTheirBaseUnits) {
    struct Case {
        int points;
        ui::Rect units;  // of 4 x 8 dialog units
    } cases[] = {{9, {0, 0, 6, 12}}, {10, {0, 0, 7, 13}}, {11, {0, 0, 8, 15}}, {12, {0, 0, 8, 16}}};
    for (const Case& c : cases) {
        ui::Dialog d;
        d.SetTemplateFont("宋体", c.points);
        EXPECT_EQ(d.MapDialogRect({0, 0, 4, 8}), c.units) << c.points;
    }
}

// A host reaches the controls of a page nested in a page by walking handles.
TEST(WindowDialogs, ChildListingWalksNestedPagesDepthFirst) {
    auto host = makeWindow();
    ui::Dialog outer(host.get()), inner(&outer);
    outer.SetTemplate("outer", ui::WS_CHILD | ui::WS_VISIBLE, {100, 50});
    inner.SetTemplate("inner", ui::WS_CHILD | ui::WS_VISIBLE, {80, 30});
    ASSERT_TRUE(outer.CreateModeless());
    ASSERT_TRUE(inner.CreateModeless());
    inner.SetDlgCtrlID(300);
    ui::Button deep, after;
    ui::ComboBox combo;  // the toolkit's own parts inside it are no windows
    ASSERT_TRUE(deep.Create("导入", ui::WS_CHILD | ui::WS_VISIBLE, {0, 0, 40, 20}, &inner, 301));
    ASSERT_TRUE(combo.Create("", ui::WS_CHILD | ui::WS_VISIBLE | ui::CBS_DROPDOWNLIST, {0, 20, 40, 40}, &inner, 302));
    ASSERT_TRUE(after.Create("返回", ui::WS_CHILD | ui::WS_VISIBLE, {0, 0, 40, 20}, &outer, 303));

    std::vector<int> ids;
    EXPECT_TRUE(ui::EnumChildWindows(host->GetSafeHwnd(), [&](ui::Hwnd h) {
        ids.push_back(ui::GetDlgCtrlID(h));
        return true;
    }));
    EXPECT_EQ(ids, (std::vector<int>{0, 300, 301, 302, 303}));  // outer has no id of its own

    ui::Hwnd found = 0;
    EXPECT_FALSE(ui::EnumChildWindows(host->GetSafeHwnd(), [&](ui::Hwnd h) {
        if (ui::GetWindowText(h) != "导入") return true;
        found = h;
        return false;  // stopped at the first match
    }));
    EXPECT_EQ(found, deep.GetSafeHwnd());
    EXPECT_FALSE(ui::EnumChildWindows(0, [](ui::Hwnd) { return true; }));
    EXPECT_EQ(ui::GetWindowText(0), "");
    EXPECT_EQ(ui::GetDlgCtrlID(0), 0);
}

// A destroyed window's toolkit object lingers until the pump frees it; no
// look-up may find it meanwhile, and a window made in its place (at once, or
// once freed, when its memory may be reused) is found in its stead.
TEST(WindowDialogs, ADestroyedChildIsFoundByNoLookUpAndItsSuccessorIs) {
    auto host = makeWindow();
    ui::Button kept;
    ASSERT_TRUE(kept.Create("kept", ui::WS_CHILD | ui::WS_VISIBLE, {0, 0, 40, 20}, host.get(), 7));
    const auto listed = [&] {
        std::vector<ui::Hwnd> hs;
        ui::EnumChildWindows(host->GetSafeHwnd(), [&](ui::Hwnd h) { return hs.push_back(h), true; });
        return hs;
    };
    for (const bool pumpFirst : {false, true}) {
        SCOPED_TRACE(pumpFirst ? "made after the pump" : "made at once");
        auto gone = std::make_unique<ui::Button>();
        ASSERT_TRUE(gone->Create("gone", ui::WS_CHILD | ui::WS_VISIBLE, {50, 0, 90, 20}, host.get(), 5));
        gone->DestroyWindow();
        EXPECT_EQ(host->GetDlgItem(5), nullptr);
        EXPECT_EQ(listed(), std::vector<ui::Hwnd>{kept.GetSafeHwnd()});
        if (pumpFirst) ui::PumpMessages();
        ui::Button next;
        ASSERT_TRUE(next.Create("next", ui::WS_CHILD | ui::WS_VISIBLE, {50, 0, 90, 20}, host.get(), 5));
        EXPECT_EQ(host->GetDlgItem(5), &next);
        EXPECT_EQ(host->ChildWindowFromPoint({60, 10}), &next);
        EXPECT_EQ(next.GetParent(), host.get());
        EXPECT_EQ(listed(), (std::vector<ui::Hwnd>{kept.GetSafeHwnd(), next.GetSafeHwnd()}));
        gone.reset();
    }
}

TEST(WindowMessageBox, HookAnswersOnTheUiThreadAlsoForWorkers) {
    std::vector<ui::MessageBoxCall> calls;
    auto previous = ui::SetMessageBoxHook([&](const ui::MessageBoxCall& c) {
        calls.push_back(c);
        EXPECT_TRUE(ui::IsUiThread());
        return (c.flags & 0xF) == ui::MB_YESNO ? ui::IDNO : ui::IDOK;
    });
    EXPECT_EQ(ui::MessageBox(0, "您没有权限", "温馨提示", ui::MB_OK | ui::MB_ICONWARNING), ui::IDOK);
    std::atomic<int> answer{0};
    std::thread worker([&] { answer = ui::MessageBox(0, "q", "c", ui::MB_YESNO | ui::MB_ICONQUESTION); });
    ASSERT_TRUE(ui::PumpMessagesUntil([&] { return answer.load() != 0; }, 2s));
    worker.join();
    EXPECT_EQ(answer.load(), ui::IDNO);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].text, "您没有权限");
    EXPECT_EQ(calls[0].flags & 0xF0, ui::MB_ICONWARNING);
    ui::SetMessageBoxHook(previous);
    // No hook and no display: the default button, without waiting.
    EXPECT_EQ(ui::MessageBox(0, "t", "c", ui::MB_YESNO | ui::MB_DEFBUTTON2), ui::IDNO);
}

// ---- another process ----

// Run by the test below in a child process: a window that records what it gets.
TEST(WindowRemotePeer, Serve) {
    const char* out = std::getenv("SUITE_UI_PEER_OUT");
    if (!out) GTEST_SKIP() << "runs as the peer of WindowRemote tests only";
    auto w = makeWindow();
    { std::ofstream(std::string(out) + ".hwnd") << w->GetSafeHwnd(); }
    ui::PumpMessagesUntil([&] { return w->got.size() >= 2; }, 10s);
    std::ofstream f(out);
    for (auto& m : w->got) f << m.id << ' ' << m.text << std::string(m.data.begin(), m.data.end()) << '\n';
}

namespace {

// Where this process takes the messages of the user's other processes.
std::string OwnSocketPath() {
    const char* xdg = std::getenv("XDG_RUNTIME_DIR");
    const std::string dir = xdg && *xdg ? std::string(xdg) + "/suite-ui" : "/tmp/suite-ui-" + std::to_string(::getuid());
    return dir + "/" + std::to_string(::getpid()) + ".sock";
}

}  // namespace

// Peers that connect and then send nothing, or half a request, hold no
// window: the UI thread goes on at once.
TEST(WindowRemote, StalledPeersDoNotHoldTheWindows) {
    ui::InitUi();
    const std::string path = OwnSocketPath();
    ASSERT_TRUE(std::filesystem::exists(path)) << path;
    std::vector<int> peers;
    for (int i = 0; i < 5; ++i) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::memcpy(a.sun_path, path.c_str(), path.size() + 1);
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        if (i % 2) {
            ASSERT_EQ(::send(fd, "SUI1", 4, MSG_NOSIGNAL), 4);  // a head begun, never ended
        }
        peers.push_back(fd);
    }
    std::atomic<bool> done{false};
    std::thread later([&] {
        std::this_thread::sleep_for(200ms);
        ui::RunOnUiThread([&] { done = true; });
    });
    const auto start = std::chrono::steady_clock::now();
    ui::PumpMessagesUntil([&] { return done.load(); }, 20s);
    const auto took = std::chrono::steady_clock::now() - start;
    later.join();
    for (int fd : peers) ::close(fd);
    EXPECT_TRUE(done);
    EXPECT_LT(took, 1500ms);
}

namespace {

// A window that notes each message another process hands it, pointers unread.
class PointerTaker : public ui::Window {
public:
    std::vector<std::uint32_t> seen;

protected:
    ui::LResult WindowProc(const ui::Message& m) override {
        if (m.senderPid) seen.push_back(m.id);
        return m.id == kTextMsg ? 0 : Window::WindowProc(m);
    }
    bool OnEraseBkgnd(ui::Dc&) override { return true; }
};

// A request as another process of the user writes it to this process's socket.
std::string RemoteFrame(std::uint8_t kind, ui::Hwnd hwnd, std::uint32_t id, std::uint64_t w, std::uint64_t l,
                        const std::string& payload = {}) {
    std::string frame;
    auto put = [&frame](std::uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) frame.push_back(char((v >> (8 * i)) & 0xFF));
    };
    put(0x31495553, 4);  // "SUI1"
    put(kind, 1);
    put(hwnd, 8);
    put(id, 4);
    put(w, 8);
    put(l, 8);
    put(payload.size(), 4);
    return frame + payload;
}

// One request written as another process of the user writes it to this
// process's socket; the reply's "done" byte once it has come, nothing if not.
std::optional<int> RawRemoteRequest(std::uint8_t kind, ui::Hwnd hwnd, std::uint32_t id, std::uint64_t w,
                                    std::uint64_t l) {
    const std::string path = OwnSocketPath();
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::memcpy(a.sun_path, path.c_str(), path.size() + 1);
    const std::string frame = RemoteFrame(kind, hwnd, id, w, l);
    std::optional<int> done;
    char reply[13] = {};
    std::size_t got = 0;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL) == ssize_t(frame.size()) &&
        ui::PumpMessagesUntil(
            [&] {
                const ssize_t n = ::recv(fd, reply + got, sizeof reply - got, MSG_DONTWAIT);
                if (n > 0) got += std::size_t(n);
                return got == sizeof reply || n == 0;
            },
            5s) &&
        got == sizeof reply)
        done = reply[4];
    ::close(fd);
    return done;
}

}  // namespace

// Ids whose arguments are pointers in this process are refused from another
// one: its values could only be forged, and the handler would follow them.
TEST(WindowRemote, AnotherProcessCannotHandAWindowAPointer) {
    ui::InitUi();
    PointerTaker w;
    ASSERT_TRUE(w.Create("taker", ui::WS_POPUP, {10, 10, 110, 60}, nullptr));
    constexpr std::uint64_t kForged = 0x4141414141414141;
    const struct {
        std::uint32_t id;
        std::uint64_t w, l;
    } cases[] = {
        {ui::WM_ERASEBKGND, kForged, 0},        {ui::WM_CTLCOLOREDIT, kForged, 0},
        {ui::WM_CTLCOLORBTN, kForged, 0},       {ui::WM_CTLCOLORDLG, kForged, 0},
        {ui::WM_CTLCOLORSTATIC, kForged, 0},    {ui::WM_WINDOWPOSCHANGING, 0, kForged},
        {ui::WM_SIZING, ui::WMSZ_RIGHT, kForged},
    };
    for (const auto& c : cases) {
        for (std::uint8_t kind : {1, 2, 3}) {  // posted, sent, as copy-data
            SCOPED_TRACE(std::to_string(c.id) + " kind " + std::to_string(kind));
            EXPECT_EQ(RawRemoteRequest(kind, w.GetSafeHwnd(), c.id, c.w, c.l), 0);
        }
    }
    // The same road takes a message of plain values.
    EXPECT_EQ(RawRemoteRequest(2, w.GetSafeHwnd(), kTextMsg, 1, 2), 1);
    ui::PumpMessagesFor(50ms);
    EXPECT_EQ(w.seen, std::vector<std::uint32_t>{kTextMsg});
}

namespace {

// Writes one request, payload and all, and hangs up without waiting for the
// reply; false when the socket took none of it.
bool FireRemoteRequest(std::uint8_t kind, ui::Hwnd hwnd, std::uint32_t id, const std::string& payload) {
    const std::string path = OwnSocketPath();
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::memcpy(a.sun_path, path.c_str(), path.size() + 1);
    const std::string frame = RemoteFrame(kind, hwnd, id, 0, 0, payload);
    // A full backlog is waited for a little, not for ever.
    bool sent = false;
    for (int i = 0; i < 40 && !sent; ++i) {
        sent = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        if (!sent && errno != EAGAIN) break;
        if (!sent) std::this_thread::sleep_for(5ms);
    }
    const timeval wait{2, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    for (std::size_t off = 0; sent && off < frame.size();) {
        const ssize_t n = ::send(fd, frame.data() + off, frame.size() - off, MSG_NOSIGNAL);
        if (n <= 0) sent = false;
        else off += std::size_t(n);
    }
    ::close(fd);
    return sent;
}

// The files this process has open; none left to look: SIZE_MAX.
std::size_t OpenFiles() {
    std::error_code ec;
    std::size_t n = 0;
    for (std::filesystem::directory_iterator it("/proc/self/fd", ec), end; !ec && it != end; it.increment(ec)) ++n;
    return ec ? SIZE_MAX : n;
}

class CountingWindow : public ui::Window {
public:
    int remote = 0;
    std::size_t bytes = 0;

protected:
    ui::LResult WindowProc(const ui::Message& m) override {
        if (m.senderPid && (m.id == kTextMsg || m.id == ui::WM_COPYDATA)) {
            ++remote;
            bytes += m.data.size() + m.text.size();
            return 1;
        }
        return Window::WindowProc(m);
    }
    bool OnEraseBkgnd(ui::Dc&) override { return true; }
};

}  // namespace

// While the UI thread is busy, a peer that floods the socket with whole
// requests neither takes every file the process may open nor fills its memory:
// past a bound, requests are refused, and the road works again once served.
TEST(WindowRemote, AFloodWhileTheWindowsAreBusyIsBounded) {
    ui::InitUi();
    CountingWindow w;
    ASSERT_TRUE(w.Create("flooded", ui::WS_POPUP, {10, 10, 110, 60}, nullptr));
    ui::PumpMessagesFor(20ms);
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
    const std::size_t open = OpenFiles();
    rlimit tight = before;
    tight.rlim_cur = std::min<rlim_t>(before.rlim_cur, open + 400);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    struct Restore {
        rlimit limit;
        ~Restore() { ::setrlimit(RLIMIT_NOFILE, &limit); }
    } restore{before};
    const struct {
        const char* what;
        std::uint8_t kind;
        std::uint32_t id;
        int requests;
        std::size_t payload;
    } floods[] = {
        {"many posted", 1, kTextMsg, 1200, 0},
        {"big copy-data", 3, ui::WM_COPYDATA, 24, 4u << 20},
    };
    for (const auto& f : floods) {
        SCOPED_TRACE(f.what);
        w.remote = 0;
        w.bytes = 0;
        const std::string payload(f.payload, 'x');
        // A peer that can no longer connect at all ends its flood.
        for (int i = 0, refused = 0; i < f.requests && refused < 5; ++i)
            refused = FireRemoteRequest(f.kind, w.GetSafeHwnd(), f.id, payload) ? 0 : refused + 1;
        // The reader takes in what it was sent: the files held stop changing.
        for (std::size_t was = 0, now = OpenFiles(); now != was; now = OpenFiles()) {
            was = now;
            std::this_thread::sleep_for(50ms);
        }
        // The process can still open a file before its windows get to the flood.
        const int probe = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        EXPECT_GE(probe, 0) << std::strerror(errno);
        if (probe >= 0) ::close(probe);
        EXPECT_LE(OpenFiles(), open + 300);
        for (int was = -1; w.remote != was;) {
            was = w.remote;
            ui::PumpMessagesFor(50ms);
        }
        EXPECT_GT(w.remote, 0);
        EXPECT_LT(w.remote, f.requests);
        EXPECT_LE(w.bytes, std::size_t(64) << 20);
    }
    // Served, the road takes requests again.
    EXPECT_EQ(RawRemoteRequest(2, w.GetSafeHwnd(), kTextMsg, 1, 2), 1);
}

TEST(WindowRemote, MessagesAndCopyDataReachAWindowOfAnotherProcess) {
    testkit::TempDir dir("uiremote");
    std::string out = (dir.path() / "peer.txt").string();
    std::string env = "SUITE_UI_PEER_OUT=" + out;
    std::vector<std::string> envs{env, "QT_QPA_PLATFORM=offscreen"};
    for (char** e = environ; *e; ++e) envs.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& e : envs) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string self = "/proc/self/exe", filter = "--gtest_filter=WindowRemotePeer.Serve";
    char* argv[] = {self.data(), filter.data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv, envp.data()), 0);

    ui::Hwnd h = 0;
    for (int i = 0; i < 500 && !h; ++i) {
        std::this_thread::sleep_for(10ms);
        std::ifstream in(out + ".hwnd");
        in >> h;
    }
    ASSERT_NE(h, 0u);
    EXPECT_EQ(ui::ProcessOfWindow(h), std::uint32_t(pid));
    EXPECT_TRUE(ui::IsWindow(h));
    EXPECT_FALSE(ui::IsWindow(h + 1000));
    EXPECT_EQ(ui::SendMessage(h, kAskMsg, 50), 100);
    // The peer's handler sends back to us while we wait for its answer.
    auto mine = makeWindow();
    EXPECT_EQ(ui::SendMessage(h, kAskBackMsg, 20, ui::LParam(mine->GetSafeHwnd())), 41);
    EXPECT_TRUE(ui::PostTextMessage(h, kTextMsg, "订单号"));
    std::vector<std::uint8_t> bytes{'a', 'b', 'c'};
    EXPECT_EQ(ui::SendCopyData(h, 0, 500, bytes), 3);

    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::ifstream in(out);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A sent message may be handled before one posted ahead of it, as a
    // window's queue takes sent messages first: both arrive, each once.
    const std::string posted = std::to_string(kTextMsg) + " 订单号\n",
                      sent = std::to_string(ui::WM_COPYDATA) + " abc\n";
    EXPECT_TRUE(all == posted + sent || all == sent + posted) << all;
    // The process is gone: its handles are no longer windows.
    EXPECT_FALSE(ui::IsWindow(h));
}
