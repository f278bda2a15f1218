/*
 * Checks the reading side of CXmlDocument with GoogleTest: parsing, decoding and escaping of text,
 * and the cursor that picks the current element or node. Each test builds its own document, so no
 * state passes from one to the next. Control usually runs from SetDoc through a Find call, which
 * moves the cursor, to a getter that reads what the cursor stands on. EnterElement moves the
 * search down a level and LeaveElement brings it back up, so the order of the calls decides what
 * each getter sees.
 */
#include <gtest/gtest.h>

#include <string>

#include "xml/xml_document.h"

namespace {

// The result of SetDoc is ignored, since FindElement must succeed before the data means anything.
// EXPECT_TRUE does not stop the helper, so a failed search is reported and GetData still runs.
std::string DataOf(const std::string& text) {
    CXmlDocument doc;
    doc.SetDoc(text);
    EXPECT_TRUE(doc.FindElement());
    return doc.GetData();
}

}  // namespace

TEST(XmlDocument, NewDocumentIsEmptyAndNotWellFormed) {
    CXmlDocument doc;
    EXPECT_EQ(doc.GetResult(), "Empty document");
    EXPECT_FALSE(doc.IsWellFormed());
    EXPECT_FALSE(doc.FindElement());
}

TEST(XmlDocument, DataOfAnElement) {
    const struct {
        const char* in;
        const char* data;
    } cases[] = {
        {"<a>x &amp;lt; y</a>", "x &lt; y"},
        {"<a>1<!--c-->2</a>", "12"},
        {"<a> <![CDATA[<b>]]></a>", "<b>"},
        {"<a><b/></a>", ""},
        {"<a>x>y</a>", "x>y"},
        {"<a/>", ""},
        {"<a><![CDATA[x]]]]><![CDATA[>y]]></a>", "x]]>y"},
    };
    // Data is joined over text and CDATA pieces, with comments left out, and references are
    // decoded once: &amp;lt; becomes &lt; and not a bare less-than sign. Blanks before a CDATA
    // section are dropped, and the two adjoining sections of the last row give x]]>y again.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(DataOf(c.in), c.data);
    }
}

TEST(XmlDocument, ReferencesDecode) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"&eacute;", "\xC3\xA9"},
        {"&Eacute;", "\xC3\x89"},
        {"&EACUTE;", "\xC3\x89"},  // case-free: of a pair the capital one
        {"&AMP;", "&"},
        {"&#65;", "A"},
        {"&#x41;", "A"},
        {"&#X41;", "A"},
        {"&#0;", "&#0;"},
        {"&nosuch;", "&nosuch;"},
        {"a & b", "a & b"},
        {"&abcdefghij;", "&abcdefghij;"},  // more than nine characters
        {"&apos;&quot;&lt;&gt;", "'\"<>"},
        {"&euro;", "\xE2\x82\xAC"},
        {"&#x1F600;", "\xF0\x9F\x98\x80"},
        {"&#x110000;", "&#x110000;"},
    };
    // References that cannot be decoded stay in the text as written: unknown names, a bare
    // ampersand, code 0 and codes from 0x110000 up. Decoded characters come out as UTF-8, so
    // &#x1F600; gives four bytes.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(CXmlDocument::UnescapeText(c.in), c.out);
    }
}

TEST(XmlDocument, EscapingKeepsReferencesOnlyWhenAsked) {
    // Without flags the quotes stay as they are; kEscapeQuotes is needed before text goes into a
    // quoted attribute value.
    EXPECT_EQ(CXmlDocument::EscapeText("a<b&c>'\"", 0), "a&lt;b&amp;c&gt;'\"");
    EXPECT_EQ(CXmlDocument::EscapeText("'\"", CXmlDocument::kEscapeQuotes), "&apos;&quot;");
    // Under kKeepRefs an ampersand is left alone only where it starts a complete reference. The
    // lone one and &x, which has no semicolon, are still escaped.
    EXPECT_EQ(CXmlDocument::EscapeText("&amp; &#65; & &x", CXmlDocument::kKeepRefs),
              "&amp; &#65; &amp; &amp;x");
    // A CDATA section cannot contain its own terminator, so the text is cut between ]] and >, with
    // one section closed and the next opened there.
    EXPECT_EQ(CXmlDocument::MakeCData("x]]>y"), "<![CDATA[x]]]]><![CDATA[>y]]>");
}

TEST(XmlDocument, FindElementMatchesNamesWithPathTails) {
    CXmlDocument doc;
    ASSERT_TRUE(doc.SetDoc(std::string("<Info><ip>1</ip><ip>2</ip></Info>")));
    // A name must match in full, so a mere prefix fails. In the next call the part from the slash
    // on is ignored, and the cursor lands on Info, which EnterElement then needs.
    EXPECT_FALSE(doc.FindElement("Inf"));
    EXPECT_TRUE(doc.FindElement("Info/x"));
    ASSERT_TRUE(doc.EnterElement());
    ASSERT_TRUE(doc.FindElement("ip"));
    EXPECT_EQ(doc.GetElementPath(doc.CurrentPosition()), "/Info/ip");
    // A repeated search goes on from the current element, so the same call reaches the second ip.
    // The path shows an index only from the second element of that name on.
    ASSERT_TRUE(doc.FindElement("ip"));
    EXPECT_EQ(doc.GetElementPath(doc.CurrentPosition()), "/Info/ip[2]");
    EXPECT_EQ(doc.GetData(), "2");
    EXPECT_FALSE(doc.FindElement("ip"));
    EXPECT_EQ(doc.GetData(), "2");  // a failed search leaves the cursor
    EXPECT_TRUE(doc.LeaveElement());
    EXPECT_FALSE(doc.LeaveElement());  // at the top level
}

