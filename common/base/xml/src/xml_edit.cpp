// Edits: each splices the text in place and moves the records after the change.
#include "xml/xml_document.h"

using xml::XmlScanner;
using xml::XmlToken;

namespace {

std::uint32_t Moved(std::uint32_t v, int d) {
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(v) + d);
}

}  // namespace

void CXmlDocument::LinkFirst(std::uint32_t parent, std::uint32_t r) {
    const std::uint32_t first = Rec(parent).firstChild;
    if (!first) return LinkLast(parent, r);
    ElementRecord& rec = Rec(r);
    rec.parent = parent;
    rec.next = first;
    rec.prev = Rec(first).prev;
    rec.levelFlags |= kFirstChild;
    Rec(first).prev = r;
    Rec(first).levelFlags &= ~kFirstChild;
    Rec(parent).firstChild = r;
}

void CXmlDocument::LinkAfter(std::uint32_t parent, std::uint32_t after, std::uint32_t r) {
    const std::uint32_t next = Rec(after).next;
    ElementRecord& rec = Rec(r);
    rec.parent = parent;
    rec.prev = after;
    rec.next = next;
    rec.levelFlags &= ~kFirstChild;
    Rec(after).next = r;
    if (next)
        Rec(next).prev = r;
    else
        Rec(Rec(parent).firstChild).prev = r;
}

// The last child of `parent` that ends at or before `at`; 0 when none does.
std::uint32_t CXmlDocument::ChildBefore(std::uint32_t parent, std::uint32_t at) const {
    std::uint32_t found = 0;
    for (std::uint32_t c = Rec(parent).firstChild; c && Rec(c).End() <= at; c = Rec(c).next) found = c;
    return found;
}

// Links a new element among the children by where its markup landed, which is
// where the insertion rules put it.
void CXmlDocument::LinkByOffset(std::uint32_t parent, std::uint32_t r) {
    if (const std::uint32_t before = ChildBefore(parent, Rec(r).start))
        LinkAfter(parent, before, r);
    else
        LinkFirst(parent, r);
}

void CXmlDocument::Unlink(std::uint32_t pos) {
    const ElementRecord& rec = Rec(pos);
    const std::uint32_t parent = rec.parent, next = rec.next, prev = rec.prev;
    const std::uint32_t first = Rec(parent).firstChild;
    if (pos == first) {
        Rec(parent).firstChild = next;
        if (next) {
            Rec(next).prev = prev;
            Rec(next).levelFlags |= kFirstChild;
        }
    } else {
        Rec(prev).next = next;
        if (next)
            Rec(next).prev = prev;
        else
            Rec(first).prev = prev;
    }
}

void CXmlDocument::ShiftSubtree(std::uint32_t x, int delta) {
    std::vector<std::uint32_t> todo{x};
    while (!todo.empty()) {
        const std::uint32_t p = todo.back();
        todo.pop_back();
        Rec(p).start = Moved(Rec(p).start, delta);
        for (std::uint32_t c = Rec(p).firstChild; c; c = Rec(c).next) todo.push_back(c);
    }
}

// After the text changed by `delta` inside or behind X: whatever follows X moves,
// X's descendants too when asked, and every element enclosing X changes length.
void CXmlDocument::ShiftAfter(std::uint32_t x, int delta, bool withChildren) {
    if (!delta) return;
    if (withChildren)
        for (std::uint32_t c = Rec(x).firstChild; c; c = Rec(c).next) ShiftSubtree(c, delta);
    for (std::uint32_t cur = x; cur;) {
        for (std::uint32_t s = Rec(cur).next; s; s = Rec(s).next) ShiftSubtree(s, delta);
        const std::uint32_t up = Rec(cur).parent;
        Rec(up).length = Moved(Rec(up).length, delta);
        cur = up;
    }
}

