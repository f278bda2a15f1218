/*
 * Exercises the calls that change a CXmlDocument: adding, replacing and removing elements, nodes,
 * attributes and raw markup. An edit acts at the cursor, so tests first find a place, and enter it
 * where needed, then edit and compare the whole text from GetDoc. Many edits also go through
 * IndexMatchesText, because a change in length shifts what follows it and stored positions have to
 * follow. Refused edits are tested through their false result, in several places together with
 * unchanged text.
 */
#include <gtest/gtest.h>

#include <string>

#include "xml/xml_document.h"
#include "xml_test_util.h"

namespace {

// Drops the result of SetDoc, so a caller can also start from text that is not well formed, as the
// stray end tag test does. The document is returned by value.
CXmlDocument Doc(const std::string& text) {
    CXmlDocument doc;
    doc.SetDoc(text);
    return doc;
}

}  // namespace

// Entering a section without choosing a child puts the new element at its end. An empty element is
// first opened into a start and an end tag, keeping a blank inside the tag, and gets a line break
// after the start tag; where the content already ends in one, no second is added.
TEST(XmlEdit, AddElementIntoASection) {
    const struct {
        const char* before;
        const char* after;
    } cases[] = {
        {"<Info/>", "<Info>\r\n<key>v</key>\r\n</Info>"},
        {"<Info />", "<Info >\r\n<key>v</key>\r\n</Info>"},
        {"<Info></Info>", "<Info>\r\n<key>v</key>\r\n</Info>"},
        {"<Info>\r\n<a>1</a>\r\n</Info>", "<Info>\r\n<a>1</a>\r\n<key>v</key>\r\n</Info>"},
        {"<r><Info>\r\n<a>1</a>\r\n</Info><z/></r>",
         "<r><Info>\r\n<a>1</a>\r\n<key>v</key>\r\n</Info><z/></r>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        CXmlDocument doc = Doc(c.before);
        // Only the last row has r at the top, and there this line goes down to Info. For the other
        // rows the search fails, the cursor does not move and the condition counts as true.
        ASSERT_TRUE(doc.FindElement("r") ? doc.EnterElement() && doc.FindElement("Info") : true);
        // Finds the root Info in the flat rows. In the nested row Info is already current and has
        // no later sibling of that name, so the search fails and the tag name check accepts it.
        ASSERT_TRUE(doc.FindElement("Info") || doc.GetTagName() == "Info");
        ASSERT_TRUE(doc.EnterElement());
        ASSERT_TRUE(doc.AddElement("key", "v", 0));
        EXPECT_EQ(doc.GetDoc(), c.after);
        // The added element has become the current one, so its data can be read without another
        // search.
        EXPECT_EQ(doc.GetData(), "v");
        EXPECT_TRUE(IndexMatchesText(doc));
    }
}

TEST(XmlEdit, AddElementForms) {
    const struct {
        const char* data;
        int flags;
        const char* markup;
    } cases[] = {
        {"a<b&c", 0, "<k>a&lt;b&amp;c</k>"},
        {"x]]>y", CXmlDocument::kWithCData, "<k><![CDATA[x]]]]><![CDATA[>y]]></k>"},
        {nullptr, 0, "<k/>"},
        {"", CXmlDocument::kSpaceSlash, "<k />"},
        {nullptr, CXmlDocument::kAddNoEndTag, "<k>"},
        {"&amp;", CXmlDocument::kKeepRefs, "<k>&amp;</k>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.markup);
        CXmlDocument doc = Doc("<r/>");
        doc.FindElement();
        doc.EnterElement();
        // kNoLines is added to every row so that the expected text needs no line breaks around the
        // new element.
        ASSERT_TRUE(doc.AddElement("k", c.data, c.flags | CXmlDocument::kNoLines));
        EXPECT_EQ(doc.GetDoc(), std::string("<r>") + c.markup + "</r>");
        // The expected data is what survives escaping under the row's flags and decoding again.
        // With kKeepRefs, &amp; is stored unchanged and so reads back as a single ampersand. A
        // null pointer must not reach EscapeText here, hence the condition.
        EXPECT_EQ(doc.GetData(),
                  c.data ? CXmlDocument::UnescapeText(CXmlDocument::EscapeText(c.data, c.flags)) : "");
        EXPECT_TRUE(IndexMatchesText(doc));
    }
    CXmlDocument doc = Doc("<r/>");
    EXPECT_FALSE(doc.AddElement("k", "v", CXmlDocument::kAsChild));  // no current element
    doc.FindElement();
    // Data together with kAddNoEndTag is refused at the top level, and the check below shows that
    // the text stays as it was.
    EXPECT_FALSE(doc.AddElement("k", "v", CXmlDocument::kAddNoEndTag));
    EXPECT_EQ(doc.GetDoc(), "<r/>");
}

// Runs a chain of edits on one document, so that an error in the positions left by one step can
// surface in a later one. The order matters: each step relies on the current element left by the
// one before, or resets the position first.
TEST(XmlEdit, ManyEditsKeepTheIndexInStep) {
    CXmlDocument doc = Doc("<Info>\r\n<a>1</a>\r\n<b><c>2</c></b>\r\n</Info>");
    doc.FindElement("Info");
    doc.EnterElement();
    doc.FindElement("a");
    ASSERT_TRUE(doc.AddElement("x", "after-a"));
    // The element just added is current, so kInsertBefore puts y ahead of x and the order becomes
    // a, y, x, b.
    ASSERT_TRUE(doc.AddElement("y", 42, CXmlDocument::kInsertBefore));
    EXPECT_TRUE(IndexMatchesText(doc));
    doc.ResetMainPosition();
    ASSERT_TRUE(doc.FindElement("b"));
    ASSERT_TRUE(doc.AddElement("d", "child", CXmlDocument::kAsChild));
    ASSERT_TRUE(doc.AddElement("e", "first", CXmlDocument::kAsChild | CXmlDocument::kInsertBefore));
    EXPECT_TRUE(IndexMatchesText(doc));
    ASSERT_TRUE(doc.SetAttribute(doc.CurrentPosition(), "id", "7"));
    // The second call replaces the first value instead of adding another id. The value itself
    // contains quotes, which have to be escaped in the tag and decoded again by GetAttribute.
    ASSERT_TRUE(doc.SetAttribute(doc.CurrentPosition(), "id", "\"8\""));
    EXPECT_TRUE(IndexMatchesText(doc));
    EXPECT_EQ(doc.GetAttribute("id"), "\"8\"");
    // Searches only run forward, and a stands before the current b, so without this reset it would
    // not be found.
    doc.ResetMainPosition();
    ASSERT_TRUE(doc.FindElement("a"));
    ASSERT_TRUE(doc.SetData("much longer value than before"));
    EXPECT_TRUE(IndexMatchesText(doc));
    ASSERT_TRUE(doc.RemoveElement());
    EXPECT_TRUE(IndexMatchesText(doc));
    doc.ResetMainPosition();
    ASSERT_TRUE(doc.FindElement("b"));
    // Replaces all children of b at once, so the entries for the old ones have to go and those for
    // the two n elements come in.
    ASSERT_TRUE(doc.SetContentMarkup("<n>1</n><n>2</n>"));
    EXPECT_TRUE(IndexMatchesText(doc));
    ASSERT_TRUE(doc.AddMarkup("<m k='v'><i/></m>"));
    EXPECT_TRUE(IndexMatchesText(doc));
    EXPECT_EQ(doc.GetTagName(), "m");
    ASSERT_TRUE(doc.AddNode(CXmlDocument::kNodeComment, " note "));
    EXPECT_TRUE(IndexMatchesText(doc));
    ASSERT_TRUE(doc.AddNode(CXmlDocument::kNodeElement, "z"));
    EXPECT_TRUE(IndexMatchesText(doc));
    EXPECT_TRUE(doc.IsWellFormed());
    // A second parse of the final text checks the outcome independently of the positions kept
    // during the edits.
    CXmlDocument fresh = Doc(doc.GetDoc());
    EXPECT_TRUE(fresh.IsWellFormed()) << doc.GetDoc();
}

// Setting data replaces what was there and escapes it, and an empty element is opened to hold it.
// An element with a child element is refused and left unchanged, so markup is not lost by
// accident; position 0 is refused as well.
TEST(XmlEdit, SetData) {
    CXmlDocument doc = Doc("<a/>");
    doc.FindElement();
    ASSERT_TRUE(doc.SetData("v"));
    EXPECT_EQ(doc.GetDoc(), "<a>v</a>");
    ASSERT_TRUE(doc.SetData("<&>"));
    EXPECT_EQ(doc.GetDoc(), "<a>&lt;&amp;&gt;</a>");
    EXPECT_EQ(doc.GetData(), "<&>");

    CXmlDocument parent = Doc("<a><b/></a>");
    parent.FindElement();
    EXPECT_FALSE(parent.SetData("v"));
    EXPECT_EQ(parent.GetDoc(), "<a><b/></a>");
    EXPECT_FALSE(parent.SetData(0u, "v", 0));
}

// An existing attribute is rewritten in double quotes whatever its old form: single quotes, no
// quotes or a bare name. A new one goes after the last item in the tag, ahead of any blank or
// slash that closes it. Quotes inside the value become &quot;, and GetAttribute gives the plain
// value back.
TEST(XmlEdit, SetAttribute) {
    const struct {
        const char* before;
        const char* value;
        const char* after;
    } cases[] = {
        {"<a x='1'/>", "2", "<a x=\"2\"/>"},
        {"<a/>", "2", "<a x=\"2\"/>"},
        {"<a />", "2", "<a x=\"2\" />"},
        {"<a y=\"0\"></a>", "2", "<a y=\"0\" x=\"2\"></a>"},
        {"<a x=1></a>", "2", "<a x=\"2\"></a>"},
        {"<a x></a>", "2", "<a x=\"2\"></a>"},
        {"<a/>", "say \"hi\"", "<a x=\"say &quot;hi&quot;\"/>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        CXmlDocument doc = Doc(c.before);
        doc.FindElement();
        ASSERT_TRUE(doc.SetAttribute("x", c.value));
        EXPECT_EQ(doc.GetDoc(), c.after);
        EXPECT_EQ(doc.GetAttribute("x"), c.value);
        EXPECT_TRUE(IndexMatchesText(doc));
    }
    CXmlDocument doc = Doc("<a/>");
    EXPECT_FALSE(doc.SetAttribute("x", "1"));  // nothing current
}

TEST(XmlEdit, RemoveElementTakesItsLineBreak) {
    CXmlDocument doc = Doc("<Info>\r\n<a>1</a>\r\n<b>2</b>\r\n</Info>");
    doc.FindElement();
    doc.EnterElement();
    ASSERT_TRUE(doc.FindElement("a"));
    // Removal takes the line break after the element too, or a blank line would be left behind.
    // Afterwards no element is current, which shows as position 0, and the next search finds b.
    ASSERT_TRUE(doc.RemoveElement());
    EXPECT_EQ(doc.GetDoc(), "<Info>\r\n<b>2</b>\r\n</Info>");
    EXPECT_EQ(doc.CurrentPosition(), 0u);
    ASSERT_TRUE(doc.FindElement());
    EXPECT_EQ(doc.GetTagName(), "b");
    EXPECT_TRUE(IndexMatchesText(doc));
    EXPECT_FALSE(CXmlDocument().RemoveElement());
}

TEST(XmlEdit, NodesAddedSetAndRemoved) {
    CXmlDocument doc = Doc("<r><a/>t<b/></r>");
    doc.FindElement();
    doc.EnterElement();
    ASSERT_EQ(doc.FindNode(CXmlDocument::kNodeText), CXmlDocument::kNodeText);
    ASSERT_TRUE(doc.SetData("longer text"));
    EXPECT_EQ(doc.GetDoc(), "<r><a/>longer text<b/></r>");
    EXPECT_TRUE(IndexMatchesText(doc));
    // The new node goes after the current text node and becomes current. Its content is stored
    // without escaping.
    ASSERT_TRUE(doc.AddNode(CXmlDocument::kNodeCData, "x<y", 0));
    EXPECT_EQ(doc.GetDoc(), "<r><a/>longer text<![CDATA[x<y]]><b/></r>");
    // Unlike MakeCData, AddNode does not split content holding the terminator but refuses it.
    // Neither this failure nor the next moves the cursor, so RemoveNode below still acts on the
    // CDATA node.
    EXPECT_FALSE(doc.AddNode(CXmlDocument::kNodeCData, "]]>", 0));
    EXPECT_FALSE(doc.AddNode(CXmlDocument::kNodeLoneEndTag, "q", 0));
    ASSERT_TRUE(doc.RemoveNode());
    EXPECT_EQ(doc.GetDoc(), "<r><a/>longer text<b/></r>");
    EXPECT_EQ(doc.GetNodeType(), CXmlDocument::kNodeText);  // the node before it
    ASSERT_TRUE(doc.RemoveNode());
    EXPECT_EQ(doc.GetNodeType(), CXmlDocument::kNodeElement);
    EXPECT_EQ(doc.GetTagName(), "a");
    EXPECT_TRUE(IndexMatchesText(doc));

    CXmlDocument stray = Doc("<r><a/></x></r>");
    stray.FindElement();
    stray.EnterElement();
    ASSERT_EQ(stray.FindNode(CXmlDocument::kNodeLoneEndTag), CXmlDocument::kNodeLoneEndTag);
    // An end tag without a start tag cannot be added, yet one that came in by parsing is a node
    // that can be removed.
    ASSERT_TRUE(stray.RemoveNode());
    EXPECT_EQ(stray.GetDoc(), "<r><a/></r>");
    EXPECT_TRUE(IndexMatchesText(stray));
}

TEST(XmlEdit, MarkupInsertion) {
    CXmlDocument doc = Doc("<r/>");
    doc.FindElement();
    // The result tells whether the new markup is well formed, not whether it was stored.
    EXPECT_FALSE(doc.SetContentMarkup("<a><b></a>"));  // stored all the same
    EXPECT_EQ(doc.GetDoc(), "<r><a><b></a></r>");
    EXPECT_TRUE(IndexMatchesText(doc));
    ASSERT_TRUE(doc.SetContentMarkup("text <i>1</i>"));
    EXPECT_EQ(doc.GetDoc(), "<r>text <i>1</i></r>");
    EXPECT_TRUE(IndexMatchesText(doc));
    ASSERT_TRUE(doc.AddMarkup("<s/>", CXmlDocument::kAsChild));
    EXPECT_EQ(doc.GetDoc(), "<r>text <i>1</i><s/>\r\n</r>");
    // AddMarkup takes a single element: two side by side or text alone are refused, while
    // SetContentMarkup above accepts text mixed with elements.
    EXPECT_FALSE(doc.AddMarkup("<p/><q/>", CXmlDocument::kAsChild));
    EXPECT_TRUE(IndexMatchesText(doc));
    EXPECT_FALSE(doc.AddMarkup("just text", CXmlDocument::kAsChild));
    EXPECT_TRUE(IndexMatchesText(doc));
}
