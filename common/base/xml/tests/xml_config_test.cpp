/*
 * Runs the configuration calls against real files in a temporary folder and compares the bytes on
 * disk afterwards. Each call is given the file's path, so a test writes a file, acts on it and
 * reads it back without a separate load or save. The tests fix what callers may rely on: untouched
 * buffers on failure, line ends kept, no write without a change and no half-written file. The last
 * two cover the settings paths and the change from one server to the next.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "testkit/temp_dir.h"
#include "xml/xml_config.h"

namespace {

// The framework builds a new fixture for each test, so files and cfg_ are not shared between
// tests.
class XmlConfigTest : public ::testing::Test {
protected:
    std::string Write(const std::string& text, const std::string& name = "config.xml") {
        return dir_.write(name, text).string();
    }
    std::string Read(const std::string& name = "config.xml") { return dir_.read(name); }
    testkit::TempDir dir_{"xmlconfig"};
    CXmlConfig cfg_;
};

}  // namespace

TEST_F(XmlConfigTest, GetValueCopiesTheDecodedValueCutToTheBuffer) {
    const std::string path = Write("<Info><a>x&amp;y</a><e/><a>second</a><long>abcdef</long></Info>");
    char buf[8];
    // The '#' filling shows which bytes a call has touched.
    std::memset(buf, '#', sizeof buf);
    ASSERT_TRUE(cfg_.GetValue(path.c_str(), "Info", "a", buf));
    EXPECT_STREQ(buf, "x&y");  // the first of two keys of that name

    std::memset(buf, '#', sizeof buf);
    ASSERT_TRUE(cfg_.GetValue(path.c_str(), "Info", "e", buf));
    EXPECT_EQ(std::string(buf, sizeof buf), std::string(8, '#'));  // an empty value copies nothing

    // Four bytes hold three characters and the terminator. Comparing all four also proves that the
    // terminator is there.
    char small[4] = {'#', '#', '#', '#'};
    ASSERT_TRUE(cfg_.GetValue(path.c_str(), "Info", "long", small));
    EXPECT_EQ(std::string(small, 4), std::string("abc\0", 4));

    std::memset(buf, '#', sizeof buf);
    // A missing key, a different root and a missing file all give false and leave the buffer as it
    // was.
    EXPECT_FALSE(cfg_.GetValue(path.c_str(), "Info", "missing", buf));
    EXPECT_FALSE(cfg_.GetValue(path.c_str(), "Other", "a", buf));
    EXPECT_FALSE(cfg_.GetValue((dir_.path() / "none.xml").c_str(), "Info", "a", buf));
    EXPECT_EQ(std::string(buf, sizeof buf), std::string(8, '#'));
}

TEST_F(XmlConfigTest, GbkValuesStayGbk) {
    const std::string path = Write("<Info>\r\n<name>温馨提示</name>\r\n</Info>");
    char buf[32] = {};
    ASSERT_TRUE(cfg_.GetValue(path.c_str(), "Info", "name", buf));
    EXPECT_STREQ(buf, "温馨提示");  // GBK literal
    // The new value is shorter than the old one, so the comparison of the whole file also shows
    // that no old bytes remain.
    ASSERT_TRUE(cfg_.SetValue(path.c_str(), "Info", "name", "提示"));
    EXPECT_EQ(Read(), "<Info>\r\n<name>提示</name>\r\n</Info>");
}

TEST_F(XmlConfigTest, SetValueAddsAMissingKeyAfterTheLast) {
    const std::string path = Write("<Info>\r\n<a>x</a>\r\n</Info>");
    ASSERT_TRUE(cfg_.SetValue(path.c_str(), "Info", "key", "1"));
    // The new key gets a line of its own, with the same CRLF as its neighbours, before the root's
    // end tag.
    EXPECT_EQ(Read(), "<Info>\r\n<a>x</a>\r\n<key>1</key>\r\n</Info>");
    // Markup characters are escaped in the file, and GetValue below gives them back decoded.
    ASSERT_TRUE(cfg_.SetValue(path.c_str(), "Info", "a", "<&>"));
    EXPECT_EQ(Read(), "<Info>\r\n<a>&lt;&amp;&gt;</a>\r\n<key>1</key>\r\n</Info>");
    char buf[16] = {};
    ASSERT_TRUE(cfg_.GetValue(path.c_str(), "Info", "a", buf));
    EXPECT_STREQ(buf, "<&>");
    // An empty value is written as an empty element, not as a pair of tags.
    ASSERT_TRUE(cfg_.SetValue(path.c_str(), "Info", "empty", ""));
    EXPECT_EQ(Read(), "<Info>\r\n<a>&lt;&amp;&gt;</a>\r\n<key>1</key>\r\n<empty/>\r\n</Info>");
}

TEST_F(XmlConfigTest, SettingTheSameValueWritesNothing) {
    const std::string path = Write("<Info><a>1</a></Info>");
    const auto stamp = std::filesystem::last_write_time(path);
    // Gives the clock time to move on; otherwise a rewrite could carry the same time stamp and go
    // unnoticed.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // False here means that nothing had to be written, so callers cannot take it as a failure by
    // itself.
    EXPECT_FALSE(cfg_.SetValue(path.c_str(), "Info", "a", "1"));
    EXPECT_EQ(Read(), "<Info><a>1</a></Info>");
    EXPECT_EQ(std::filesystem::last_write_time(path), stamp);
    // AddValue refuses a key that exists, even when the value differs.
    EXPECT_FALSE(cfg_.AddValue(path.c_str(), "Info", "a", "2"));
    EXPECT_EQ(std::filesystem::last_write_time(path), stamp);
}

TEST_F(XmlConfigTest, FilesThatAreNotWellFormedRefuseEveryOperation) {
    // Each element is complete, but a document may have only one root.
    const std::string path = Write("<Info/><x/>");
    char buf[8] = {};
    std::string result;
    EXPECT_FALSE(cfg_.GetValue(path.c_str(), "Info", "a", buf));
    EXPECT_FALSE(cfg_.SetValue(path.c_str(), "Info", "a", "1"));
    EXPECT_FALSE(cfg_.AddValue(path.c_str(), "Info", "a", "1"));
    EXPECT_FALSE(cfg_.RemoveValue(path.c_str(), "Info", "a"));
    EXPECT_FALSE(cfg_.GetAttributeTriples(path.c_str(), "string", "id", "fatherid", "cyid", result));
    EXPECT_EQ(Read(), "<Info/><x/>");
}

TEST_F(XmlConfigTest, RemoveValue) {
    const std::string path = Write("<Info>\r\n<a>1</a>\r\n<b>2</b>\r\n</Info>");
    ASSERT_TRUE(cfg_.RemoveValue(path.c_str(), "Info", "a"));
    // The line end goes with the element, so no empty line stays behind.
    EXPECT_EQ(Read(), "<Info>\r\n<b>2</b>\r\n</Info>");
    EXPECT_FALSE(cfg_.RemoveValue(path.c_str(), "Info", "a"));
}

TEST_F(XmlConfigTest, AFailedSaveIsReportedAndLeavesTheFile) {
    // The temporary file's name is too long for the folder, so the save fails.
    const std::string name = std::string(240, 'c') + ".xml";
    // The name has 244 bytes, within the usual limit of 255, and the ending added for the
    // temporary file takes it over.
    const std::string path = Write("<Info><a>1</a></Info>", name);
    // The first call changes an existing key and the second adds a missing one, so both ways of
    // saving are covered.
    EXPECT_FALSE(cfg_.SetValue(path.c_str(), "Info", "a", "2"));
    EXPECT_FALSE(cfg_.SetValue(path.c_str(), "Info", "b", "2"));
    EXPECT_EQ(Read(name), "<Info><a>1</a></Info>");
}

TEST_F(XmlConfigTest, AReaderNeverSeesAHalfWrittenFile) {
    // The padding makes the file larger than a usual stdio buffer, so writing it in place would
    // leave moments when only a part is there.
    const std::string path = Write("<Info>\r\n<a>0</a>\r\n<pad>" + std::string(20000, 'p') + "</pad>\r\n</Info>");
    std::atomic<bool> done{false};
    std::atomic<int> bad{0};
    // The reader makes its own CXmlConfig on every pass and shares only the two atomics with the
    // writer.
    std::thread reader([&] {
        while (!done) {
            CXmlConfig cfg;
            char buf[16] = {};
            if (!cfg.GetValue(path.c_str(), "Info", "a", buf)) ++bad;
        }
    });
    // Counting from 1 makes every value differ from the one before, beginning with the 0 in the
    // file; setting an equal value would return false.
    for (int i = 1; i <= 200; ++i) {
        CXmlConfig cfg;
        ASSERT_TRUE(cfg.SetValue(path.c_str(), "Info", "a", std::to_string(i).c_str()));
    }
    // Must come before the join, as the reader loops until it sees this.
    done = true;
    reader.join();
    EXPECT_EQ(bad, 0);
}

TEST_F(XmlConfigTest, AttributeLists) {
    // The second string has no cyid, and the element other must be skipped although it has an id.
    const std::string path = Write(
        "<root><string id='1' fatherid='0' cyid='9'>a&amp;b</string><other id='x'/>"
        "<string id='2' fatherid='1'>\xE4\xB8\xAD</string></root>",
        "tooltip.xml");
    std::string result;
    ASSERT_TRUE(cfg_.GetAttributeTriples(path.c_str(), "string", "id", "fatherid", "cyid", result));
    // Fields are joined by "&&" and a missing attribute leaves its field empty. In this list "||"
    // stands only between records.
    EXPECT_EQ(result, "1&&0&&9||2&&1&&");
    std::string pairs;
    ASSERT_TRUE(cfg_.GetAttributeAndData(path.c_str(), "string", "id", pairs));
    // Here "||" also follows the last record. The data is decoded, and the character stored as
    // three UTF-8 bytes comes back as its two GBK bytes.
    EXPECT_EQ(pairs, "1&&a&b||2&&\xD6\xD0||");
    std::string six;
    const char* names[6] = {"id", "fatherid", "cyid", "a", "b", "c"};
    ASSERT_TRUE(cfg_.GetAttributeSextuples(path.c_str(), "string", names, six));
    // Six fields need five separators: after the 9 come three empty fields, hence three pairs of
    // "&&".
    EXPECT_EQ(six, "1&&0&&9&&&&&&||2&&1&&&&&&&&||");
    std::string none;
    // Finding no element is a success with an empty list, unlike a file that cannot be read.
    ASSERT_TRUE(cfg_.GetAttributeTriples(path.c_str(), "nothing", "id", "fatherid", "cyid", none));
    EXPECT_EQ(none, "");
}

TEST(XmlSettings, DocumentsLiveInTheProgramDirectory) {
    EXPECT_EQ(std::filesystem::path(xml::SettingsPath(xml::kAutoUpdateXml)).filename(), "autoupdate.xml");
    EXPECT_EQ(std::filesystem::path(xml::SettingsPath(xml::kAutoUpdateXml)).parent_path().filename(),
              "config");
    EXPECT_EQ(std::filesystem::path(xml::SettingsPath(xml::kConfigXml)).parent_path(),
              std::filesystem::path(xml::SettingsPath(xml::kAddrXml)).parent_path());
}

#include "xml/server_rotation.h"

// The next of addr.xml's three servers, written back; a missing address is none.
TEST_F(XmlConfigTest, RotateServerMovesOnToTheNextOfThreeAndWrapsToTheFirst) {
    // Each row gives the type in the file, the type expected next and that server's address. Type
    // 2 moves to 3, which has no ip3 key, so no address is expected. An empty type or the
    // out-of-range 9 starts again at 1.
    struct Case {
        const char* type;
        int next;
        const char* url;  // null: no such key
    } cases[] = {{"1", 2, "http://two"}, {"2", 3, nullptr}, {"3", 1, "http://one"}, {"", 1, "http://one"},
                 {"9", 1, "http://one"}};
    for (const Case& c : cases) {
        const std::string path =
            Write(std::string("<Info><type>") + c.type +
                      "</type><ip1>http://one</ip1><ipdown1>http://d1</ipdown1><ip2>http://two</ip2></Info>",
                  "addr.xml");
        const xml::ServerAddresses r = xml::RotateServer(path);
        EXPECT_EQ(r.type, c.next) << c.type;
        EXPECT_EQ(r.url.has_value(), c.url != nullptr) << c.type;
        // The check before has already reported a mismatch; this one keeps an empty optional from
        // being read.
        if (c.url && r.url) {
            EXPECT_EQ(*r.url, c.url);
        }
        // The file has a download address only for server 1.
        EXPECT_EQ(r.downUrl.has_value(), c.next == 1) << c.type;
        // The new type is saved even when that server has no address, so the next call moves on
        // from it.
        EXPECT_NE(Read("addr.xml").find("<type>" + std::to_string(c.next) + "</type>"), std::string::npos);
    }
}