// A change at `at` in the content of `parent`, between its children.
void CXmlDocument::ShiftForChangeAt(std::uint32_t parent, std::uint32_t at, int delta) {
    if (const std::uint32_t before = ChildBefore(parent, at)) return ShiftAfter(before, delta, false);
    Rec(parent).length = Moved(Rec(parent).length, delta);
    ShiftAfter(parent, delta, true);
}

void CXmlDocument::FreeSubtree(std::uint32_t pos) {
    std::vector<std::uint32_t> todo{pos};
    while (!todo.empty()) {
        const std::uint32_t p = todo.back();
        todo.pop_back();
        for (std::uint32_t c = Rec(p).firstChild; c; c = Rec(c).next) todo.push_back(c);
        Rec(p) = ElementRecord{};
        Rec(p).levelFlags = kFreed;
        Rec(p).next = freedHead_;
        freedHead_ = p;
    }
}

void CXmlDocument::DropFreedPositions() {
    for (auto& map : saved_)
        for (auto it = map.begin(); it != map.end();)
            it = it->second.pos && Rec(it->second.pos).Has(kFreed) ? map.erase(it) : std::next(it);
}

CXmlDocument::Insert CXmlDocument::InsertNodeText(std::uint32_t parent, std::uint32_t after,
                                                  std::string markup, int flags, bool besideNode) {
    const bool noLines = flags & kNoLines;
    const bool emptyTag = IsEmptyTag(parent);
    const bool empty = IsEmptyContent(parent);
    const ElementRecord& p = Rec(parent);
    const std::size_t contentStart = parent ? p.ContentStart() : 0;
    const std::size_t contentEnd = parent ? p.ContentEnd() : doc_.size();

    std::size_t off;
    if (besideNode)
        off = (flags & kInsertBefore) ? nodeOffset_ : nodeOffset_ + nodeLength_;
    else if (after)
        off = (flags & kInsertBefore) ? Rec(after).start : Rec(after).End();
    else
        off = (flags & (kReplace | kInsertBefore)) ? contentStart : contentEnd;
    if (!(flags & (kReplace | kNoLines)) && !emptyTag) {
        // New markup goes directly before the next tag.
        std::size_t q = off;
        while (q < doc_.size() && xml::IsBlank(doc_[q])) ++q;
        if (q >= doc_.size() || doc_[q] == '<') off = q;
    }
    if (!noLines) markup += "\r\n";

    std::size_t at, replaced = 0, lead = 0;
    std::string text;
    if (emptyTag) {
        ElementRecord& e = Rec(parent);
        // The name as the tree builder matches end tags, which is what must close it.
        std::size_t nameEnd = e.start + 1;
        while (nameEnd < doc_.size() && !xml::IsBlank(doc_[nameEnd]) && doc_[nameEnd] != '/' &&
               doc_[nameEnd] != '>')
            ++nameEnd;
        const std::string name = doc_.substr(e.start + 1, nameEnd - e.start - 1);
        const std::string head = noLines ? ">" : ">\r\n";
        text = head + markup + "</" + name;
        if (e.Has(kNoEndTag)) {
            at = e.start + e.startTagLen - 1;  // in front of its '>'
            e.levelFlags &= ~kNoEndTag;
        } else {
            at = e.start + e.startTagLen - 2;  // its '/' becomes '>'; the old '>' closes the end tag
            replaced = 1;
            e.startTagLen -= 1;
        }
        e.endTagLen = static_cast<std::uint32_t>(name.size() + 3);
        lead = head.size();
    } else if (flags & kReplace) {
        at = contentStart;
        replaced = contentEnd - contentStart;
        text = std::move(markup);
    } else if (empty) {
        at = contentStart;
        text = noLines ? markup : "\r\n" + markup;
        lead = noLines ? 0 : 2;
    } else {
        at = off;
        text = std::move(markup);
    }
    doc_.replace(at, replaced, text);
    return {static_cast<std::uint32_t>(at + lead),
            static_cast<int>(text.size()) - static_cast<int>(replaced)};
}

