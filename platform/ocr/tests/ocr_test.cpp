/*
 * Checks the path from picture to text: amounts are drawn with Qt or captured from the screen,
 * made black and white in place, and read by the engine. Exact pixel values are compared for the
 * threshold, while recognized text is compared by its digits alone. The tests share one process,
 * which matters for two of them: codecs once loaded stay loaded, and the encrypted database must
 * still open after OCR has brought in its libraries.
 */
#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>

#include "clientdb/client_db.h"
#include "delivered_db.h"
#include "platform/ocr/ocr.h"
#include "platform/ui/app.h"
#include "platform/ui/screen_capture.h"
#include "testkit/temp_dir.h"

namespace fs = std::filesystem;
using platform::ocr::OcrEngine;
using platform::ocr::OcrError;

namespace {
// Dark text on a light grey field, as a cashier program shows its total.
void DrawAmount(const QString& text, const fs::path& file) {
    QImage image(200, 40, QImage::Format_RGB888);
    // The field at 235 and the text at 40 lie on either side of the threshold of 128, so they come
    // out white and black.
    image.fill(QColor(235, 235, 235));
    QPainter p(&image);
    QFont font("WenQuanYi Zen Hei");
    font.setPixelSize(26);
    p.setFont(font);
    p.setPen(QColor(40, 40, 40));
    p.drawText(image.rect().adjusted(6, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, text);
    // The painter must be finished with the image before it is saved.
    p.end();
    // A fatal assertion leaves just this helper, which must return void for it; the calling test
    // is marked failed but runs on.
    ASSERT_TRUE(image.save(QString::fromStdString(file.string()), "BMP"));
}

// Leaves out the currency sign, comma and point, whose reading may vary: a text of "1,234.5" gives
// "12345".
std::string Digits(const std::string& text) {
    std::string out;
    std::copy_if(text.begin(), text.end(), std::back_inserter(out), [](char c) { return c >= '0' && c <= '9'; });
    return out;
}
}  // namespace

TEST(OcrBinarize, MeanAboveOneHundredTwentyEightIsWhite) {
    platform::ui::InitUi();
    testkit::TempDir dir("ocr-bin");
    const fs::path file = dir.path() / "temp.bmp";
    QImage image(5, 1, QImage::Format_RGB888);
    image.setPixelColor(0, 0, QColor(100, 150, 140));  // mean 130
    image.setPixelColor(1, 0, QColor(128, 128, 128));  // mean 128
    // One channel is at its maximum, yet 255 / 3 is 85, so the pixel turns black: the mean
    // decides, not the brightest channel.
    image.setPixelColor(2, 0, QColor(0, 0, 255));      // mean 85
    image.setPixelColor(3, 0, QColor(128, 128, 129));  // 385 / 3 is 128 in whole numbers
    image.setPixelColor(4, 0, QColor(129, 129, 129));
    ASSERT_TRUE(image.save(QString::fromStdString(file.string()), "BMP"));
    ASSERT_TRUE(platform::ocr::BinarizeFile(file));
    QImage back(QString::fromStdString(file.string()));
    ASSERT_EQ(back.width(), 5);
    EXPECT_EQ(back.pixelColor(0, 0), QColor(255, 255, 255));
    EXPECT_EQ(back.pixelColor(1, 0), QColor(0, 0, 0));
    EXPECT_EQ(back.pixelColor(2, 0), QColor(0, 0, 0));
    EXPECT_EQ(back.pixelColor(3, 0), QColor(0, 0, 0));
    EXPECT_EQ(back.pixelColor(4, 0), QColor(255, 255, 255));
    EXPECT_FALSE(platform::ocr::BinarizeFile(dir.path() / "missing.bmp"));
}

// The picture codecs' hundred libraries cost a program's start most of its
// time: they come with the first black-and-white step, not with the layer.
TEST(OcrBinarize, TheCodecsComeWithTheFirstStepOnly) {
    // A loaded library appears by its file path in the process's own memory map.
    const auto codecsMapped = [] {
        std::ifstream maps("/proc/self/maps");
        std::string line;
        while (std::getline(maps, line))
            if (line.find("libopencv_imgcodecs") != std::string::npos) return true;
        return false;
    };
    // The module is never unloaded, so the test can tell something only where no picture was made
    // black and white before it.
    if (codecsMapped()) GTEST_SKIP() << "an earlier step of this process loaded them";
    platform::ui::InitUi();
    testkit::TempDir dir("ocr-lazy");
    const fs::path file = dir.path() / "temp.bmp";
    QImage image(2, 1, QImage::Format_RGB888);
    image.fill(QColor(200, 200, 200));
    ASSERT_TRUE(image.save(QString::fromStdString(file.string()), "BMP"));
    ASSERT_TRUE(platform::ocr::BinarizeFile(file));
    EXPECT_TRUE(codecsMapped());
    EXPECT_EQ(QImage(QString::fromStdString(file.string())).pixelColor(1, 0), QColor(255, 255, 255));
}

// One engine reads every picture; afterwards the encrypted store still opens
// in this process, whose OpenCV brought libsqlite3 along.
TEST(OcrEngineTest, ReadsRenderedAmountsThenTheEncryptedStoreOpens) {
    platform::ui::InitUi();
    testkit::TempDir dir("ocr-read");
    OcrEngine engine;
    // The folder is new and empty, so Init falls back to the English data with the whitelist.
    ASSERT_EQ(engine.Init(dir.path().string() + "/"), OcrError::Ok);
    EXPECT_EQ(engine.mode(), "eng+whitelist");  // no num.traineddata here
    const struct {
        const char16_t* shown;
        const char* digits;
    } cases[] = {{u"\uFFE51,234.5", "12345"}, {u"12", "12"}, {u"500000.00", "50000000"}, {u"36.80", "3680"}};
    // All cases go through the same engine and the same file name, so leftovers of an earlier
    // picture would show up in the next result.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.digits);
        const fs::path file = dir.path() / "temp.bmp";  // overwritten by each capture
        DrawAmount(QString::fromUtf16(c.shown), file);
        ASSERT_TRUE(platform::ocr::BinarizeFile(file));
        std::string text;
        ASSERT_EQ(engine.Recognize(file, text), OcrError::Ok);
        EXPECT_EQ(Digits(text), c.digits) << text;
        // A form feed is Tesseract's default page separator, which Init sets to nothing.
        EXPECT_EQ(text.find('\f'), std::string::npos);
    }
    std::string text;
    EXPECT_EQ(engine.Recognize(dir.path() / "none.bmp", text), OcrError::CannotOpen);
    // The temporary stream closes at the end of the statement, so the content is in the file
    // before the engine opens it.
    std::ofstream(dir.path() / "junk.bmp") << "not a picture";
    EXPECT_EQ(engine.Recognize(dir.path() / "junk.bmp", text), OcrError::UnsupportedImage);

