#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "xml/xml_scanner.h"

// One XML document (HTML-like markup is read leniently) kept as a single text
// with a table of element records that index it, and a navigation cursor.
// Edits splice the text in place and move the records, so the text is always
// exactly what Save writes. Texts are bytes in the document text's encoding.
class CXmlDocument {
public:
    // Node types, also the masks of FindNode.
    enum NodeType : int {
        kNodeElement = 1,
        kNodeText = 2,
        kNodeBlanks = 4,
        kNodeCData = 8,
        kNodePi = 16,
        kNodeComment = 32,
        kNodeDocType = 64,
        kNodeLoneEndTag = 128,
        kNodeError = 32768,
    };
    // Flags of the editing operations.
    enum EditFlags : int {
        kWithCData = 0x1,       // write data as a CDATA section instead of escaping it
        kNoLines = 0x2,         // add no line breaks
        kSpaceSlash = 0x4,      // close an empty element with " />"
        kKeepRefs = 0x8,        // keep references already present in the data
        kAddNoEndTag = 0x10,    // "<name>" alone (empty data only)
        kEscapeQuotes = 0x100,  // also escape apostrophes and quotation marks
        kReplace = 0x1000,      // replace the whole content
        kInsertBefore = 0x2000,
        kAsChild = 0x4000,
    };
    // Document flags.
    static constexpr std::uint32_t kUtf16LeFile = 0x1;
    static constexpr std::uint32_t kUtf8Bom = 0x4;
    static constexpr std::uint32_t kIgnoreCaseNames = 0x8;
    static constexpr std::uint32_t kUtf16BeFile = 0x80;

    CXmlDocument();

    // Files.
    bool Load(const std::string& path);
    bool Save(const std::string& path);
    void SetDoc(const char* text);
    bool SetDoc(const std::string& text);
    bool Parse();
    bool IsWellFormed() const;
    const std::string& GetDoc() const { return doc_; }
    // The report of the last load, parse or save.
    const std::string& GetResult() const { return result_; }
    std::uint32_t GetDocFlags() const { return flags_; }
    void SetDocFlags(std::uint32_t flags) { flags_ = flags; }

    // Navigation.
    void ResetPosition();
    void ResetMainPosition();
    bool FindElement(const char* name = nullptr);
    bool FindChildElement(const char* name = nullptr);
    bool EnterElement();
    bool LeaveElement();
    int FindNode(int mask = 0);

    // Reading.
    std::string GetData() const { return GetDataAt(current_); }
    std::string GetChildData() const { return GetDataAt(child_); }
    std::string GetDataAt(std::uint32_t pos) const;
    std::string GetTagName(std::uint32_t pos) const;
    std::string GetTagName() const { return GetTagName(current_); }
    std::string GetAttribute(std::uint32_t pos, const char* name) const;
    std::string GetAttribute(const char* name) const { return GetAttribute(current_, name); }
    std::string GetChildAttribute(const char* name) const { return GetAttribute(child_, name); }
    std::string GetAttributeName(int index) const;
    std::string GetNodeName() const;
    std::string GetElementPath(std::uint32_t pos) const;
    std::string GetElementMarkup(std::uint32_t pos) const;
    std::string GetContentMarkup(std::uint32_t pos) const;
    int GetNodeType() const { return nodeType_; }
    std::uint32_t CurrentPosition() const { return current_; }
    std::uint32_t ParentPosition() const { return parent_; }
    std::uint32_t ChildPosition() const { return child_; }

    // Editing.
    bool AddElement(const char* name, const char* data = nullptr, int flags = 0);
    bool AddElement(const char* name, int data, int flags = 0);
    bool AddNode(int type, const char* text, int flags = 0);
    bool SetData(std::uint32_t pos, const char* text, int flags);
    bool SetData(const char* text, int flags = 0) { return SetData(current_, text, flags); }
    bool SetData(int data) { return SetData(current_, std::to_string(data).c_str(), 0); }
    bool SetAttribute(std::uint32_t pos, const char* name, const char* value, int flags = 0);
    bool SetAttribute(std::uint32_t pos, const char* name, int value, int flags = 0);
    bool SetAttribute(const char* name, const char* value, int flags = 0) {
        return SetAttribute(current_, name, value, flags);
    }
    bool RemoveElement();
    bool RemoveChildElement();
    bool RemoveNode();
    bool SetContentMarkup(const char* markup);
    bool AddMarkup(const char* markup, int flags = 0);
    bool SavePosition(const char* name, int map = 0);
    bool RestorePosition(const char* name, int map = 0);

    // Adds the key element with `text` under the root element of the file and
    // saves it; false (nothing written) for a missing file or root element and
    // for a key that already exists, even with an empty text.
    bool WriteKey(const std::string& path, const char* root, const char* key, const char* text);

