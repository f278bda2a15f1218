#include "base/server_request.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string_view>

#include "base/daily_log.h"
#include "base/debug_out.h"
#include "base/host_context.h"
#include "base/http_transport.h"
#include "base/json_text.h"
#include "base/local_time.h"
#include "base/public_data.h"
#include "json_scan.h"

namespace {

constexpr const char* kNoConnection = "连接失败,请检查本地网络或者稍候再试!";
constexpr const char* kNoConnectionFullWidth = "连接失败,请检查本地网络或者稍候再试！";
constexpr int kPostTimeoutSeconds = 30;

std::atomic<RequestTransport> g_transport{nullptr};
std::atomic<const char*> g_noConnection{nullptr};

const char* noConnectionText() {
    const char* text = g_noConnection.load();
    return text ? text : kNoConnection;
}

void copyCut(char* buffer, std::size_t capacity, const std::string& value) {
    if (!buffer || capacity == 0) return;
    const std::size_t n = std::min(value.size(), capacity - 1);
    value.copy(buffer, n);
    buffer[n] = '\0';
}

std::string cut(std::string s, std::size_t width) {
    if (s.size() > width) s.resize(width);
    return s;
}

std::string lookupCut(const char* name, std::size_t fieldSize) {
    char buffer[256] = {};
    LookupNamedValue(name, buffer, std::min(fieldSize, sizeof buffer));
    return buffer;
}

char* putDigits(char* at, int value, int width) {
    for (int i = width - 1; i >= 0; --i, value /= 10) at[i] = static_cast<char>('0' + value % 10);
    return at + width;
}

std::string dataTime() {
    const LocalTime t = NowLocal();
    char buf[32];
    const auto within = [](int v, int most) { return v >= 0 && v <= most; };
    if (within(t.year, 9999) && within(t.month, 99) && within(t.day, 99) && within(t.hour, 99) &&
        within(t.minute, 99) && within(t.second, 99)) {
        // By hand: the formatted print was the dearest step of a head on a cold worker.
        char* p = putDigits(buf, t.year, 4);
        *p++ = '-';
        p = putDigits(p, t.month, 2);
        *p++ = '-';
        p = putDigits(p, t.day, 2);
        *p++ = ' ';
        p = putDigits(p, t.hour, 2);
        *p++ = ':';
        p = putDigits(p, t.minute, 2);
        *p++ = ':';
        p = putDigits(p, t.second, 2);
        return std::string(buf, p);
    }
    std::snprintf(buf, sizeof buf, "%.4d-%.2d-%.2d %.2d:%.2d:%.2d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return buf;
}

std::string withoutQuotes(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    const char* at = s.data();
    const char* const end = at + s.size();
    // Runs between quotes copied whole: a byte at a time was the dearest step of an exchange.
    while (const void* quote = std::memchr(at, '"', static_cast<std::size_t>(end - at))) {
        out.append(at, static_cast<const char*>(quote));
        at = static_cast<const char*>(quote) + 1;
    }
    out.append(at, end);
    return out;
}

// The JSON readers take both "null" and "(null)" for nothing.
std::string nullToEmpty(std::string s) {
    if (s == "null" || s == "(null)") s.clear();
    return s;
}

// The reply's own code and message: only "(null)" stands for nothing there.
std::string replyMember(std::string s) {
    if (s == "(null)") s.clear();
    return s;
}

bool bufferEmpty(const char* message) {
    return !message || message[0] == '\0';
}

// The request's text written straight from the fields, byte for byte what
// WriteJsonCompact makes of the tree they stand for: members in ascending byte
// order of their names, a name given twice keeps its later value, an object
// without members is null; only the quotation mark, the backslash and control
// characters are escaped.
void appendQuoted(std::string& out, std::string_view s) {
    static const char kHex[] = "0123456789abcdef";
    out += '"';
    const char* at = s.data();
    const char* const end = at + s.size();
    for (;;) {
        const char* stop = json_scan::EscapeNeeded(at, end);
        out.append(at, static_cast<std::size_t>(stop - at));
        if (stop == end) break;
        const auto c = static_cast<unsigned char>(*stop);
        at = stop + 1;
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                out += "\\u00";
                out += kHex[c >> 4];
                out += kHex[c & 15];
        }
    }
    out += '"';
}

// A stable sort of the few members of a request, without the temporary
// buffer std::stable_sort asks for on every call.
template <class It, class Less>
void sortFew(It begin, It end, Less less) {
    for (It i = begin; i != end; ++i)
        for (It j = i; j != begin && less(*j, *(j - 1)); --j) std::iter_swap(j, j - 1);
}

class CompactBody {
public:
    void clear() {
        members_.clear();
        fields_.clear();
    }
    void text(const std::string& name, const std::string& value) { put({name, Kind::Text, value, 0, 0}); }
    // An object of the given fields, null when none passes `take`.
    template <class Fields, class Take>
    void object(const std::string& name, const Fields& fields, Take take) {
        const std::size_t from = fields_.size();
        for (const RequestField& f : fields)
            if (take(f)) fields_.push_back(&f);
        const std::size_t to = fields_.size();
        put({name, from == to ? Kind::Null : Kind::Object, {}, from, to});
    }
    void write(std::string& out) {
        sortFew(members_.begin(), members_.end(), [](const Member& a, const Member& b) { return a.name < b.name; });
        out += '{';
        for (std::size_t i = 0; i < members_.size(); ++i) {
            const Member& m = members_[i];
            if (i) out += ',';
            appendQuoted(out, m.name);
            out += ':';
            if (m.kind == Kind::Null) out += "null";
            if (m.kind == Kind::Text) appendQuoted(out, m.text);
            if (m.kind == Kind::Object) writeObject(out, m.from, m.to);
        }
        out += "}\n";
    }

private:
    enum class Kind { Null, Text, Object };
    struct Member {
        std::string_view name;
        Kind kind;
        std::string_view text;
        std::size_t from, to;  // the object's fields in fields_
    };
    // A member set again replaces the earlier one, as in the tree.
    void put(const Member& m) {
        for (Member& old : members_)
            if (old.name == m.name) {
                old = m;
                return;
            }
        members_.push_back(m);
    }
    void writeObject(std::string& out, std::size_t from, std::size_t to) {
        const auto begin = fields_.begin() + static_cast<std::ptrdiff_t>(from);
        const auto end = fields_.begin() + static_cast<std::ptrdiff_t>(to);
        sortFew(begin, end, [](const RequestField* a, const RequestField* b) { return a->name < b->name; });
        out += '{';
        bool first = true;
        for (auto it = begin; it != end; ++it) {
            if (it + 1 != end && (*(it + 1))->name == (*it)->name) continue;  // the later value wins
            if (!first) out += ',';
            first = false;
            appendQuoted(out, (*it)->name);
            out += ':';
            appendQuoted(out, (*it)->value);
        }
        out += '}';
    }
    std::vector<Member> members_;
    std::vector<const RequestField*> fields_;
};

void addOrReplace(std::vector<RequestField>& list, int section, const std::string& name,
                  const std::string& value) {
    for (auto& f : list)
        if (f.section == section && f.name == name) {
            f.value = value;
            return;
        }
    list.push_back(RequestField{section, name, value});
}

}  // namespace

