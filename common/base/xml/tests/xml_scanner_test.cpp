/*
 * Pins down the parser from both ends: the messages and repaired trees that SetDoc leaves, and the
 * scanner calls for tokens, names and attributes. The tree tests go through CXmlDocument, while
 * the scanner tests drive XmlScanner directly. A scanner carries its offset and the bounds of the
 * last name from call to call, so repeated calls walk through the text, and a fresh scanner is
 * needed to start over.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "xml/xml_document.h"
#include "xml/xml_scanner.h"

using namespace xml;

// The parse messages: each input with the first message it leaves.
TEST(XmlParse, MessageTable) {
    const struct {
        std::string in;
        const char* message;
    } cases[] = {
        {"<a><b></a>", "End tag 'a' at offset 7 does not match start tag 'b' at offset 3"},
        {"<a>", "Element 'a' at offset 0 not ended"},
        {"</x>", "No root element"},
        {"<a/><b/>", "Root element has sibling"},
        {"", "Empty document"},
        {"<a><!--</a>", "Comment at offset 3 unterminated"},
        {"<1>", "No root element"},
        {"<a><1></a>", "Incorrect tag name character at offset 3"},
        {"<a>< b></a>", "Incorrect tag name character at offset 3"},
        {"<a><!x></a>", "Incorrect ! tag at offset 3"},
        {"<a><!-x></a>", "Incorrect comment tag at offset 3"},
        {"<a><![x]></a>", "Incorrect tag at offset 3"},
        {"<a></a", "Element end tag at offset 3 unterminated"},
        {"<a><b x='1", "Element tag at offset 3 unterminated"},
        {"<a><b", "Element tag at offset 3 unterminated"},
        {"<a><![CDATA[x", "CDATA Section at offset 3 unterminated"},
        {"<a><?pi x", "Processing instruction at offset 3 unterminated"},
        {"<a/><!DOCTYPE a [<!ELEMENT a ANY>", "Doctype at offset 4 unterminated"},
        {"<a/><!DOCTYPE a [<!-- x", "Doctype at offset 4 unterminated"},
        {"<a><!ENTITY x 'y>", "Doctype at offset 3 unterminated"},
        {"<a/><", "tag at offset 4 unterminated"},
        {"<a/><1", "tag at offset 4 unterminated"},
        {"<a></b></a>", "No start tag for end tag 'b' at offset 3"},
        {"<!DOCTYPE a [<![x]>]><a/>", "Incorrect ! tag at offset 13"},
        {"<a x=1/>", "Element 'a' at offset 0 not ended"},
        {"<a><b><c></a>", "End tag 'a' at offset 10 does not match start tag 'c' at offset 6"},
    };
    // Without any element the text has no root, and that message is the one left even for a stray
    // end tag or a bad name at the top level. Input cut off inside markup names the construct and
    // where it began.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        CXmlDocument doc;
        EXPECT_FALSE(doc.SetDoc(c.in));
        EXPECT_EQ(doc.GetResult(), c.message);
        EXPECT_FALSE(doc.IsWellFormed());
    }
}

TEST(XmlParse, WellFormedInputs) {
    const char* cases[] = {
        "text<a/>tail",
        "<?xml version='1.0'?><!-- c --><!DOCTYPE a [<!ELEMENT a ANY>]><a/>",
        "<a>x>y</a>",
        "<a x='>' y='/'/>",
        "<!DOCTYPE a [<!ENTITY e \"x>y\">]><a>&e;</a>",
        "<a><![CDATA[</a>]]></a>",
        "<a><b/><c x=\"1\">t</c></a>",
    };
    // A greater-than sign does not end a tag inside quotes, nor a doctype inside an entity value,
    // and an end tag within CDATA is plain text. Text around the root is accepted as well. Success
    // leaves no message.
    for (const char* in : cases) {
        SCOPED_TRACE(in);
        CXmlDocument doc;
        EXPECT_TRUE(doc.SetDoc(std::string(in)));
        EXPECT_EQ(doc.GetResult(), "");
    }
}

TEST(XmlParse, NamesIgnoreCaseUnderTheDocumentFlag) {
    CXmlDocument doc;
    EXPECT_FALSE(doc.SetDoc(std::string("<A></a>")));
    // The flag is read while parsing, so it has to be set before SetDoc, and the text is parsed a
    // second time to show its effect.
    doc.SetDocFlags(CXmlDocument::kIgnoreCaseNames);
    EXPECT_TRUE(doc.SetDoc(std::string("<A></a>")));
}

TEST(XmlParse, RepairedTreeStaysUsable) {
    CXmlDocument doc;
    EXPECT_FALSE(doc.SetDoc(std::string("<a><b><c/></a>")));
    // b has no end tag: it is empty and c follows it.
    ASSERT_TRUE(doc.FindElement("a"));
    ASSERT_TRUE(doc.EnterElement());
    ASSERT_TRUE(doc.FindElement());
    EXPECT_EQ(doc.GetTagName(), "b");
    // With no end tag, the markup of b is its start tag alone, and c counts as a child of a, as
    // its path shows.
    EXPECT_EQ(doc.GetElementMarkup(doc.CurrentPosition()), "<b>");
    ASSERT_TRUE(doc.FindElement());
    EXPECT_EQ(doc.GetTagName(), "c");
    EXPECT_EQ(doc.GetElementPath(doc.CurrentPosition()), "/a/c");
}

TEST(XmlParse, UnendedElementsHandTheirChildrenUp) {
    CXmlDocument doc;
    // Only p has its own end tag, so it keeps its child i. The elements a, b and c are left empty
    // and what follows them moves up to M. The start tags after p stand at 17, 20, 24 and 27, the
    // end tag of M begins at 31, and its slash is the 32 in the message.
    EXPECT_FALSE(doc.SetDoc(std::string("<M><a><p><i/></p><b><q/><c><r/></M>")));
    EXPECT_EQ(doc.GetResult(), "End tag 'M' at offset 32 does not match start tag 'c' at offset 24");
    std::vector<std::string> paths;
    doc.FindElement("M");
    doc.EnterElement();
    while (doc.FindElement()) {
        paths.push_back(doc.GetElementPath(doc.CurrentPosition()));
        // Looks one level deeper, which is enough for this tree. LeaveElement has to follow, or
        // the outer search would go on among the children instead of after their parent.
        if (doc.EnterElement()) {
            while (doc.FindElement()) paths.push_back(doc.GetElementPath(doc.CurrentPosition()));
            doc.LeaveElement();
        }
    }
    EXPECT_EQ(paths, (std::vector<std::string>{"/M/a", "/M/p", "/M/p/i", "/M/b", "/M/q", "/M/c", "/M/r"}));
}

// After an unquoted value the slash belongs to the value, so the tag is a plain start tag. The
// same rule is why the message table reports that element as not ended.
TEST(XmlParse, EmptyElementNeedsTheSlashRightAfterNameBlankOrQuote) {
    const struct {
        const char* in;
        bool empty;
    } cases[] = {
        {"<a/>", true}, {"<a />", true}, {"<a x='1'/>", true}, {"<a x=\"1\"/>", true}, {"<a x=1/>", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        XmlScanner s(c.in, 0);
        XmlToken t;
        ASSERT_EQ(ScanToken(s, t), kTokenStartTag);
        EXPECT_EQ((t.flags & kTokenEmptyElement) != 0, c.empty);
        EXPECT_EQ(t.text, "a");
    }
}

TEST(XmlScanner, TextEndsAfterGreaterThan) {
    const std::string text = "<a>x>y</a> \r\n";
    XmlScanner s(text, 0);
    XmlToken t;
    // Tokens are cut from the text by start and length, so the check also shows that they cover
    // the input without gaps. Text ends just after a greater-than sign, which makes two tokens of
    // x>y, and blanks alone have a type of their own.
    std::vector<std::pair<int, std::string>> got;
    while (ScanToken(s, t) != kTokenEnd) got.push_back({t.type, text.substr(t.start, t.length)});
    const std::vector<std::pair<int, std::string>> want = {{kTokenStartTag, "<a>"},
                                                           {kTokenText, "x>"},
                                                           {kTokenText, "y"},
                                                           {kTokenEndTag, "</a>"},
                                                           {kTokenBlanks, " \r\n"}};
    EXPECT_EQ(got, want);
}

TEST(XmlScanner, ReadNameSplitsAtStopBytes) {
    // Leading blanks are skipped, and the slash, semicolon and equals sign are each returned as a
    // name of one byte. The meta charset value has this shape.
    const std::string text = "  text/html; charset=gb2312";
    XmlScanner s(text, 0);
    std::vector<std::string> names;
    while (ReadName(s)) names.emplace_back(s.Name());
    EXPECT_EQ(names, (std::vector<std::string>{"text", "/", "html", ";", "charset", "=", "gb2312"}));
    // When nothing is left, the end lies one before the start, which is how the scanner marks an
    // empty name.
    EXPECT_EQ(s.nameEnd, s.nameStart - 1);
}

TEST(XmlScanner, FindAttributeByNameAndIndex) {
    const std::string tag = "<a x='>' y=/z k flag v=\"q\"/>";
    // Builds a new scanner for each lookup, because a search moves the offset and the next name
    // may stand earlier in the tag. Scanning starts at 1, past the opening bracket.
    auto value = [&](const char* name) {
        XmlScanner s(tag, 0, 1);
        return FindAttribute(s, name, 0) ? std::string(s.Name()) : std::string("<none>");
    };
    EXPECT_EQ(value("x"), ">");
    EXPECT_EQ(value("y"), "/z");  // an unquoted value may hold '/'
    EXPECT_EQ(value("k"), "k");   // without '=' the name is its own value
    EXPECT_EQ(value("flag"), "flag");
    EXPECT_EQ(value("v"), "q");
    EXPECT_EQ(value("none"), "<none>");
    std::vector<std::string> names;
    for (int i = 0;; ++i) {
        XmlScanner s(tag, 0, 1);
        // With a null name the attribute is chosen by index and its own name is returned, not its
        // value. The first index that is not found ends the loop.
        if (!FindAttribute(s, nullptr, i)) break;
        names.emplace_back(s.Name());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"x", "y", "k", "flag", "v"}));
    // Not found: the offset is where a new attribute goes, after the last item.
    const std::string empty = "<a />";
    XmlScanner s(empty, 0, 1);
    EXPECT_FALSE(FindAttribute(s, "x", 0));
    // Offset 2 is right after the tag name and before the blank. An attribute inserted there keeps
    // the blank ahead of the slash.
    EXPECT_EQ(s.offset, 2);
}

TEST(XmlScanner, MatchNameRules) {
    // The second name may carry a path tail: matching ends at a slash or an opening square
    // bracket. Up to there both names must have the same length, so neither may be a prefix of the
    // other.
    EXPECT_TRUE(MatchName("Info", "Info", 0));
    EXPECT_TRUE(MatchName("Info", "Info/x", 0));
    EXPECT_TRUE(MatchName("ip", "ip[2]", 0));
    EXPECT_FALSE(MatchName("Info", "Inf", 0));
    EXPECT_FALSE(MatchName("Info", "Infos", 0));
    EXPECT_FALSE(MatchName("info", "Info", 0));
    EXPECT_TRUE(MatchName("info", "INFO", kIgnoreCase));
    // After a byte of 0x80 or above the bytes must be equal.
    EXPECT_TRUE(
        MatchName("\xB0"
                  "a",
                  "\xB0"
                  "a",
                  kIgnoreCase));
    // In a double-byte code page such as 936 the second byte can have the value of an ASCII
    // letter. Folding its case would make two different characters equal, so kIgnoreCase does not
    // apply to it.
    EXPECT_FALSE(
        MatchName("\xB0"
                  "a",
                  "\xB0"
                  "A",
                  kIgnoreCase));
}
