// Document model, parsing into element records, navigation and reading.
#include "xml/xml_document.h"

#include <algorithm>
#include <unordered_map>

#include "xml/xml_text_file.h"

using xml::XmlScanner;
using xml::XmlToken;

CXmlDocument::CXmlDocument() {
    Parse();
}

bool CXmlDocument::Load(const std::string& path) {
    std::string notes;
    std::uint32_t flags = flags_;
    doc_.clear();
    if (!xml::LoadTextFile(path, doc_, &notes, &flags, nullptr)) {
        doc_.clear();
        result_.clear();
        Parse();
        result_ = notes;
        return false;
    }
    flags_ = flags;
    result_ = notes;
    return Parse();
}

bool CXmlDocument::Save(const std::string& path) {
    std::string notes;
    std::uint32_t flags = flags_;
    const bool ok = xml::SaveTextFile(path, doc_, &notes, &flags, nullptr);
    result_ = notes;
    return ok;
}

void CXmlDocument::SetDoc(const char* text) {
    doc_ = text ? text : "";
    result_.clear();
    Parse();
}

bool CXmlDocument::SetDoc(const std::string& text) {
    doc_ = text;
    result_.clear();
    return Parse();
}

std::uint32_t CXmlDocument::NewRecord() {
    records_.emplace_back();
    return static_cast<std::uint32_t>(records_.size() - 1);
}

void CXmlDocument::Note(const std::string& message) {
    if (result_.empty()) result_ = message;
}

bool CXmlDocument::Parse() {
    std::string notes = std::move(result_);
    result_.clear();
    ResetPosition();
    saved_.clear();
    records_.clear();
    records_.reserve(doc_.size() / 64 + 8);
    records_.emplace_back();
    freedHead_ = 0;
    if (doc_.empty()) {
        result_ = "Empty document";
    } else {
        const std::uint32_t first = BuildTree(0, doc_, 0);
        Rec(0).length = static_cast<std::uint32_t>(doc_.size());
        if (!first) {
            result_ = "No root element";
        } else {
            Rec(0).firstChild = first;
            if (Rec(first).next) result_ = "Root element has sibling";
        }
    }
    ResetPosition();
    if (!notes.empty()) result_ = result_.empty() ? notes : notes + " " + result_;
    return IsWellFormed();
}

bool CXmlDocument::IsWellFormed() const {
    if (records_.empty() || Rec(0).Has(kIllFormed)) return false;
    const std::uint32_t root = Rec(0).firstChild;
    return root && !Rec(root).next;
}

void CXmlDocument::LinkLast(std::uint32_t parent, std::uint32_t r) {
    ElementRecord& rec = Rec(r);
    rec.parent = parent;
    rec.next = 0;
    const std::uint32_t first = Rec(parent).firstChild;
    if (!first) {
        Rec(parent).firstChild = r;
        rec.prev = r;
        rec.levelFlags |= kFirstChild;
    } else {
        const std::uint32_t last = Rec(first).prev;
        Rec(last).next = r;
        rec.prev = last;
        rec.levelFlags &= ~kFirstChild;
        Rec(first).prev = r;
    }
}