void SetRequestTransport(RequestTransport transport, const char* noConnectionText) {
    g_transport = transport;
    g_noConnection = noConnectionText;
}

CServerRequest::CServerRequest() {
    if (g_pubdata && g_pubdata->m_strUrl.find_first_not_of(" \t\r\n") != std::string::npos)
        SetUrl(g_pubdata->m_strUrl);
    else
        SetUrl(lookupCut("URL", 200));
}

CServerRequest::~CServerRequest() {
    if (holder_ == std::this_thread::get_id())
        while (holds_ > 0) releaseHold();
}

void CServerRequest::SetUrl(const std::string& url) {
    url_ = cut(url, 199);
}

void CServerRequest::SetSectionName(int section, const std::string& name) {
    if (section >= 1 && section <= 3) sectionNames_[section - 1] = name;
}

void CServerRequest::Lock(bool take) {
    if (take) {
        lock_.lock();
        ++holds_;
        holder_ = std::this_thread::get_id();
    } else if (holds_ > 0 && holder_ == std::this_thread::get_id()) {
        releaseHold();
    }
}

void CServerRequest::releaseHold() {
    if (--holds_ == 0) holder_ = std::thread::id();
    lock_.unlock();
}

void CServerRequest::fillHead(const std::string& transType, const std::string& serialNo, bool wholeHead) {
    if (url_.empty()) SetUrl(lookupCut("URL", 200));
    char merchText[18] = {}, instText[10] = {}, userText[20] = {}, softText[20] = {}, hardText[30] = {};
    NamedValueRead reads[] = {{"CYMERCHID", merchText, sizeof merchText},
                              {"CYINSTID", instText, sizeof instText},
                              {"USERID", userText, sizeof userText},
                              {"SOFTVER", softText, sizeof softText},
                              {"HARDVER", hardText, sizeof hardText}};
    LookupNamedValues(reads, std::size(reads));
    std::string merch = merchText;
    std::string inst = instText;
    std::string user = userText;
    std::string soft = softText;
    std::string hard = hardText;
    if ((merch.empty() || user.empty()) && g_pubdata) {
        merch = cut(g_pubdata->m_strMerchNo, 17);
        inst = cut(g_pubdata->m_strInstNo, 9);
        user = cut(g_pubdata->m_strUserId, 19);
        soft = cut(g_pubdata->m_strSoftVer, 19);
        hard = cut(g_pubdata->m_strHardVer, 29);
    }
    fields_.clear();
    fields_.reserve(16);  // the head and a request's own fields without regrowing
    fields_.push_back({1, "TransType", transType});
    fields_.push_back({1, "SerialNo", serialNo});
    fields_.push_back({1, "DataTime", cut(dataTime(), 30)});
    fields_.push_back({1, "HardVer", hard});
    fields_.push_back({1, "SoftVer", soft});
    if (!wholeHead) return;
    fields_.push_back({2, "CYInstNo", inst});
    fields_.push_back({2, "CYMerchNo", merch});
    fields_.push_back({2, "CYUserName", user});
    fields_.push_back({2, "ReqType", "C"});
}