TEST(XmlDocument, ChildElementsAndAttributes) {
    CXmlDocument doc;
    ASSERT_TRUE(doc.SetDoc(std::string("<r><s id='1' v=\"a&amp;b\"/><s id=2>t</s></r>")));
    EXPECT_TRUE(doc.FindChildElement("s"));  // finds the root first
    EXPECT_EQ(doc.GetTagName(), "r");
    EXPECT_EQ(doc.GetChildAttribute("id"), "1");
    EXPECT_EQ(doc.GetChildAttribute("v"), "a&b");
    EXPECT_EQ(doc.GetChildAttribute("none"), "");
    // With the root now current and a child already found, the same call moves on to the next s.
    // Its id has no quotes and is read all the same.
    ASSERT_TRUE(doc.FindChildElement("s"));
    EXPECT_EQ(doc.GetChildAttribute("id"), "2");
    EXPECT_EQ(doc.GetChildData(), "t");
    EXPECT_FALSE(doc.FindChildElement("s"));
}

TEST(XmlDocument, NodesOfTheContent) {
    CXmlDocument doc;
    // Parsing reports the stray end tag yet leaves nodes that can be walked. The offset is the sum
    // of what stands before it: 36 for the declaration, 12 for the doctype, 3 for the root tag, 1
    // for the text, 8 for the comment and 4 for the empty element, 64 in all.
    EXPECT_FALSE(
        doc.SetDoc(std::string("<?xml version='1.0' encoding='GBK'?><!DOCTYPE r><r>t<!--c--><e/></x></r>")));
    EXPECT_EQ(doc.GetResult(), "No start tag for end tag 'x' at offset 64");
    ASSERT_EQ(doc.FindNode(), CXmlDocument::kNodePi);
    EXPECT_EQ(doc.GetNodeName(), "xml");
    EXPECT_EQ(doc.GetAttribute(doc.CurrentPosition(), "encoding"), "GBK");
    EXPECT_EQ(doc.GetAttributeName(0), "version");
    EXPECT_EQ(doc.GetData(), "xml version='1.0' encoding='GBK'");
    ASSERT_EQ(doc.FindNode(), CXmlDocument::kNodeDocType);
    EXPECT_EQ(doc.GetNodeName(), "r");
    EXPECT_FALSE(doc.EnterElement());
    ASSERT_EQ(doc.FindNode(), CXmlDocument::kNodeElement);
    ASSERT_TRUE(doc.EnterElement());
    EXPECT_EQ(doc.FindNode(), CXmlDocument::kNodeText);
    EXPECT_EQ(doc.GetNodeName(), "#text");
    EXPECT_EQ(doc.FindNode(), CXmlDocument::kNodeComment);
    EXPECT_EQ(doc.GetData(), "c");
    EXPECT_FALSE(doc.EnterElement());  // a comment is no element
    // Passing a node type makes the search skip other kinds, here the empty element e. The final
    // FindNode returns 0 because the content of r has no further node.
    EXPECT_EQ(doc.FindNode(CXmlDocument::kNodeLoneEndTag), CXmlDocument::kNodeLoneEndTag);
    EXPECT_EQ(doc.GetNodeName(), "x");
    EXPECT_EQ(doc.FindNode(), 0);
}

TEST(XmlDocument, MarkupReaders) {
    CXmlDocument doc;
    doc.SetDoc(std::string("<r>\r\n<a>1</a>\r\n<b/></r>"));
    ASSERT_TRUE(doc.FindElement());
    EXPECT_EQ(doc.GetContentMarkup(doc.CurrentPosition()), "\r\n<a>1</a>\r\n<b/>");
    doc.EnterElement();
    ASSERT_TRUE(doc.FindElement("a"));
    // Element markup takes in the line break after the end tag, while the content markup above
    // keeps the breaks between the tags.
    EXPECT_EQ(doc.GetElementMarkup(doc.CurrentPosition()), "<a>1</a>\r\n");
    ASSERT_TRUE(doc.FindElement("b"));
    EXPECT_EQ(doc.GetContentMarkup(doc.CurrentPosition()), "");
}

TEST(XmlDocument, SavedPositions) {
    CXmlDocument doc;
    doc.SetDoc(std::string("<r><a/><b/></r>"));
    doc.FindElement();
    doc.EnterElement();
    doc.FindElement("b");
    // The second argument belongs to the key: a position saved under 2 is not found under 0, even
    // with the same name.
    EXPECT_TRUE(doc.SavePosition("here", 2));
    doc.ResetPosition();
    EXPECT_FALSE(doc.RestorePosition("here", 0));
    EXPECT_FALSE(doc.SavePosition(nullptr));
    ASSERT_TRUE(doc.RestorePosition("here", 2));
    EXPECT_EQ(doc.GetTagName(), "b");
    EXPECT_TRUE(doc.RemoveElement());
    EXPECT_FALSE(doc.RestorePosition("here", 2));  // dropped with the element
}

TEST(XmlDocument, CopyKeepsTextCursorAndPositions) {
    CXmlDocument doc;
    doc.SetDoc(std::string("<r><a>1</a></r>"));
    doc.FindChildElement("a");
    doc.SavePosition("p");
    // FindChildElement found both the root and its child, so the copy must carry both levels of
    // the cursor. After the reset, restoring "p" in the copy brings the child back too, which
    // shows that saved positions were copied.
    CXmlDocument copy = doc;
    EXPECT_EQ(copy.GetChildData(), "1");
    copy.ResetPosition();
    EXPECT_TRUE(copy.RestorePosition("p"));
    EXPECT_EQ(copy.GetChildData(), "1");
}
