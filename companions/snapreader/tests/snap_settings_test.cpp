/*
 * Checks the functions that write and read snapreader.xml, along with the small rules for client
 * handles, hot-key flags and recognized text. The writing tests start from a file with an empty
 * Info element, because the writers add their keys to that root and fail without it. What they
 * wrote is read back through ReadSnapSettings or ReadHeldHotKey, so writer and reader have to
 * agree on the key names. The rules are tested as tables of input and expected output.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "mainwnd/snap_rules.h"
#include "platform/ui/hotkey_ctrl.h"
#include "snapreader/snap_settings.h"
#include "testkit/temp_dir.h"

using namespace snapreader;

namespace {
std::string EmptyInfo(const testkit::TempDir& dir) {
    const std::string path = (dir.path() / "snapreader.xml").string();
    // The stream is a temporary and closes at the end of this statement, so the file is complete
    // before its path is handed out.
    std::ofstream(path) << "<?xml version=\"1.0\" encoding=\"GB2312\"?>\n<Info>\n</Info>\n";
    return path;
}
}  // namespace

TEST(SnapSettings, WrittenRegionsReadBackByTheMainWindowsReader) {
    testkit::TempDir dir("snapw");
    const std::string path = EmptyInfo(dir);
    std::string failed;
    // RegionOf sorts the corners: (210, 50) and (10, 20) give left 10, top 20, right 210, bottom
    // 50. The writer takes the file's path, while the reader below takes the folder with a
    // trailing slash.
    ASSERT_TRUE(WriteAmountRegion(path, RegionOf({210, 50}, {10, 20}), 1920, 1080, &failed));
    ASSERT_TRUE(WriteSerialRegion(path, RegionOf({5, 300}, {400, 330}), 120, platform::ui::HOTKEYF_ALT, &failed));
    const SnapSettings s = ReadSnapSettings(dir.str() + "/");
    EXPECT_EQ(s.cxscreen, 1920);
    EXPECT_EQ(s.cyscreen, 1080);
    EXPECT_EQ(s.amount.left, 10);
    EXPECT_EQ(s.amount.top, 20);
    EXPECT_EQ(s.amount.right, 210);
    EXPECT_EQ(s.amount.bottom, 50);
    EXPECT_EQ(s.serial.left, 5);
    EXPECT_EQ(s.serial.top, 300);
    EXPECT_EQ(s.serial.right, 400);
    EXPECT_EQ(s.serial.bottom, 330);
    EXPECT_EQ(s.vk, 120);
    EXPECT_EQ(s.sk, 4);
    // Written again with the same values: nothing to change is no failure.
    EXPECT_TRUE(WriteAmountRegion(path, RegionOf({210, 50}, {10, 20}), 1920, 1080, &failed));
}

TEST(SnapSettings, KeysAddedInTheirOrder) {
    testkit::TempDir dir("snapo");
    const std::string path = EmptyInfo(dir);
    ASSERT_TRUE(WriteAmountRegion(path, {1, 2, 3, 4}, 5, 6, nullptr));
    // An empty region is written as four zeros and not left out. The pointer for the failed key
    // may be null.
    ASSERT_TRUE(WriteSerialRegion(path, {}, 119, 0, nullptr));
    std::ifstream in(path);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t at = 0;
    for (const char* key : {"<left>1<", "<top>2<", "<right>3<", "<bottom>4<", "<cxscreen>5<", "<cyscreen>6<",
                            "<leftls>0<", "<topls>0<", "<rightls>0<", "<bottomls>0<", "<vk>119<", "<sk>0<"}) {
        // Each search starts where the last key was found, so a key written too early is not found
        // and the test fails. The closing < makes sure the whole value matches.
        const std::size_t found = text.find(key, at);
        ASSERT_NE(found, std::string::npos) << key << " in\n" << text;
        at = found;
    }
}

// A missing file and a file with another root both fail at the first key to be written: left for
// the amount, leftls for the serial region. The name reported must be that first one, not a later
// key that fails as well.
TEST(SnapSettings, UnwritableFileNamesTheFirstKey) {
    testkit::TempDir dir("snapf");
    std::string failed;
    EXPECT_FALSE(WriteAmountRegion((dir.path() / "snapreader.xml").string(), {}, 1, 1, &failed));
    EXPECT_EQ(failed, "left");
    const std::string noRoot = (dir.path() / "other.xml").string();
    std::ofstream(noRoot) << "<?xml version=\"1.0\"?>\n<Root>\n</Root>\n";
    failed.clear();
    EXPECT_FALSE(WriteSerialRegion(noRoot, {}, 119, 0, &failed));
    EXPECT_EQ(failed, "leftls");
}

TEST(SnapSettings, HeldHotKeyDefaultsToF8) {
    testkit::TempDir dir("snaph");
    const std::string path = EmptyInfo(dir);
    // The default covers both a missing file and a file that has no vk key.
    EXPECT_EQ(ReadHeldHotKey((dir.path() / "missing.xml").string()).vk, 119);
    HeldHotKey h = ReadHeldHotKey(path);
    EXPECT_EQ(h.vk, 119);
    EXPECT_EQ(h.modifiers, 0);
    ASSERT_TRUE(WriteSerialRegion(path, {}, 120, 2, nullptr));
    h = ReadHeldHotKey(path);
    EXPECT_EQ(h.vk, 120);
    EXPECT_EQ(h.modifiers, 2);
}

TEST(SnapSettings, ClientHandleAndHotKeyRule) {
    // The number is 2 to the 32nd plus 1; cut to 32 bits it would come out as 1.
    EXPECT_EQ(ParseClientHandle("4294967297"), 4294967297ull);  // a 64-bit layer handle
    // The whole text has to be digits: trailing letters, a sign or a leading blank give 0, the
    // handle for which the flow sends nothing.
    for (const char* bad : {"", "abc", "12x", "-5", " 7"}) EXPECT_EQ(ParseClientHandle(bad), 0u) << bad;
    using namespace platform::ui;
    // One modifier alone stays as it is, while two or three of Shift, Ctrl and Alt become Ctrl
    // alone. Shift with Alt is 1 | 4 = 5 and comes out as 2. The EXT bit is no modifier and is
    // carried over.
    struct Case { unsigned in, out; } cases[] = {
        {0, 0}, {HOTKEYF_SHIFT, HOTKEYF_SHIFT}, {HOTKEYF_ALT, HOTKEYF_ALT},
        {HOTKEYF_SHIFT | HOTKEYF_CONTROL, HOTKEYF_CONTROL}, {HOTKEYF_SHIFT | HOTKEYF_ALT, HOTKEYF_CONTROL},
        {HOTKEYF_CONTROL | HOTKEYF_ALT, HOTKEYF_CONTROL},
        {HOTKEYF_SHIFT | HOTKEYF_CONTROL | HOTKEYF_ALT | HOTKEYF_EXT, HOTKEYF_CONTROL | HOTKEYF_EXT}};
    for (const Case& c : cases) EXPECT_EQ(AllowedHotKeyFlags(c.in), c.out) << c.in;
}

TEST(SnapSettings, TidyTable) {
    // Digits and the point are kept and the rest is dropped, line ends and form feeds included.
    // Blanks do not split numbers: "x 12 345" becomes 12345.
    struct Case { const char* in; const char* out; } cases[] = {
        {"12\n", "12"}, {"1,234.50\n\f", "1234.50"}, {"88.00\n\n", "88.00"}, {"\xa3\xa4 88.00\r\n", "88.00"},
        {"x 12 345\n", "12345"}, {"\n", ""}, {"", ""}, {"abc", ""}, {"20261227000001\n\f", "20261227000001"}};
    for (const Case& c : cases) EXPECT_EQ(TidyRecognizedText(c.in), c.out) << c.in;
}