void CServerRequest::FillHeadFromConfig(const std::string& transType, const std::string& serialNo,
                                        int sectionCount) {
    // Taken first, so that a second thread filling the same object waits for the
    // running exchange before touching its lists.
    Lock(true);
    items_.clear();
    fields_.clear();
    topLevel_.clear();
    fillHead(transType, serialNo, true);
    sectionCount_ = sectionCount;
}

void CServerRequest::FillAppHeadOnly(const std::string& transType, const std::string& serialNo) {
    Lock(true);
    items_.clear();
    fields_.clear();
    fillHead(transType, serialNo, false);
}

void CServerRequest::AddRequestField(int section, const std::string& name, const std::string& value) {
    addOrReplace(fields_, section, name, value);
}

void CServerRequest::AddSecondaryField(int section, const std::string& name, const std::string& value) {
    addOrReplace(secondaryFields_, section, name, value);
}

void CServerRequest::AddTopLevelField(const std::string& name, const std::string& value) {
    topLevel_.emplace_back(name, value);
}

void CServerRequest::TraceText(const std::string& text) const {
    if (DebugOutputEnabled()) DebugOutLine(text);
}

const std::string& CServerRequest::composeBody(Form form) {
    thread_local CompactBody body;  // its lists keep their storage from message to message
    body.clear();
    if (form == Form::Flat) {
        if (url_.empty()) SetUrl(lookupCut("URL", 200));
        body.object(sectionNames_[0], fields_, [](const RequestField&) { return true; });
    } else {
        const int count = std::min(sectionCount_, 3);
        for (int i = 1; i <= count; ++i) {
            const auto inSection = [i](const RequestField& f) { return f.section == i; };
            if (form == Form::WithItems && i == 3 &&
                std::none_of(fields_.begin(), fields_.end(), inSection))
                continue;
            body.object(sectionNames_[i - 1], fields_, inSection);
        }
    }
    if (form == Form::WithItems) {
        for (const auto& item : items_)
            body.object(item.name, item.fields, [](const RequestField&) { return true; });
    } else {
        for (const auto& pair : topLevel_) body.text(pair.first, pair.second);
    }
    requestText_.clear();
    requestText_.reserve(kRequestMessageSize);  // one allocation for a usual request, not one per doubling
    body.write(requestText_);
    if (DebugOutputEnabled()) {
        TraceText(requestText_);
        TraceText(std::to_string(requestText_.size()));
    }
    return requestText_;
}