std::uint32_t CXmlDocument::BuildTree(std::uint32_t parent, std::string_view text, std::uint32_t levelBase) {
    result_.clear();
    struct Open {
        std::uint32_t pos;
        std::string name;
    };
    std::vector<Open> open;
    open.reserve(6);
    // How many open elements could match an end tag of a given name: an end
    // tag that none could match is refused without walking the whole stack.
    std::unordered_map<std::string, int> openKeys;
    const bool fold = flags_ & xml::kIgnoreCase;
    auto key = [fold](std::string_view name) {
        std::string k(name.substr(0, std::min(name.size(), name.find_first_of("=[]"))));
        for (char& c : k) {
            if (static_cast<unsigned char>(c) >= 0x80) break;
            if (fold && c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        }
        return k;
    };
    auto push = [&](std::uint32_t pos, std::string name) {
        ++openKeys[key(name)];
        open.push_back({pos, std::move(name)});
    };
    auto popTo = [&](std::size_t size) {
        while (open.size() > size) {
            --openKeys[key(open.back().name)];
            open.pop_back();
        }
    };
    std::uint32_t cur = parent, first = 0;
    XmlScanner s(text, flags_);
    XmlToken tok;
    auto close = [&](const XmlToken& endTag) {
        ElementRecord& e = Rec(open.back().pos);
        e.length = static_cast<std::uint32_t>(endTag.start + endTag.length) - e.start;
        e.endTagLen = static_cast<std::uint32_t>(endTag.length);
        cur = e.parent;
        popTo(open.size() - 1);
    };
    for (;;) {
        const int type = xml::ScanToken(s, tok);
        if (type == xml::kTokenEnd) break;
        if (type == xml::kTokenStartTag) {
            const std::uint32_t r = NewRecord();
            if (!first) first = r;
            ElementRecord& rec = Rec(r);
            rec.start = static_cast<std::uint32_t>(tok.start);
            rec.startTagLen = static_cast<std::uint32_t>(tok.length);
            rec.SetLevel(levelBase + static_cast<std::uint32_t>(open.size()));
            LinkLast(cur, r);
            if (tok.flags & xml::kTokenEmptyElement) {
                Rec(r).length = Rec(r).startTagLen;
            } else {
                push(r, tok.text);
                cur = r;
            }
        } else if (type == xml::kTokenEndTag) {
            const std::string name(s.Name());
            int k = static_cast<int>(open.size()) - 1;
            const auto candidates = openKeys.find(key(name));
            if (candidates == openKeys.end() || candidates->second == 0) k = -1;
            while (k >= 0 && !xml::MatchName(name, open[k].name, flags_)) --k;
            if (k == static_cast<int>(open.size()) - 1 && k >= 0) {
                close(tok);
            } else if (k >= 0) {
                Note("End tag '" + name + "' at offset " + std::to_string(tok.start + 1) +
                     " does not match start tag '" + open.back().name + "' at offset " +
                     std::to_string(Rec(open.back().pos).start));
                std::vector<std::uint32_t> chain;
                for (std::size_t i = static_cast<std::size_t>(k) + 1; i < open.size(); ++i)
                    chain.push_back(open[i].pos);
                UnendChain(parent, chain);
                popTo(static_cast<std::size_t>(k) + 1);
                close(tok);
            } else {
                Rec(parent).levelFlags |= kIllFormed;
                Rec(cur).levelFlags |= kHoldsIllFormed;
                Note("No start tag for end tag '" + name + "' at offset " + std::to_string(tok.start));
            }
        } else if (type == xml::kTokenIllFormed) {
            Rec(parent).levelFlags |= kIllFormed;
            Rec(cur).levelFlags |= kHoldsIllFormed;
            Note(tok.text);
        }
    }
    if (!open.empty()) {
        Note("Element '" + open.back().name + "' at offset " + std::to_string(Rec(open.back().pos).start) +
             " not ended");
        std::vector<std::uint32_t> chain;
        for (const Open& o : open) chain.push_back(o.pos);
        UnendChain(parent, chain);
        popTo(0);
    }
    return first;
}

// Elements without end tag hold nothing: their children follow them as
// siblings. `chain` runs from the outermost unended element inward, each the
// last child of the one before; the result is what unending them one by one,
// innermost first, gives, in one pass over the elements that move.
void CXmlDocument::UnendChain(std::uint32_t parent, const std::vector<std::uint32_t>& chain) {
    if (chain.empty()) return;
    Rec(parent).levelFlags |= kIllFormed;
    const std::uint32_t top = chain.front();
    const std::uint32_t up = Rec(top).parent;
    bool holds = false;
    for (const std::uint32_t e : chain) {
        ElementRecord& rec = Rec(e);
        holds = holds || rec.Has(kHoldsIllFormed);
        rec.levelFlags = (rec.levelFlags & ~kHoldsIllFormed) | kNoEndTag;
        rec.length = rec.startTagLen;
        rec.endTagLen = 0;
    }
    // Everything that hangs from the chain by unended elements only, in document order.
    std::vector<std::uint32_t> moved;
    std::vector<std::uint32_t> walk;
    for (std::uint32_t c = LastChild(top); c; c = Rec(c).Has(kFirstChild) ? 0 : Rec(c).prev)
        walk.push_back(c);
    while (!walk.empty()) {
        const std::uint32_t c = walk.back();
        walk.pop_back();
        moved.push_back(c);
        if (Rec(c).Has(kNoEndTag) && Rec(c).firstChild)
            for (std::uint32_t g = LastChild(c); g; g = Rec(g).Has(kFirstChild) ? 0 : Rec(g).prev)
                walk.push_back(g);
    }
    for (const std::uint32_t e : chain) Rec(e).firstChild = 0;
    if (!moved.empty()) {
        const std::uint32_t level = Rec(top).Level();
        std::uint32_t prev = top;
        for (const std::uint32_t c : moved) {
            ElementRecord& rec = Rec(c);
            const std::uint32_t drop = rec.Level() - level;
            rec.parent = up;
            rec.prev = prev;
            rec.next = 0;
            rec.levelFlags &= ~kFirstChild;
            Rec(prev).next = c;
            prev = c;
            // An element that keeps its children takes them up with it.
            if (drop) {
                rec.SetLevel(level);
                for (std::uint32_t g = rec.firstChild; g; g = Rec(g).next) walk.push_back(g);
                while (!walk.empty()) {
                    const std::uint32_t g = walk.back();
                    walk.pop_back();
                    Rec(g).SetLevel(Rec(g).Level() - drop);
                    for (std::uint32_t h = Rec(g).firstChild; h; h = Rec(h).next) walk.push_back(h);
                }
            }
        }
        Rec(Rec(up).firstChild).prev = prev;
    }
    if (holds) Rec(up).levelFlags |= kHoldsIllFormed;
}

void CXmlDocument::ResetPosition() {
    parent_ = current_ = child_ = 0;
    nodeType_ = 0;
    ClearCursorNode();
}

void CXmlDocument::ResetMainPosition() {
    current_ = child_ = 0;
    nodeType_ = 0;
    ClearCursorNode();
}

std::string_view CXmlDocument::NameAt(std::uint32_t pos) const {
    if (!pos || pos >= records_.size()) return {};
    XmlScanner s(doc_, flags_, static_cast<int>(Rec(pos).start) + 1);
    xml::ReadName(s);
    return s.Name();
}

std::uint32_t CXmlDocument::PrevSibling(std::uint32_t pos) const {
    return Rec(pos).Has(kFirstChild) ? 0 : Rec(pos).prev;
}

std::uint32_t CXmlDocument::LastChild(std::uint32_t pos) const {
    const std::uint32_t first = Rec(pos).firstChild;
    return first ? Rec(first).prev : 0;
}

bool CXmlDocument::IsEmptyTag(std::uint32_t pos) const {
    return pos && Rec(pos).length == Rec(pos).startTagLen;
}

bool CXmlDocument::IsEmptyContent(std::uint32_t pos) const {
    return pos && !IsEmptyTag(pos) && Rec(pos).ContentStart() == Rec(pos).ContentEnd();
}

bool CXmlDocument::FindElement(const char* name) {
    std::uint32_t cand = current_ ? Rec(current_).next : Rec(parent_).firstChild;
    const bool any = !name || !*name;
    for (; cand; cand = Rec(cand).next) {
        if (any || xml::MatchName(NameAt(cand), name, flags_)) {
            current_ = cand;
            parent_ = Rec(cand).parent;
            child_ = 0;
            nodeType_ = kNodeElement;
            ClearCursorNode();
            return true;
        }
    }
    return false;
}

bool CXmlDocument::FindChildElement(const char* name) {
    if (!current_) FindElement(nullptr);
    std::uint32_t cand = child_ ? Rec(child_).next : current_ ? Rec(current_).firstChild : Rec(0).firstChild;
    const bool any = !name || !*name;
    for (; cand; cand = Rec(cand).next) {
        if (any || xml::MatchName(NameAt(cand), name, flags_)) {
            child_ = cand;
            current_ = Rec(cand).parent;
            parent_ = current_ ? Rec(current_).parent : 0;
            ClearCursorNode();
            nodeType_ = current_ ? kNodeElement : 0;
            return true;
        }
    }
    return false;
}

bool CXmlDocument::EnterElement() {
    if (!current_ || nodeType_ != kNodeElement) return false;
    parent_ = current_;
    current_ = child_;
    child_ = 0;
    ClearCursorNode();
    nodeType_ = current_ ? kNodeElement : 0;
    return true;
}

bool CXmlDocument::LeaveElement() {
    if (!parent_) return false;
    child_ = current_;
    current_ = parent_;
    parent_ = Rec(parent_).parent;
    ClearCursorNode();
    nodeType_ = kNodeElement;
    return true;
}

int CXmlDocument::FindNode(int mask) {
    const std::uint32_t p = parent_;
    if (IsEmptyTag(p)) return 0;
    const std::uint32_t contentEnd = p ? Rec(p).ContentEnd() : static_cast<std::uint32_t>(doc_.size());
    std::uint32_t off;
    std::uint32_t prevElem = current_;
    if (current_ && nodeType_ == kNodeElement) {
        off = Rec(current_).End();
    } else if (OnNode()) {
        off = nodeOffset_ + nodeLength_;
    } else {
        off = p ? Rec(p).ContentStart() : 0;
        prevElem = 0;
    }
    std::uint32_t nextChild = prevElem ? Rec(prevElem).next : Rec(p).firstChild;
    while (off < contentEnd) {
        if (nextChild && Rec(nextChild).start == off) {
            if (!mask || (mask & kNodeElement)) {
                current_ = nextChild;
                child_ = 0;
                nodeType_ = kNodeElement;
                ClearCursorNode();
                return kNodeElement;
            }
            prevElem = nextChild;
            off = Rec(nextChild).End();
            nextChild = Rec(nextChild).next;
            continue;
        }
        XmlScanner s(doc_, flags_, static_cast<int>(off));
        XmlToken tok;
        const int type = xml::ScanToken(s, tok);
        if (type == xml::kTokenEnd) return 0;
        int nodeType = type;
        if (type == xml::kTokenEndTag)
            nodeType = kNodeLoneEndTag;
        else if (type == xml::kTokenIllFormed)
            nodeType = kNodeError;
        else if (type == xml::kTokenStartTag)
            nodeType = 0;  // not indexed at this level; passed over
        if (nodeType && (!mask || (mask & nodeType))) {
            current_ = prevElem;
            child_ = 0;
            nodeType_ = nodeType;
            nodeOffset_ = static_cast<std::uint32_t>(tok.start);
            nodeLength_ = static_cast<std::uint32_t>(tok.length);
            return nodeType;
        }
        off = static_cast<std::uint32_t>(tok.start + tok.length);
    }
    return 0;
}

std::string CXmlDocument::GetDataAt(std::uint32_t pos) const {
    if (pos == current_ && OnNode()) {
        const std::string_view node = std::string_view(doc_).substr(nodeOffset_, nodeLength_);
        auto inner = [&](std::size_t head, std::size_t tail) {
            return node.size() >= head + tail ? std::string(node.substr(head, node.size() - head - tail))
                                              : std::string();
        };
        switch (nodeType_) {
            case kNodeComment:
                return inner(4, 3);
            case kNodePi:
                return inner(2, 2);
            case kNodeCData:
                return inner(9, 3);
            case kNodeLoneEndTag:
                return inner(2, 1);
            case kNodeText:
                return UnescapeText(node);
            default:
                return std::string(node);
        }
    }
    if (!pos || pos >= records_.size()) return {};
    const ElementRecord& r = Rec(pos);
    if (r.firstChild || IsEmptyTag(pos)) return {};
    const std::uint32_t cs = r.ContentStart(), ce = r.ContentEnd();
    if (cs >= ce) return {};
    const std::string_view content = std::string_view(doc_).substr(cs, ce - cs);
    if (content.find('<') == std::string_view::npos) return UnescapeText(content);
    std::string out;
    XmlScanner s(content, flags_);
    XmlToken tok;
    for (int type; (type = xml::ScanToken(s, tok)) != xml::kTokenEnd;) {
        const std::string_view bytes = content.substr(tok.start, tok.length);
        if (type == xml::kTokenText)
            out += UnescapeText(bytes);
        else if (type == xml::kTokenCData && bytes.size() >= 12)
            out.append(bytes.substr(9, bytes.size() - 12));
    }
    return out;
}

std::string CXmlDocument::GetTagName(std::uint32_t pos) const {
    return std::string(NameAt(pos));
}

std::string CXmlDocument::GetAttribute(std::uint32_t pos, const char* name) const {
    if (!name) return {};
    std::size_t at, end;
    if (pos == current_ && nodeType_ == kNodePi && nodeLength_ > 0) {
        at = nodeOffset_ + 2;
        end = nodeOffset_ + nodeLength_;
    } else if (pos && pos < records_.size() && nodeType_ == kNodeElement) {
        at = Rec(pos).start + 1;
        end = Rec(pos).start + Rec(pos).startTagLen;
    } else {
        return {};
    }
    XmlScanner s(std::string_view(doc_).substr(0, end), flags_, static_cast<int>(at));
    if (!xml::FindAttribute(s, name, 0)) return {};
    return UnescapeText(s.Name());
}

std::string CXmlDocument::GetAttributeName(int index) const {
    std::size_t at, end;
    if (nodeType_ == kNodePi && nodeLength_ > 0) {
        at = nodeOffset_ + 2;
        end = nodeOffset_ + nodeLength_;
    } else if (current_ && nodeType_ == kNodeElement) {
        at = Rec(current_).start + 1;
        end = Rec(current_).start + Rec(current_).startTagLen;
    } else {
        return {};
    }
    XmlScanner s(std::string_view(doc_).substr(0, end), flags_, static_cast<int>(at));
    if (!xml::FindAttribute(s, nullptr, index)) return {};
    return std::string(s.Name());
}

std::string CXmlDocument::GetNodeName() const {
    if (nodeType_ == kNodeElement) return GetTagName(current_);
    if (!OnNode()) return {};
    XmlScanner s(doc_, flags_, static_cast<int>(nodeOffset_) + 2);
    switch (nodeType_) {
        case kNodeText:
        case kNodeBlanks:
            return "#text";
        case kNodeCData:
            return "#cdata-section";
        case kNodeComment:
            return "#comment";
        case kNodePi:
        case kNodeLoneEndTag:
            xml::ReadName(s);
            return std::string(s.Name());
        case kNodeDocType:
            xml::ReadName(s);
            xml::ReadName(s);
            return std::string(s.Name());
        default:
            return {};
    }
}

std::string CXmlDocument::GetElementPath(std::uint32_t pos) const {
    std::string path;
    for (std::uint32_t p = pos; p && p < records_.size(); p = Rec(p).parent) {
        const std::string_view name = NameAt(p);
        int number = 1;
        for (std::uint32_t c = Rec(Rec(p).parent).firstChild; c && c != p; c = Rec(c).next) {
            const std::string_view other = NameAt(c);
            if (other.size() == name.size() && xml::MatchName(other, name, flags_)) ++number;
        }
        std::string part = "/" + std::string(name);
        if (number > 1) part += "[" + std::to_string(number) + "]";
        path.insert(0, part);
    }
    return path;
}

std::string CXmlDocument::GetElementMarkup(std::uint32_t pos) const {
    if (!pos || pos >= records_.size()) return {};
    const ElementRecord& r = Rec(pos);
    std::size_t end = r.End();
    std::size_t q = end;
    while (q < doc_.size() && xml::IsBlank(doc_[q])) ++q;
    if (q >= doc_.size() || doc_[q] == '<') end = q;
    return doc_.substr(r.start, end - r.start);
}

std::string CXmlDocument::GetContentMarkup(std::uint32_t pos) const {
    if (!pos || pos >= records_.size() || IsEmptyTag(pos)) return {};
    const ElementRecord& r = Rec(pos);
    return doc_.substr(r.ContentStart(), r.ContentEnd() - r.ContentStart());
}
