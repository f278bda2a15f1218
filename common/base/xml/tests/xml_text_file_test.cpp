#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "testkit/temp_dir.h"
#include "xml/xml_document.h"
#include "xml/xml_text_file.h"

using namespace xml;

namespace {

std::string Utf16Le(const std::string& ascii) {
    std::string out;
    for (char c : ascii) out += std::string{c, '\0'};
    return out;
}
std::string Utf16Be(const std::string& ascii) {
    std::string out;
    for (char c : ascii) out += std::string{'\0', c};
    return out;
}

const std::string kUtf8Zhong = "\xE4\xB8\xAD";  // U+4E2D
const std::string kGbkZhong = "\xD6\xD0";

}  // namespace

// Files of every kind the suite meets, with the notes loading and saving write.
TEST(XmlTextFile, EncodingMatrix) {
    const std::string gbkDecl = "<?xml version='1.0' encoding='GB2312'?><a>" + kGbkZhong + "</a>";
    const std::string utf8Decl = "<?xml version='1.0' encoding='GB2312'?><a>" + kUtf8Zhong + "</a>";
    const struct {
        const char* name;
        std::string file;
        const char* loadNotes;
        std::string text;  // in memory
        std::uint32_t flags;
        const char* saveNotes;
    } cases[] = {
        {"empty", "", "ANSI 0 length ", "", 0, "0 length "},
        {"utf-8 bom", "\xEF\xBB\xBF<a/>", "UTF-8 BOM + length 4 ", "<a/>", kFileUtf8Bom,
         "UTF-8 BOM + length 4 "},
        {"utf-16le bom", "\xFF\xFE" + Utf16Le("<a/>"), "UTF-16LE BOM + length 4 to 4 bytes ", "<a/>",
         kFileUtf16Le, "UTF-16LE BOM + length 4 from byte length 4 "},
        {"utf-16be bom", "\xFE\xFF" + Utf16Be("<a/>"), "UTF-16BE BOM + length 4 endian swap to 4 bytes ",
         "<a/>", kFileUtf16Be, "UTF-16BE BOM + endian swap length 4 from byte length 4 "},
        {"gb2312 declared", gbkDecl, "GB2312 length 48 to length 49 ", utf8Decl, 0,
         "GB2312 length 48 from length 49 "},
        {"gbk bytes after '<'", "<a>" + kGbkZhong + "</a>", "UTF-8 length 9 ", "<a>" + kGbkZhong + "</a>", 0,
         "UTF-8 length 9 "},
        {"gbk text", "abc" + std::string("\xB9\xFA"), "ANSI length 5 to length 6 (used UTF-8 detection) ",
         "abc\xE5\x9B\xBD", 0, "length 5 from length 6 "},
        {"ascii text", "abc", "UTF-8 length 3 (used UTF-8 detection) ", "abc", 0, "length 3 from length 3 "},
        {"embedded zero", std::string("<a>x\0y</a>", 10), "UTF-8 length 10 (1 nulls removed) ", "<a>xy</a>",
         0, "UTF-8 length 9 "},
        {"html meta",
         "<html><head><meta http-equiv='Content-Type' content='text/html; charset=GBK'></head><body>" +
             kGbkZhong + "</body></html>",
         "GBK length 106 to length 107 ", "", 0, "GBK length 106 from length 107 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testkit::TempDir dir("xmlenc");
        const std::string path = dir.write("in.xml", c.file).string();
        std::string text, notes;
        std::uint32_t flags = 0;
        ASSERT_TRUE(LoadTextFile(path, text, &notes, &flags, nullptr));
        EXPECT_EQ(notes, c.loadNotes);
        if (!c.text.empty()) {
            EXPECT_EQ(text, c.text);
        }
        EXPECT_EQ(flags, c.flags);

        const std::string out = (dir.path() / "out.xml").string();
        ASSERT_TRUE(SaveTextFile(out, text, &notes, &flags, nullptr));
        EXPECT_EQ(notes, c.saveNotes);
        const std::string written = dir.read("out.xml");
        // What was read comes back byte for byte, less the removed zero byte.
        if (std::string(c.name) != "embedded zero") {
            EXPECT_EQ(written, c.file);
        }
    }
}

TEST(XmlTextFile, WideEncodingDeclaredWithoutMarkKeepsItsBytes) {
    for (const char* name : {"utf-16", "unicode", "UTF-32"}) {
        SCOPED_TRACE(name);
        testkit::TempDir dir("xmlwide");
        const std::string file =
            std::string("<?xml version='1.0' encoding='") + name + "'?><a>" + kUtf8Zhong + "</a>";
        const std::string path = dir.write("w.xml", file).string();
        CXmlDocument doc;
        EXPECT_TRUE(doc.Load(path));
        EXPECT_EQ(doc.GetDoc(), file);
        ASSERT_TRUE(doc.Save(path));
        EXPECT_EQ(dir.read("w.xml"), file);
    }
}

TEST(XmlTextFile, CharactersTheCodePageLacksAreReported) {
    testkit::TempDir dir("xmllost");
    const std::string text = "<?xml version='1.0' encoding='GBK'?><a>\xF0\x9F\x98\x80</a>";
    std::string notes;
    ASSERT_TRUE(SaveTextFile((dir.path() / "x.xml").string(), text, &notes, nullptr, nullptr));
    EXPECT_EQ(notes, "GBK length 44 from length 47 (chars lost in conversion!) ");
    EXPECT_EQ(dir.read("x.xml"), "<?xml version='1.0' encoding='GBK'?><a>?</a>");
}

TEST(XmlTextFile, ForcedEncodingReplacesTheOneFound) {
    testkit::TempDir dir("xmlforced");
    const std::string path = dir.write("f.xml", "<a>" + kGbkZhong + "</a>").string();
    std::string text, notes;
    const std::string forced = "GBK";
    ASSERT_TRUE(LoadTextFile(path, text, &notes, nullptr, &forced));
    EXPECT_EQ(notes, "UTF-8 forced GBK length 9 to length 10 ");
    EXPECT_EQ(text, "<a>" + kUtf8Zhong + "</a>");
}

TEST(XmlTextFile, MissingFileGivesTheSystemMessage) {
    testkit::TempDir dir("xmlmissing");
    std::string text = "old", notes;
    std::uint32_t flags = kFileUtf8Bom | 0x8;
    EXPECT_FALSE(LoadTextFile((dir.path() / "none.xml").string(), text, &notes, &flags, nullptr));
    EXPECT_EQ(notes, "No such file or directory");
    EXPECT_EQ(text, "");
    EXPECT_EQ(flags, kFileUtf8Bom | 0x8u);
    EXPECT_FALSE(SaveTextFile((dir.path() / "no" / "dir.xml").string(), "<a/>", &notes, nullptr, nullptr));
    EXPECT_EQ(notes, "No such file or directory");
}

TEST(XmlTextFile, SaveReplacesTheFileWhole) {
    testkit::TempDir dir("xmlatomic");
    const std::string path = dir.write("config.xml", "<Info><a>old</a></Info>").string();
    ASSERT_TRUE(SaveTextFile(path, "<Info><a>new</a></Info>", nullptr, nullptr, nullptr));
    EXPECT_EQ(dir.read("config.xml"), "<Info><a>new</a></Info>");
    int entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
        ++entries;
        EXPECT_EQ(e.path().filename(), "config.xml");
    }
    EXPECT_EQ(entries, 1);  // no temporary file left behind

    // A save that cannot be put in place leaves what was there and no temporary file.
    std::filesystem::create_directory(dir.path() / "busy.xml");
    std::filesystem::create_directory(dir.path() / "busy.xml" / "keep");
    std::string notes;
    EXPECT_FALSE(SaveTextFile((dir.path() / "busy.xml").string(), "<a/>", &notes, nullptr, nullptr));
    EXPECT_FALSE(notes.empty());
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "busy.xml" / "keep"));
    entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
    EXPECT_EQ(entries, 2);
}