    // Text helpers shared with the settings holder and the tests.
    static std::string EscapeText(std::string_view text, int flags);
    static std::string UnescapeText(std::string_view text);
    static std::string MakeCData(std::string_view text);

protected:
    // Element record flags (high half of the level-and-flags word).
    static constexpr std::uint32_t kFreed = 1u << 17;
    static constexpr std::uint32_t kFirstChild = 1u << 19;
    static constexpr std::uint32_t kNoEndTag = 1u << 20;
    static constexpr std::uint32_t kHoldsIllFormed = 1u << 21;
    static constexpr std::uint32_t kIllFormed = 1u << 23;
    static constexpr std::uint32_t kLevelMask = 0xFFFF;

    struct ElementRecord {
        std::uint32_t start = 0;   // offset of the start tag's '<'
        std::uint32_t length = 0;  // through the end tag's '>' (the start tag alone without one)
        std::uint32_t startTagLen = 0;
        std::uint32_t endTagLen = 0;
        std::uint32_t levelFlags = 0;  // level in the low 16 bits, flags above
        std::uint32_t parent = 0, firstChild = 0, next = 0, prev = 0;

        std::uint32_t Level() const { return levelFlags & kLevelMask; }
        void SetLevel(std::uint32_t l) { levelFlags = (levelFlags & ~kLevelMask) | (l & kLevelMask); }
        bool Has(std::uint32_t f) const { return (levelFlags & f) != 0; }
        std::uint32_t End() const { return start + length; }
        std::uint32_t ContentStart() const { return start + startTagLen; }
        std::uint32_t ContentEnd() const { return start + length - endTagLen; }
    };

private:
    struct SavedPos {
        std::uint32_t pos;
        int kind;  // 0 parent, 1 current, 2 child
    };

    ElementRecord& Rec(std::uint32_t pos) { return records_[pos]; }
    const ElementRecord& Rec(std::uint32_t pos) const { return records_[pos]; }
    std::uint32_t NewRecord();
    std::string_view NameAt(std::uint32_t pos) const;
    bool IsEmptyTag(std::uint32_t pos) const;
    bool IsEmptyContent(std::uint32_t pos) const;
    bool OnNode() const { return nodeType_ != 0 && nodeType_ != kNodeElement; }
    std::uint32_t PrevSibling(std::uint32_t pos) const;
    std::uint32_t LastChild(std::uint32_t pos) const;

    std::uint32_t BuildTree(std::uint32_t parent, std::string_view text, std::uint32_t levelBase);
    void UnendChain(std::uint32_t parent, const std::vector<std::uint32_t>& chain);
    void Note(const std::string& message);
    void LinkLast(std::uint32_t parent, std::uint32_t r);
    void LinkFirst(std::uint32_t parent, std::uint32_t r);
    void LinkAfter(std::uint32_t parent, std::uint32_t after, std::uint32_t r);
    void LinkByOffset(std::uint32_t parent, std::uint32_t r);
    std::uint32_t ChildBefore(std::uint32_t parent, std::uint32_t at) const;
    void Unlink(std::uint32_t pos);
    bool CutElement(std::uint32_t pos, bool withBlanks);
    void CursorBefore(std::uint32_t prevElem, std::uint32_t cut);

    struct Insert {
        std::uint32_t markupStart = 0;  // where the new markup (without a line break in front) landed
        int delta = 0;                  // growth of the text
    };
    Insert InsertNodeText(std::uint32_t parent, std::uint32_t after, std::string markup, int flags,
                          bool besideNode);
    void ShiftAfter(std::uint32_t x, int delta, bool withChildren);
    void ShiftSubtree(std::uint32_t x, int delta);
    void ShiftForChangeAt(std::uint32_t parent, std::uint32_t at, int delta);
    void FreeSubtree(std::uint32_t pos);
    void DropFreedPositions();
    std::uint32_t Graft(const CXmlDocument& sub, std::uint32_t subPos, std::uint32_t parent,
                        std::int64_t offsetDelta, std::uint32_t levelBase, bool byOffset);
    CXmlDocument Subdocument(const char* markup) const;
    static bool BuildNodeText(int type, const char* text, int flags, std::string& out);
    void ClearCursorNode() {
        nodeOffset_ = 0;
        nodeLength_ = 0;
    }

    std::string doc_;
    std::string result_;
    std::uint32_t parent_ = 0, current_ = 0, child_ = 0;
    std::uint32_t freedHead_ = 0;
    int nodeType_ = 0;
    std::uint32_t nodeOffset_ = 0, nodeLength_ = 0;
    std::uint32_t flags_ = 0;
    std::vector<std::unordered_map<std::string, SavedPos>> saved_;
    std::vector<ElementRecord> records_;
};
