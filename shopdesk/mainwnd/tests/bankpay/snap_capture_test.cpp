#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>

#include <filesystem>
#include <fstream>
#include <random>

#include "base/host_context.h"
#include "base/module_dir.h"
#include "base/public_data.h"
#include "mainwnd/snap_capture.h"
#include "platform/ui/app.h"
#include "platform/ui/input_hooks.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/server_keys.h"

namespace fs = std::filesystem;
using namespace platform::ui;

namespace {
// The main window's part: hot keys go to the capture.
class MainStandIn : public Window {
public:
    CSnapCapture* snap = nullptr;
    LResult WindowProc(const Message& msg) override {
        if (msg.id == WM_HOTKEY && snap) snap->OnHotKey(int(msg.wParam));
        if (msg.id == WM_HOST_SNAPSETTINGS && snap) return snap->OnSnapSettings(unsigned(msg.wParam), unsigned(msg.lParam));
        return Window::WindowProc(msg);
    }
};

constexpr unsigned kVkF8 = 0x77;
}  // namespace

// Another cashier program's screen as pictures the capture seam hands over.
class SnapCaptureTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitUi();
        std::random_device rd;
        dir = fs::temp_directory_path() / ("snap-" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(dir / "log");
        ctx.m_strAppDir = dir.string() + "/";
        g_pubdata = &ctx;
        SetModuleDirOverride(dir.string());
        std::ofstream(dir / "snapreader.xml")
            << "<?xml version=\"1.0\" encoding=\"GB2312\"?>\n<Info>\n<cxscreen>1920</cxscreen>\n<cyscreen>1080</cyscreen>\n"
               "<left>600</left>\n<top>700</top>\n<right>800</right>\n<bottom>740</bottom>\n<leftls>600</leftls>\n"
               "<topls>760</topls>\n<rightls>900</rightls>\n<bottomls>800</bottomls>\n<vk>119</vk>\n<sk>2</sk>\n</Info>\n";
        main.Create("", WS_POPUP, {0, 0, 100, 100}, nullptr);
        CSnapCapture::Seams seams;
        seams.screenSize = [this] { return screen; };
        seams.capture = [this](const Rect& r, const fs::path& file) {
            captures.push_back(file.filename().string());
            return Draw(r.top < 750 ? amountText : serialText, file);
        };
        seams.ask = [this](const std::string& q) {
            questions.push_back(q);
            return answer;
        };
        seams.startProgram = [this](const fs::path& program, const std::string& handle) {
            started.push_back(program.filename().string() + " " + handle);
            return true;
        };
        snap = std::make_unique<CSnapCapture>(main, BankpayEnv{&ctx, nullptr, nullptr, main.GetSafeHwnd()}, seams);
        main.snap = snap.get();
        snap->ReadSnapSettings();
        ASSERT_TRUE(snap->RegisterHotKey());
    }

    void TearDown() override {
        snap.reset();
        UnregisterHotKey(main.GetSafeHwnd(), kSnapHotKeyId);
        main.DestroyWindow();
        SetModuleDirOverride("");
        g_pubdata = nullptr;
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    static bool Draw(const QString& text, const fs::path& file) {
        QImage image(300, 40, QImage::Format_RGB888);
        image.fill(QColor(250, 250, 250));
        QPainter p(&image);
        QFont font("WenQuanYi Zen Hei");
        font.setPixelSize(26);
        p.setFont(font);
        p.setPen(QColor(20, 20, 20));
        p.drawText(image.rect().adjusted(6, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, text);
        p.end();
        return image.save(QString::fromStdString(file.string()), "BMP");
    }

    // On an X display the key is pressed on the server, as the operator does
    // while the other cashier program has the input.
    void Press() {
        EXPECT_TRUE(platform::ui::testing::PressKeyOnServer(MOD_CONTROL, kVkF8));
        PumpMessages();
    }

    fs::path dir;
    HostContext ctx;
    MainStandIn main;
    std::unique_ptr<CSnapCapture> snap;
    Size screen{1920, 1080};
    QString amountText = QString::fromUtf16(u"\uFFE51,234.5");
    QString serialText = "20261227";
    std::vector<std::string> captures, questions, started;
    int answer = IDNO;
};

TEST_F(SnapCaptureTest, HotKeyReadsBothRegionsAndOpensTheDialogOnTop) {
    Press();
    ASSERT_NE(snap->dialog(), nullptr);
    EXPECT_EQ(captures, (std::vector<std::string>{"temp.bmp", "temp1.bmp"}));
    EXPECT_TRUE(questions.empty());
    EXPECT_TRUE(snap->dialog()->IsWindowVisible());
    EXPECT_TRUE(snap->dialog()->IsTopMost());
    EXPECT_EQ(snap->dialog()->controlText(1092), "1234.50");
    EXPECT_EQ(snap->dialog()->GetWindowRect().top, 301);
    EXPECT_EQ(snap->engine().mode(), "eng+whitelist");

    Press();  // the dialog is up: nothing more
    EXPECT_EQ(captures.size(), 2u);
}

TEST_F(SnapCaptureTest, AChangedResolutionAsksFirst) {
    screen = {1366, 768};
    answer = IDYES;
    std::ofstream(dir / "snapreader") << "#!/bin/sh\n";
    Press();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0], "您的电脑分辨率已发生变化,需要重新设置截图位置,是否重新设置");
    EXPECT_TRUE(captures.empty());
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], "snapreader " + std::to_string(main.GetSafeHwnd()));
    EXPECT_FALSE(platform::ui::testing::PressHotKey(MOD_CONTROL, kVkF8)) << "the key is free while snapreader runs";

    // snapreader sends its key back: registered again and the file read again.
    main.SendMessage(WM_HOST_SNAPSETTINGS, kVkF8, MOD_CONTROL);
    answer = IDNO;
    Press();
    EXPECT_EQ(questions.size(), 2u);
    EXPECT_EQ(captures.size(), 2u) << "No: the old regions are read";
}