TEST(XmlTextFile, SaveThroughALinkWritesTheLinkedFile) {
    testkit::TempDir dir("xmllink");
    dir.write("real.xml", "<a>1</a>");
    std::filesystem::create_symlink(dir.path() / "real.xml", dir.path() / "link.xml");
    ASSERT_TRUE(SaveTextFile((dir.path() / "link.xml").string(), "<a>2</a>", nullptr, nullptr, nullptr));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / "link.xml"));
    EXPECT_EQ(dir.read("real.xml"), "<a>2</a>");
}

TEST(XmlTextFile, DocumentLoadAndSaveCarryNotesAndMarks) {
    testkit::TempDir dir("xmldoc");
    const std::string path = dir.write("d.xml", "\xEF\xBB\xBF<a>1</a>").string();
    CXmlDocument doc;
    ASSERT_TRUE(doc.Load(path));
    EXPECT_EQ(doc.GetResult(), "UTF-8 BOM + length 8 ");
    EXPECT_EQ(doc.GetDocFlags(), kFileUtf8Bom);
    ASSERT_TRUE(doc.FindElement());
    ASSERT_TRUE(doc.SetData("2"));
    ASSERT_TRUE(doc.Save(path));
    EXPECT_EQ(dir.read("d.xml"), "\xEF\xBB\xBF<a>2</a>");

    const std::string empty = dir.write("e.xml", "").string();
    EXPECT_FALSE(doc.Load(empty));
    EXPECT_EQ(doc.GetResult(), "ANSI 0 length  Empty document");
    const std::string bad = dir.write("b.xml", "<a>").string();
    EXPECT_FALSE(doc.Load(bad));
    EXPECT_EQ(doc.GetResult(), "UTF-8 length 3  Element 'a' at offset 0 not ended");
    EXPECT_FALSE(doc.Load((dir.path() / "none.xml").string()));
    EXPECT_EQ(doc.GetResult(), "No such file or directory");
    EXPECT_EQ(doc.GetDoc(), "");
    EXPECT_FALSE(doc.FindElement());
}