    const fs::path plain = dir.path() / "plain.db", path = dir.path() / "client.db";
    ASSERT_EQ(clientdb::fixture::MakeDeliveredDb(plain), "");
    // The plain database is built first, then copied in encrypted form; the steps below remove
    // that encryption and open the result, all after OCR has run.
    ASSERT_EQ(clientdb::fixture::MakeEncryptedCopy(plain, path, clientdb::kDefaultShippedKey), "");
    CClientDb db;
    EXPECT_EQ(db.RemoveShippedEncryption(path.string()), 0);
    ASSERT_TRUE(db.Open(path.string()));
    EXPECT_EQ(db.CountRows("PayCount"), 8);
}

// Under a real X server (xvfb-run): an amount drawn in a window is taken from
// the screen, made black and white and read back.
TEST(ScreenCaptureX11, ReadsARenderedAmountBackFromTheScreen) {
    const char* qpa = std::getenv("QT_QPA_PLATFORM");
    if (!qpa || std::string(qpa) != "xcb") GTEST_SKIP() << "needs an X display";
    platform::ui::InitUi();
    testkit::TempDir dir("ocr-x11");
    QLabel label;
    // Without a frame the geometry set below is the label's own area, and staying on top keeps
    // other windows from covering it.
    label.setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    QFont font("WenQuanYi Zen Hei");
    font.setPixelSize(28);
    label.setFont(font);
    // 240 for the field and 32 for the text, again on either side of the threshold.
    label.setStyleSheet("background: #f0f0f0; color: #202020;");
    label.setText(QString::fromUtf16(u"\uFFE51,234.5"));
    label.setGeometry(100, 100, 240, 48);
    label.show();
    // Gives the window time to appear and be painted; a capture taken right after show() could
    // miss it.
    platform::ui::PumpMessagesFor(std::chrono::milliseconds(500));
    const fs::path file = dir.path() / "temp.bmp";
    // The label covers 100 to 340 across and 100 to 148 down; the capture starts 2 pixels inside
    // its left and top edges.
    ASSERT_TRUE(platform::ui::CaptureScreenToBmp({102, 102, 340, 148}, file));
    ASSERT_TRUE(platform::ocr::BinarizeFile(file));
    OcrEngine engine;
    ASSERT_EQ(engine.Init(dir.path().string() + "/"), OcrError::Ok);
    std::string text;
    ASSERT_EQ(engine.Recognize(file, text), OcrError::Ok);
    EXPECT_EQ(Digits(text), "12345") << text;
    EXPECT_FALSE(platform::ui::CaptureScreenToBmp({5000, 5000, 5100, 5100}, file)) << "outside the screen";
}