int CServerRequest::CheckReplyCode(const std::string& rawReply, char* message) {
    return checkUnquoted(withoutQuotes(rawReply), message);
}

int CServerRequest::checkUnquoted(const std::string& text, char* message) const {
    std::string code;
    const auto at = text.find("RetCode");
    if (at != std::string::npos && at + 8 <= text.size()) {
        const std::string head = text.substr(at + 8, 5);
        const auto comma = head.find(',');
        if (comma != std::string::npos) code = head.substr(0, comma);
    }
    const int result = code == "00" ? 0 : 1;
    if (DebugOutputEnabled()) TraceText("最终返回结果代码:" + std::to_string(result));

    std::size_t start = std::string::npos;
    if (const auto s = text.find("sResMsg"); s != std::string::npos)
        start = s + 8;
    else if (const auto r = text.find("RetMessage"); r != std::string::npos)
        start = r + 11;
    if (start == std::string::npos || start > text.size()) return result;
    auto end = text.find(',', start);
    if (end == std::string::npos) end = text.find('}', start);
    if (end == std::string::npos) return result;
    const std::string found = text.substr(start, end - start);
    copyCut(message, kRequestMessageSize, found);
    TraceText(found);
    return result;
}

void CServerRequest::forgetReply() {
    std::lock_guard<std::mutex> hold(treeLock_);
    keptReply_.clear();
    keptMade_ = true;
    rawReply_.clear();
    viewRead_ = false;
    (void)view_.Parse({});
    reply_ = Json::Value();
    treeMade_ = true;
}

const Json::Value& CServerRequest::ParsedReply() const {
    std::lock_guard<std::mutex> hold(treeLock_);
    if (!treeMade_) {
        ParseJsonText(rawReply_, reply_);
        treeMade_ = true;
    }
    return reply_;
}

const std::string& CServerRequest::keptReply() const {
    std::lock_guard<std::mutex> hold(treeLock_);
    if (!keptMade_) {
        keptReply_ = withoutQuotes(rawReply_);
        keptMade_ = true;
    }
    return keptReply_;
}

std::string CServerRequest::memberText(const char* name) const {
    if (viewRead_) return view_.Root().Member(name).Text();
    return JsonMemberText(ParsedReply(), name);
}

std::string CServerRequest::memberText(const std::string& object, const char* name) const {
    if (viewRead_) return view_.Root().Member(object).Member(name).Text();
    const Json::Value& tree = ParsedReply();
    if (!tree.isObject()) return {};
    const Json::Value* inner = tree.find(object.data(), object.data() + object.size());
    return inner ? JsonMemberText(*inner, name) : std::string();
}

int CServerRequest::exchange(Form form, char* message) {
    replied_ = false;
    forgetReply();  // a failed send leaves nothing of an earlier reply to read
    const std::string& body = composeBody(form);
    std::string posted;
    char error[kHttpErrorTextSize] = {};
    if (const RequestTransport transport = g_transport.load())
        transport(url_, body, posted, error, kPostTimeoutSeconds);
    else
        HttpPostJson(url_, body, posted, error, kPostTimeoutSeconds);
    const std::size_t sent = std::strlen(body.c_str());
    if (posted.size() <= sent) {
        if (form == Form::Plain) WriteLog(noConnectionText());
        TraceText(noConnectionText());
        TraceText(error);
        if (form == Form::WithItems)
            copyCut(message, kRequestMessageSize, kNoConnectionFullWidth);
        else if (form != Form::Flat)
            copyCut(message, kRequestMessageSize, noConnectionText());
        return -1;
    }
    // The reply moves out of what the transport filled rather than being copied.
    posted.erase(0, sent);
    if (posted.size() > kReplyMax) posted.resize(kReplyMax);
    rawReply_ = std::move(posted);
    const std::string& raw = rawReply_;
    viewRead_ = view_.Parse(raw);
    if (!viewRead_) TraceText("解包!");
    {
        std::lock_guard<std::mutex> hold(treeLock_);
        treeMade_ = false;
        keptMade_ = false;
    }

    replied_ = true;
    const std::string code = cut(replyMember(memberText("RetCode")), 99);
    const std::string retMessage = cut(replyMember(memberText("RetMessage")), 1024);
    if (!retMessage.empty()) copyCut(message, kRequestMessageSize, retMessage);

    if (DebugOutputEnabled()) {  // the trace texts copy the whole reply: only when they go somewhere
        if (form == Form::WithItems) {
            TraceText("返回整个报文" + std::to_string(raw.size()));
            TraceText(keptReply());
        } else if (form == Form::Flat) {
            TraceText("返回整个报文:" + std::to_string(raw.size()));
            TraceText(keptReply());
        } else {
            TraceText("返回整个报文:" + raw);
        }
        TraceText("返回代码:" + code);
        TraceText("返回信息:" + retMessage);
    }

    char found[kRequestMessageSize] = {};
    int result;
    // The text checks read the reply as kept, its quotes already gone.
    if (code == "00") {
        result = 0;
        (void)checkUnquoted(keptReply(), found);
    } else if (const auto u = code.find('_'); u != std::string::npos) {
        result = code.substr(u + 1, 10) == "00" ? 0 : 1;
    } else {
        result = -1;
    }
    if (result != 0 && (form == Form::WithItems || bufferEmpty(message))) {
        TraceText("two par");
        result = checkUnquoted(keptReply(), found);
        TraceText(found);
    }
    if (bufferEmpty(message) && found[0]) copyCut(message, kRequestMessageSize, found);
    return result;
}