bool CXmlDocument::AddElement(const char* name, const char* data, int flags) {
    if (!name || !*name) return false;
    const bool asChild = flags & kAsChild;
    if (asChild && (!current_ || nodeType_ != kNodeElement)) return false;
    const bool hasData = data && *data;
    if ((flags & kAddNoEndTag) && hasData) return false;

    const std::string n(name);
    std::string markup;
    std::uint32_t startLen, endLen = 0;
    bool noEnd = false;
    if (hasData) {
        markup = "<" + n + ">" + ((flags & kWithCData) ? MakeCData(data) : EscapeText(data, flags)) + "</" +
                 n + ">";
        startLen = static_cast<std::uint32_t>(n.size() + 2);
        endLen = static_cast<std::uint32_t>(n.size() + 3);
    } else if (flags & kAddNoEndTag) {
        markup = "<" + n + ">";
        startLen = static_cast<std::uint32_t>(markup.size());
        noEnd = true;
    } else {
        markup = "<" + n + ((flags & kSpaceSlash) ? " />" : "/>");
        startLen = static_cast<std::uint32_t>(markup.size());
    }
    const std::uint32_t parent = asChild ? current_ : parent_;
    const std::uint32_t after = asChild ? child_ : current_;
    const std::uint32_t total = static_cast<std::uint32_t>(markup.size());
    const Insert ins = InsertNodeText(parent, after, markup, flags, OnNode() && !asChild);

    const std::uint32_t r = NewRecord();
    ElementRecord& rec = Rec(r);
    rec.start = ins.markupStart;
    rec.length = total;
    rec.startTagLen = startLen;
    rec.endTagLen = endLen;
    rec.SetLevel(parent ? Rec(parent).Level() + 1 : 0);
    if (noEnd) rec.levelFlags |= kNoEndTag;
    LinkByOffset(parent, r);
    ShiftAfter(r, ins.delta, false);

    if (asChild) {
        child_ = r;
    } else {
        current_ = r;
        child_ = 0;
    }
    nodeType_ = kNodeElement;
    ClearCursorNode();
    return true;
}

bool CXmlDocument::AddElement(const char* name, int data, int flags) {
    return AddElement(name, std::to_string(data).c_str(), flags);
}

bool CXmlDocument::BuildNodeText(int type, const char* text, int flags, std::string& out) {
    const std::string t = text ? text : "";
    switch (type) {
        case kNodeElement:
            out = "<" + t + "/>";
            return true;
        case kNodeText:
        case kNodeBlanks:
            out = EscapeText(t, 0);
            return true;
        case kNodeCData:
            if (t.find("]]>") != std::string::npos) return false;
            out = "<![CDATA[" + t + "]]>";
            return true;
        case kNodePi:
            out = "<?" + t + "?>";
            return true;
        case kNodeComment:
            out = "<!--" + t + "-->";
            return true;
        case kNodeDocType:
            out = t;
            return true;
        case kNodeLoneEndTag:
            return false;
        default:
            out.clear();
            return true;
    }
}

bool CXmlDocument::AddNode(int type, const char* text, int flags) {
    if (type != kNodePi && type != kNodeComment && type != kNodeDocType) flags |= kNoLines;
    std::string markup;
    if (!BuildNodeText(type, text, flags, markup)) return false;
    const std::uint32_t parent = parent_;
    const Insert ins = InsertNodeText(parent, current_, markup, flags, OnNode());
    if (type == kNodeElement) {
        const std::uint32_t r = NewRecord();
        ElementRecord& rec = Rec(r);
        rec.start = ins.markupStart;
        rec.length = rec.startTagLen = static_cast<std::uint32_t>(markup.size());
        rec.SetLevel(parent ? Rec(parent).Level() + 1 : 0);
        LinkByOffset(parent, r);
        ShiftAfter(r, ins.delta, false);
        current_ = r;
        child_ = 0;
        nodeType_ = kNodeElement;
        ClearCursorNode();
        return true;
    }
    ShiftForChangeAt(parent, ins.markupStart, ins.delta);
    current_ = ChildBefore(parent, ins.markupStart);
    child_ = 0;
    nodeType_ = type;
    nodeOffset_ = ins.markupStart;
    nodeLength_ = static_cast<std::uint32_t>(markup.size());
    return true;
}

