#include <gtest/gtest.h>

#include <QGuiApplication>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/process.h"
#include "platform/ui/app.h"
#include "platform/ui/dialog.h"
#include "platform/ui/resources.h"
#include "platform/ui/tray.h"
#include "testkit/picture_bytes.h"
#include "testkit/temp_dir.h"

// Last: Xlib's macros would break the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

using namespace platform::ui;
using namespace std::chrono_literals;

namespace {

constexpr std::uint32_t kCallback = WM_USER + 40, kClickNow = WM_USER + 41;
constexpr unsigned kIconId = 3;

// Records the icon's reports.
class Owner : public Dialog {
public:
    std::vector<LParam> got;
    std::vector<Point> at;  // GetMessagePos of each report
    LResult WindowProc(const Message& m) override {
        if (m.id == kCallback && m.wParam == kIconId) {
            got.push_back(m.lParam);
            at.push_back(GetMessagePos());
        }
        return Dialog::WindowProc(m);
    }
};

// Clicks a point of the screen with a button, as a mouse does it.
void ClickOnServer(int x, int y, unsigned button) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return;
    XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(d, button, True, CurrentTime);
    XTestFakeButtonEvent(d, button, False, CurrentTime);
    XCloseDisplay(d);
}

// Where tray_host docked the icon last ("docked <window> at <x>,<y>"), read
// from its output as it comes.
class DockedAt {
public:
    explicit DockedAt(platform::Process& area) : area_(area) {}
    bool Read(int& x, int& y) {
        text_ += area_.ReadOutput();
        const auto at = text_.rfind(" at ");
        return at != std::string::npos && std::sscanf(text_.c_str() + at, " at %d,%d", &x, &y) == 2;
    }

private:
    platform::Process& area_;
    std::string text_;
};

// A modal dialog that, once up, right-clicks the icon where it was docked
// until its owner hears of it, and then ends.
class ModalClicker : public Dialog {
public:
    ModalClicker(Owner& owner, DockedAt& docked) : owner_(owner), docked_(docked) {
        SetTemplate("modal", WS_POPUP | WS_VISIBLE, Size{120, 80});
    }

protected:
    bool OnInitDialog() override {
        PostMessage(kClickNow, 0, 0);
        return true;
    }
    LResult WindowProc(const Message& m) override {
        if (m.id != kClickNow) return Dialog::WindowProc(m);
        for (int i = 0, x = 0, y = 0; i < 20 && owner_.got.empty(); ++i) {
            if (docked_.Read(x, y)) ClickOnServer(x, y, 3);
            PumpMessagesFor(250ms);
        }
        EndDialog(IDOK);
        return 0;
    }

private:
    Owner& owner_;
    DockedAt& docked_;
};

}  // namespace

// The icon lives in the desktop's notification area: a modal dialog of the
// program (the main window itself runs as one) leaves its clicks to the owner.
TEST(TrayX11, AModalDialogLeavesTheIconsClicksToTheOwner) {
    InitUi();
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "no X display";
    platform::Process area;
    ASSERT_EQ(area.StartCapturingOutput(TRAY_HOST_PROGRAM), platform::ProcessError::Ok);
    std::string said;
    for (int i = 0; i < 100 && said.find("ready") == std::string::npos; ++i) {
        said += area.ReadOutput();
        PumpMessagesFor(50ms);
    }
    ASSERT_TRUE(TrayIcon::DesktopHasTray()) << "tray_host did not start: " << said;
    testkit::TempDir dir("tray-x11");
    std::ofstream(dir.path() / "tray.png", std::ios::binary)
        << testkit::PngBytes(16, 16, std::vector<std::uint32_t>(256, 0xFFE07020u), false);
    SetResourceBase(dir.path());
    RegisterResource(ResourceKind::Icon, 140, "tray.png");
    Owner owner;
    owner.SetTemplate("owner", WS_POPUP, Size{10, 10});
    owner.CreateModeless();
    TrayIcon icon;
    ASSERT_TRUE(icon.Add(owner.GetSafeHwnd(), kIconId, kCallback, "tip", 140));
    DockedAt docked(area);
    ModalClicker modal(owner, docked);
    modal.DoModal();
    PumpMessagesFor(100ms);
    ASSERT_FALSE(owner.got.empty()) << "the modal dialog kept the click from the icon";
    EXPECT_EQ(owner.got.front(), LParam(WM_RBUTTONUP));
    // The report stands where the click was (the owner's menu opens there).
    int x = 0, y = 0;
    ASSERT_TRUE(docked.Read(x, y));
    EXPECT_EQ(owner.at.front().x, x);
    EXPECT_EQ(owner.at.front().y, y);
    icon.Remove();
    SetResourceBase({});
    area.Kill();
}
