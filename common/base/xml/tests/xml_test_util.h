#pragma once

#include <string>

#include "xml/xml_document.h"

// Every element's path, tag name, markup and data, walked through the cursor:
// an edited document must read exactly like its text parsed afresh.
inline void DumpLevel(CXmlDocument& doc, std::string& out) {
    while (doc.FindElement()) {
        const auto pos = doc.CurrentPosition();
        out += doc.GetElementPath(pos) + " <" + doc.GetTagName(pos) + "> [" + doc.GetElementMarkup(pos) +
               "] {" + doc.GetData() + "}\n";
        if (doc.EnterElement()) {
            DumpLevel(doc, out);
            doc.LeaveElement();
        }
    }
}

inline std::string Dump(CXmlDocument& doc) {
    std::string out;
    doc.ResetPosition();
    DumpLevel(doc, out);
    return out;
}

// The edited document against a fresh parse of its own text.
inline ::testing::AssertionResult IndexMatchesText(const CXmlDocument& doc) {
    CXmlDocument edited = doc;  // walked on a copy: the caller's cursor stays
    CXmlDocument fresh;
    fresh.SetDocFlags(edited.GetDocFlags());
    fresh.SetDoc(edited.GetDoc());
    const std::string a = Dump(edited), b = Dump(fresh);
    if (a == b) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "edited:\n"
                                         << a << "fresh:\n"
                                         << b << "text:\n"
                                         << edited.GetDoc();
}