bool CXmlDocument::SetData(std::uint32_t pos, const char* text, int flags) {
    const char* t = text ? text : "";
    if (pos == current_ && OnNode()) {
        std::string markup;
        if (!BuildNodeText(nodeType_, t, flags, markup)) return false;
        const std::uint32_t at = nodeOffset_;
        doc_.replace(at, nodeLength_, markup);
        const int delta = static_cast<int>(markup.size()) - static_cast<int>(nodeLength_);
        ShiftForChangeAt(parent_, at, delta);
        nodeLength_ = static_cast<std::uint32_t>(markup.size());
        return true;
    }
    if (!pos || pos >= records_.size() || Rec(pos).Has(kFreed) || Rec(pos).firstChild) return false;
    const std::string body = (flags & kWithCData) ? MakeCData(t) : EscapeText(t, flags);
    const Insert ins = InsertNodeText(pos, 0, body, flags | kReplace | kNoLines, false);
    Rec(pos).length = Moved(Rec(pos).length, ins.delta);
    ShiftAfter(pos, ins.delta, false);
    Rec(pos).levelFlags &= ~kHoldsIllFormed;
    return true;
}

bool CXmlDocument::SetAttribute(std::uint32_t pos, const char* name, const char* value, int flags) {
    if (!name || !*name) return false;
    const bool onPi = pos == current_ && nodeType_ == kNodePi && nodeLength_ > 0;
    if (!onPi && !(pos && pos < records_.size() && nodeType_ == kNodeElement)) return false;
    // The attribute rules read only the tag itself, however its quotes fall.
    const std::size_t tagEnd = onPi ? nodeOffset_ + nodeLength_ : Rec(pos).start + Rec(pos).startTagLen;
    XmlScanner s(std::string_view(doc_).substr(0, tagEnd), flags_,
                 static_cast<int>(onPi ? nodeOffset_ + 2 : Rec(pos).start + 1));
    const std::string quotedValue = "\"" + EscapeText(value ? value : "", flags | kEscapeQuotes) + "\"";
    bool hasValue = false, quoted = false;
    std::size_t at, replaced = 0;
    std::string text;
    if (xml::FindAttribute(s, name, 0, &hasValue, &quoted)) {
        if (!hasValue) {
            at = static_cast<std::size_t>(s.nameEnd + 1);
            text = "=" + quotedValue;
        } else {
            at = static_cast<std::size_t>(s.nameStart - (quoted ? 1 : 0));
            replaced = static_cast<std::size_t>(s.nameEnd - s.nameStart + 1) + (quoted ? 2 : 0);
            text = quotedValue;
        }
    } else {
        // Before the tag's end: "?>", "/>" of a self-closing tag, or '>'.
        const bool endsInTwo = onPi || (IsEmptyTag(pos) && !Rec(pos).Has(kNoEndTag));
        at = std::min<std::size_t>(static_cast<std::size_t>(s.offset), tagEnd - (endsInTwo ? 2 : 1));
        // A stray '/' before the '>' of a tag with an end tag must not end up
        // behind a quote, where it would make the tag self-closing.
        if (!endsInTwo && at + 1 < tagEnd && doc_[tagEnd - 2] == '/') at = tagEnd - 1;
        text = " " + std::string(name) + "=" + quotedValue;
    }
    // Markup that the attribute rules and the tag scanner read differently (stray
    // quotes) could make the edit change where the tag ends; then the attribute
    // goes right before the tag's end, and when even that does not hold, nowhere.
    const std::size_t tagStart = onPi ? nodeOffset_ : Rec(pos).start;
    const bool twoByteEnd = onPi || (IsEmptyTag(pos) && !Rec(pos).Has(kNoEndTag));
    auto tagHolds = [&](std::size_t expectedLen) {
        XmlScanner t(doc_, flags_, static_cast<int>(tagStart));
        XmlToken tok;
        const int type = xml::ScanToken(t, tok);
        if (static_cast<std::size_t>(tok.length) != expectedLen) return false;
        return onPi ? type == xml::kTokenPi
                    : type == xml::kTokenStartTag &&
                          ((tok.flags & xml::kTokenEmptyElement) != 0) == (twoByteEnd && IsEmptyTag(pos));
    };
    const std::size_t oldLen = tagEnd - tagStart;
    const std::string old = doc_.substr(at, replaced);
    doc_.replace(at, replaced, text);
    if (!tagHolds(oldLen + text.size() - replaced)) {
        doc_.replace(at, text.size(), old);
        at = tagEnd - (twoByteEnd ? 2 : 1);
        replaced = 0;
        text = " " + std::string(name) + "=" + quotedValue;
        doc_.insert(at, text);
        if (!tagHolds(oldLen + text.size())) {
            doc_.erase(at, text.size());
            return false;
        }
    }
    const int delta = static_cast<int>(text.size()) - static_cast<int>(replaced);
    if (onPi) {
        nodeLength_ = Moved(nodeLength_, delta);
        ShiftForChangeAt(parent_, nodeOffset_, delta);
    } else {
        Rec(pos).startTagLen = Moved(Rec(pos).startTagLen, delta);
        Rec(pos).length = Moved(Rec(pos).length, delta);
        ShiftAfter(pos, delta, true);
    }
    return true;
}