// snapreader's modifiers are its hot-key control's bits (Shift 1, Ctrl 2, Alt 4,
// extended 8); the key is registered with the system's (Alt 1, Ctrl 2, Shift 4).
TEST_F(SnapCaptureTest, StoredAndSentModifiersRegisterAsTheKeyTheOperatorChose) {
    constexpr unsigned kVkF9 = 0x78;
    UnregisterHotKey(main.GetSafeHwnd(), kSnapHotKeyId);
    std::ofstream(dir / "snapreader.xml")
        << "<?xml version=\"1.0\" encoding=\"GB2312\"?>\n<Info>\n<vk>120</vk>\n<sk>4</sk>\n</Info>\n";
    snap->ReadSnapSettings();
    ASSERT_TRUE(snap->RegisterHotKey());
    EXPECT_FALSE(platform::ui::testing::PressHotKey(MOD_SHIFT, kVkF9)) << "Alt+F9 is not Shift+F9";
    EXPECT_TRUE(platform::ui::testing::PressHotKey(MOD_ALT, kVkF9));
    PumpMessages();

    const struct {
        unsigned sent, registered;
    } cases[] = {{1, MOD_SHIFT}, {4, MOD_ALT}, {2, MOD_CONTROL}, {5, MOD_SHIFT | MOD_ALT}, {8 | 4, MOD_ALT}};
    for (const auto& c : cases) {
        main.SendMessage(WM_HOST_SNAPSETTINGS, kVkF9, c.sent);
        EXPECT_TRUE(platform::ui::testing::PressHotKey(c.registered, kVkF9)) << c.sent;
        const unsigned asSent = c.sent & 7u;  // the bits taken as they came
        if (asSent != c.registered) {
            EXPECT_FALSE(platform::ui::testing::PressHotKey(asSent, kVkF9)) << c.sent;
        }
        PumpMessages();
    }
}
