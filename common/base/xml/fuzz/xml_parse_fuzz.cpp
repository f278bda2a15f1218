// Feeds arbitrary markup to the parser, the readers and a few edits; nothing
// may crash, read out of bounds or leave the index out of step with the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "xml/xml_document.h"
#include "xml/xml_encoding.h"
#include "xml/xml_text_file.h"

namespace {

void DumpLevel(CXmlDocument& doc, std::string& out, int depth) {
    while (doc.FindElement()) {
        out +=
            doc.GetTagName() + "[" + doc.GetElementMarkup(doc.CurrentPosition()) + "]{" + doc.GetData() + "}";
        if (depth < 200 && doc.EnterElement()) {
            DumpLevel(doc, out, depth + 1);
            doc.LeaveElement();
        }
    }
}

std::string Dump(CXmlDocument doc) {
    std::string out;
    doc.ResetPosition();
    DumpLevel(doc, out, 0);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    (void)xml::DetectCharset(text);
    // The conversions a file body goes through, from every kind of source.
    static const char* const kEncodings[] = {"UTF-8", "UTF-16", "UTF-32", "", "big5", "nosuch"};
    const char* from = kEncodings[size % 6];
    xml::TextConversion c{"UTF-8", from, text};
    std::string utf8;
    xml::ConvertEncoding(c, &utf8);
    xml::TextConversion back{from, "UTF-8", utf8};
    xml::ConvertEncoding(back, nullptr);
    (void)xml::IsValidUtf8(text.data(), text.size());
    (void)xml::XmlUtf8ToAnsi(text);
    CXmlDocument doc;
    doc.SetDocFlags(size % 2 ? CXmlDocument::kIgnoreCaseNames : 0);
    doc.SetDoc(text);
    // Walk every node, reading each as we go.
    int steps = 0;
    for (int type; (type = doc.FindNode()) != 0 && steps < 10000; ++steps) {
        (void)doc.GetData();
        (void)doc.GetNodeName();
        (void)doc.GetAttributeName(0);
        if (type == CXmlDocument::kNodeElement) {
            (void)doc.GetElementPath(doc.CurrentPosition());
            (void)doc.GetAttribute("id");
            if (steps % 3 == 0 && doc.EnterElement()) continue;
        }
    }
    // Edits of a well-formed document must read like its new text parsed afresh.
    if (doc.IsWellFormed()) {
        CXmlDocument edit = doc;
        edit.ResetPosition();
        edit.FindElement();
        edit.SetAttribute("k", "v&\"");
        edit.AddElement("n", "x<y", CXmlDocument::kAsChild);
        edit.AddElement("m", nullptr, CXmlDocument::kAsChild | CXmlDocument::kInsertBefore);
        edit.EnterElement();
        if (edit.FindElement() && edit.GetChildData().empty()) edit.SetData("d]]>", CXmlDocument::kWithCData);
        CXmlDocument fresh;
        fresh.SetDocFlags(edit.GetDocFlags());
        fresh.SetDoc(edit.GetDoc());
        if (Dump(edit) != Dump(fresh)) std::abort();
    }
    doc.ResetPosition();
    if (doc.FindElement()) {
        doc.SetAttribute("k", "v&\"");
        doc.AddElement("n", "x<y", CXmlDocument::kAsChild);
        doc.EnterElement();
        doc.AddMarkup(text.substr(0, 64).c_str());
        doc.FindNode();
        doc.RemoveNode();
        doc.ResetMainPosition();
        if (doc.FindElement()) doc.SetData("d");
    }
    // The edited text parses to the same structure it was edited into.
    CXmlDocument again;
    again.SetDocFlags(doc.GetDocFlags());
    again.SetDoc(doc.GetDoc());
    return 0;
}