bool CXmlDocument::SetAttribute(std::uint32_t pos, const char* name, int value, int flags) {
    return SetAttribute(pos, name, std::to_string(value).c_str(), flags);
}

// Cuts an element's markup (with the blanks after it when a tag or the end of
// the text follows them) and frees its records.
bool CXmlDocument::CutElement(std::uint32_t pos, bool withBlanks) {
    const ElementRecord& rec = Rec(pos);
    const std::size_t start = rec.start;
    std::size_t end = rec.End();
    if (withBlanks) {
        std::size_t q = end;
        while (q < doc_.size() && xml::IsBlank(doc_[q])) ++q;
        if (q >= doc_.size() || doc_[q] == '<') end = q;
    }
    ShiftAfter(pos, -static_cast<int>(end - start), false);
    doc_.erase(start, end - start);
    Unlink(pos);
    FreeSubtree(pos);
    DropFreedPositions();
    return true;
}

bool CXmlDocument::RemoveElement() {
    if (!current_ || nodeType_ != kNodeElement) return false;
    const std::uint32_t prev = PrevSibling(current_);
    CutElement(current_, true);
    current_ = prev;
    child_ = 0;
    nodeType_ = prev ? kNodeElement : 0;
    ClearCursorNode();
    return true;
}

bool CXmlDocument::RemoveChildElement() {
    if (!child_) return false;
    const std::uint32_t prev = PrevSibling(child_);
    CutElement(child_, true);
    child_ = prev;
    return true;
}

// Puts the cursor on the last node between `prevElem` (or the parent's content
// start) and `cut`, or on `prevElem` when there is none.
void CXmlDocument::CursorBefore(std::uint32_t prevElem, std::uint32_t cut) {
    std::uint32_t off = prevElem ? Rec(prevElem).End() : parent_ ? Rec(parent_).ContentStart() : 0;
    current_ = prevElem;
    child_ = 0;
    nodeType_ = prevElem ? kNodeElement : 0;
    ClearCursorNode();
    while (off < cut) {
        XmlScanner s(doc_, flags_, static_cast<int>(off));
        XmlToken tok;
        const int type = xml::ScanToken(s, tok);
        if (type == xml::kTokenEnd || tok.start + tok.length > static_cast<int>(cut)) break;
        nodeType_ = type == xml::kTokenEndTag      ? kNodeLoneEndTag
                    : type == xml::kTokenIllFormed ? kNodeError
                                                   : type;
        nodeOffset_ = static_cast<std::uint32_t>(tok.start);
        nodeLength_ = static_cast<std::uint32_t>(tok.length);
        off = static_cast<std::uint32_t>(tok.start + tok.length);
    }
}