int CServerRequest::send(Form form, char* message) {
    const bool releases = form == Form::Plain || form == Form::Flat;
    int result;
    try {
        result = exchange(form, message);
    } catch (...) {
        items_.clear();
        fields_.clear();
        if (form != Form::WithItems) topLevel_.clear();
        if (form == Form::Flat) {
            Lock(false);
            throw;
        }
        if (form == Form::Plain) Lock(false);
        return -2;
    }
    items_.clear();
    fields_.clear();
    // After no reply only the flat form forgets its top-level pairs.
    if (form == Form::Flat || (form != Form::WithItems && replied_)) topLevel_.clear();
    if (releases) Lock(false);
    return result;
}

int CServerRequest::SendAndUnpack(char* message) {
    return send(Form::Plain, message);
}
int CServerRequest::SendAndUnpackKeepLock(char* message) {
    return send(Form::KeepLock, message);
}
int CServerRequest::SendWithItemsAndUnpack(char* message) {
    return send(Form::WithItems, message);
}
int CServerRequest::SendFlatAndUnpack(char* message) {
    return send(Form::Flat, message);
}

int CServerRequest::JsonFieldText(const std::string& name, char* buffer, std::size_t capacity) const {
    const std::string text = nullToEmpty(memberText(name.c_str()));
    copyCut(buffer, capacity, text);
    return text.empty() ? -1 : 0;
}

std::string CServerRequest::JsonFieldString(const std::string& name) const {
    return cut(nullToEmpty(memberText(name.c_str())), 99);
}

int CServerRequest::JsonFieldTextOrNull(const std::string& object, const std::string& name, char* buffer,
                                        std::size_t capacity) const {
    const std::string text = JsonMemberFieldString(object, name);
    copyCut(buffer, capacity, text);
    return text.empty() ? -1 : 0;
}

std::string CServerRequest::JsonMemberFieldString(const std::string& object, const std::string& name) const {
    return cut(nullToEmpty(memberText(object, name.c_str())), 10239);
}

std::string CServerRequest::ReplyTextValue(const std::string& source, const std::string& key,
                                           const std::string& separator, const std::string& endMarker) const {
    auto pos = source.find(key);
    if (pos == std::string::npos) return {};
    std::size_t keyLength = key.size();
    if (const auto blank = source.find(" " + key); blank != std::string::npos) {
        pos = blank;
        keyLength += 1;
    }
    const std::size_t start = pos + keyLength + separator.size();
    if (start > source.size()) return {};
    const std::string rest = source.substr(start);
    const auto brace = rest.find('}');
    if (brace == std::string::npos) return {};
    const auto end = rest.find(endMarker);
    return rest.substr(0, std::min(end, brace));
}

void CServerRequest::GetReplyText(char* buffer) const {
    if (!buffer) return;
    const std::string& kept = keptReply();
    kept.copy(buffer, kept.size());
}