bool CXmlDocument::RemoveNode() {
    if (current_ && nodeType_ == kNodeElement) {
        const std::uint32_t prev = PrevSibling(current_);
        const std::uint32_t cut = Rec(current_).start;
        CutElement(current_, false);
        CursorBefore(prev, cut);
        return true;
    }
    if (!OnNode()) return false;
    const bool loneEnd = nodeType_ == kNodeLoneEndTag;
    const std::uint32_t at = nodeOffset_, len = nodeLength_;
    ShiftForChangeAt(parent_, at, -static_cast<int>(len));
    doc_.erase(at, len);
    CursorBefore(current_, at);
    if (loneEnd && parent_) {
        // The parent holds ill-formed markup only while a stray end tag or bad token is left.
        bool clean = true;
        std::uint32_t off = Rec(parent_).ContentStart();
        const std::uint32_t end = Rec(parent_).ContentEnd();
        std::uint32_t next = Rec(parent_).firstChild;
        while (clean && off < end) {
            if (next && Rec(next).start == off) {
                off = Rec(next).End();
                next = Rec(next).next;
                continue;
            }
            XmlScanner s(doc_, flags_, static_cast<int>(off));
            XmlToken tok;
            const int type = xml::ScanToken(s, tok);
            if (type == xml::kTokenEnd) break;
            if (type == xml::kTokenEndTag || type == xml::kTokenIllFormed) clean = false;
            off = static_cast<std::uint32_t>(tok.start + tok.length);
        }
        if (clean) Rec(parent_).levelFlags &= ~kHoldsIllFormed;
    }
    return true;
}

CXmlDocument CXmlDocument::Subdocument(const char* markup) const {
    CXmlDocument sub;
    sub.flags_ = flags_ & kIgnoreCaseNames;
    sub.SetDoc(markup ? markup : "");
    return sub;
}

// Copies an element of `sub` with its subtree under `parent`, moving offsets by
// `offsetDelta` and levels onto `levelBase`.
std::uint32_t CXmlDocument::Graft(const CXmlDocument& sub, std::uint32_t subPos, std::uint32_t parent,
                                  std::int64_t offsetDelta, std::uint32_t levelBase, bool byOffset) {
    std::uint32_t top = 0;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> todo{{subPos, parent}};
    while (!todo.empty()) {
        const auto [from, under] = todo.back();
        todo.pop_back();
        const ElementRecord& src = sub.Rec(from);
        const std::uint32_t r = NewRecord();
        ElementRecord& rec = Rec(r);
        rec.start = static_cast<std::uint32_t>(src.start + offsetDelta);
        rec.length = src.length;
        rec.startTagLen = src.startTagLen;
        rec.endTagLen = src.endTagLen;
        rec.levelFlags =
            (src.levelFlags & (kNoEndTag | kHoldsIllFormed)) | ((src.Level() + levelBase) & kLevelMask);
        if (!top) {
            top = r;
            if (byOffset)
                LinkByOffset(under, r);
            else
                LinkLast(under, r);
        } else {
            LinkLast(under, r);
        }
        // Children are pushed last first so that they are linked in their order.
        std::vector<std::uint32_t> kids;
        for (std::uint32_t c = src.firstChild; c; c = sub.Rec(c).next) kids.push_back(c);
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) todo.push_back({*it, r});
    }
    return top;
}

bool CXmlDocument::SetContentMarkup(const char* markup) {
    if (!current_ || nodeType_ != kNodeElement) return false;
    const std::uint32_t x = current_;
    const CXmlDocument sub = Subdocument(markup);
    const bool ill = sub.Rec(0).Has(kIllFormed);
    for (std::uint32_t c = Rec(x).firstChild; c;) {
        const std::uint32_t next = Rec(c).next;
        FreeSubtree(c);
        c = next;
    }
    Rec(x).firstChild = 0;
    DropFreedPositions();
    const Insert ins = InsertNodeText(x, 0, sub.doc_, kReplace | kNoLines, false);
    Rec(x).length = Moved(Rec(x).length, ins.delta);
    ShiftAfter(x, ins.delta, false);
    for (std::uint32_t c = sub.Rec(0).firstChild; c; c = sub.Rec(c).next)
        Graft(sub, c, x, ins.markupStart, Rec(x).Level() + 1, false);
    if (ill)
        Rec(x).levelFlags |= kHoldsIllFormed;
    else
        Rec(x).levelFlags &= ~kHoldsIllFormed;
    child_ = 0;
    return !ill;
}

bool CXmlDocument::AddMarkup(const char* markup, int flags) {
    const bool asChild = flags & kAsChild;
    if (asChild && (!current_ || nodeType_ != kNodeElement)) return false;
    const CXmlDocument sub = Subdocument(markup);
    const bool ill = sub.Rec(0).Has(kIllFormed);
    const std::uint32_t first = sub.Rec(0).firstChild;
    const std::uint32_t last = first ? sub.Rec(first).prev : 0;
    std::string_view bytes = sub.doc_;
    std::int64_t base = 0;
    if (ill || !first) {
        flags |= kNoLines;
    } else {
        base = sub.Rec(first).start;
        bytes = bytes.substr(base, sub.Rec(last).End() - base);
    }
    const std::uint32_t parent = asChild ? current_ : parent_;
    const std::uint32_t after = asChild ? child_ : current_;
    const Insert ins = InsertNodeText(parent, after, std::string(bytes), flags, OnNode() && !asChild);
    const std::uint32_t levelBase = parent ? Rec(parent).Level() + 1 : 0;
    std::uint32_t firstNew = 0, lastNew = 0;
    for (std::uint32_t c = first; c; c = sub.Rec(c).next) {
        lastNew = Graft(sub, c, parent, static_cast<std::int64_t>(ins.markupStart) - base, levelBase, true);
        if (!firstNew) firstNew = lastNew;
    }
    if (lastNew)
        ShiftAfter(lastNew, ins.delta, false);
    else
        ShiftForChangeAt(parent, ins.markupStart, ins.delta);
    if (firstNew) {
        if (asChild) {
            child_ = firstNew;
        } else {
            current_ = firstNew;
            child_ = 0;
        }
        nodeType_ = kNodeElement;
        ClearCursorNode();
    }
    return !ill && first && first == last;
}

bool CXmlDocument::SavePosition(const char* name, int map) {
    if (!name || map < 0) return false;
    if (saved_.size() <= static_cast<std::size_t>(map)) saved_.resize(map + 1);
    SavedPos entry = child_ ? SavedPos{child_, 2} : current_ ? SavedPos{current_, 1} : SavedPos{parent_, 0};
    saved_[map][name] = entry;
    return true;
}

bool CXmlDocument::RestorePosition(const char* name, int map) {
    if (!name || map < 0 || static_cast<std::size_t>(map) >= saved_.size()) return false;
    const auto it = saved_[map].find(name);
    if (it == saved_[map].end()) return false;
    const SavedPos e = it->second;
    if (e.kind == 2) {
        child_ = e.pos;
        current_ = Rec(e.pos).parent;
        parent_ = current_ ? Rec(current_).parent : 0;
    } else if (e.kind == 1) {
        current_ = e.pos;
        parent_ = Rec(e.pos).parent;
        child_ = 0;
    } else {
        parent_ = e.pos;
        current_ = child_ = 0;
    }
    ClearCursorNode();
    nodeType_ = current_ ? kNodeElement : 0;
    return true;
}
