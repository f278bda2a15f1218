#include "card_parts.h"

#include <cstdio>
#include <cstring>

#include "platform/clock.h"

namespace brisko::card {

void StartRequest(TradeState& t, const char* type4, const std::string& terminalField16) {
    std::memset(t.RequestBlock, 0, sizeof t.RequestBlock);
    StampRequestSerial(t);
    StampRequestTime(t);
    std::memcpy(t.RequestBlock + 28, type4, 4);
    std::memcpy(t.RequestBlock + 46, "000", 3);
    std::memcpy(t.RequestBlock + 49, terminalField16.data(), 16);
}

std::string ZeroTerminalField() { return std::string(16, '0'); }

std::string VersionTerminalField(const TerminalLink& link, const char* lead) {
    std::string field(lead, 2);
    for (const codec::WideString* w : {&link.TerminalHardwareVersion, &link.TerminalSoftwareVersion}) {
        std::string v = Gbk(w->substr(0, 4));
        v.resize(4, '0');
        field += v;
    }
    return field + "000000";
}

std::string Gbk(const codec::WideString& w) {
    if (w.empty()) return {};
    std::string out(w.size() * 2 + 1, '\0');
    const int n = codec::WideToGbk(w.c_str(), &out[0], static_cast<int>(out.size()));
    out.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return out;
}

Body::~Body() { WipeSecret(buf_, sizeof buf_); }

void Body::add(const void* p, std::size_t n) {
    if (n > sizeof buf_ - size_) {
        overflow_ = true;
        return;
    }
    if (n) std::memcpy(buf_ + size_, p, n);
    size_ += n;
}

void Body::digits(std::int64_t value, int width) {
    char text[24] = {};
    codec::Int64ToDigits(value, text, width);
    add(text, static_cast<std::size_t>(width));
}

bool Body::commit(TradeState& t, int lengthField) const {
    if (overflow_ || size_ > static_cast<std::size_t>(kRequestBodyMax)) return false;
    std::memcpy(t.RequestBlock + kRequestHeader, buf_, size_);
    codec::IntToDigits(lengthField >= 0 ? lengthField : static_cast<int>(kRequestHeader + size_),
                       reinterpret_cast<char*>(t.RequestBlock), 4);
    return true;
}

std::string OrderField(const std::string& no, char pad) {
    const std::string n = no.substr(0, 20);
    return std::string(20 - n.size(), pad) + n;
}

std::string TemplateClock() {
    const platform::CalendarTime c = platform::LocalTimeNow();
    char text[32];
    std::snprintf(text, sizeof text, "%02u%02u%02u%02u%02u%06llu", unsigned(c.month % 100), unsigned(c.day % 100),
                  unsigned(c.hour % 100), unsigned(c.minute % 100), unsigned(c.second % 100),
                  static_cast<unsigned long long>(platform::TickCount64() / 1000 % 1000000));
    return text;
}

namespace {
bool isDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

bool TrackTwo(const char* data, std::size_t cap, std::string& out) {
    if (!isDigit(data[0]) || !isDigit(data[1])) return false;
    const std::size_t n = static_cast<std::size_t>((data[0] - '0') * 10 + (data[1] - '0'));
    if (n + 2 > cap) return false;
    out.assign(data, n + 2);
    return true;
}

std::string TrackThree(const char* data, std::size_t cap) {
    if (!isDigit(data[0]) || !isDigit(data[1]) || !isDigit(data[2])) return "000";
    const std::size_t n = static_cast<std::size_t>((data[0] - '0') * 100 + (data[1] - '0') * 10 + (data[2] - '0'));
    if (n + 3 > cap) return "000";
    return std::string(data, n + 3);
}

bool AddTracks(Body& body, const TradeState& t) {
    std::string track;
    if (!TrackTwo(t.Track2Data, sizeof t.Track2Data, track)) return false;
    body.add(track);
    WipeSecret(&track[0], track.size());
    track = TrackThree(t.Track3Data, sizeof t.Track3Data);
    body.add(track);
    WipeSecret(&track[0], track.size());
    return true;
}

std::string TrackOne(const TerminalLink& link) {
    const char* d = link.Track1Data;
    if (link.postype < 5) return "00";
    if (!isDigit(d[0]) || !isDigit(d[1])) {
        codec::TraceText("组包没有一磁数据");
        return "00";
    }
    const std::size_t n = static_cast<std::size_t>((d[0] - '0') * 10 + (d[1] - '0'));
    if (n + 2 > sizeof link.Track1Data) return "00";
    codec::TraceText("组包有一磁数据");
    return std::string(d, n + 2);
}

Note AdditionalField(const codec::WideString& text, std::string& out) {
    if (text.empty()) {
        out = "000";
        return Note::Ok;
    }
    const std::string gbk = Gbk(text);
    if (gbk.empty()) return Note::Unconvertible;
    if (gbk.size() > 999) return Note::TooLong;
    char len[4] = {};
    codec::IntToDigits(static_cast<int>(gbk.size()), len, 3);
    out = std::string(len, 3) + gbk;
    return Note::Ok;
}

Reply::Reply(const TradeState& t)
    : p(t.ReplyBody), n(std::max(0, std::min(t.ReplyLength - kRequestHeader, static_cast<int>(sizeof t.ReplyBody)))) {}

std::string Reply::text(int at, int len) const {
    if (at < 0 || len <= 0 || at + len > n) return {};
    return std::string(reinterpret_cast<const char*>(p + at), static_cast<std::size_t>(len));
}

std::string Reply::trimmed(int at, int len) const {
    std::string s = text(at, len);
    const auto fill = [](char c) { return c == ' ' || c == '\0' || c == '\xFF'; };
    std::size_t b = 0, e = s.size();
    while (b < e && fill(s[b])) ++b;
    while (e > b && fill(s[e - 1])) --e;
    return s.substr(b, e - b);
}

bool Reply::equals(int at, const std::string& s) const {
    return at + static_cast<int>(s.size()) <= n && std::memcmp(p + at, s.data(), s.size()) == 0;
}

bool Reply::endsWith(int at, int width, const std::string& no) const {
    const std::string tail = no.substr(0, static_cast<std::size_t>(width));
    return equals(at + width - static_cast<int>(tail.size()), tail);
}

std::string TradeTimeWithYear(const std::string& mmddhhmmss) {
    char yy[8];
    std::snprintf(yy, sizeof yy, "%02u", unsigned(platform::LocalTimeNow().year % 100));
    return yy + mmddhhmmss;
}

std::string YuanText(const std::string& fen12) {
    if (fen12.size() != 12) return {};
    std::size_t first = 0;
    while (first < 9 && fen12[first] == '0') ++first;
    return fen12.substr(first, 10 - first) + "." + fen12.substr(10, 2);
}

}  // namespace brisko::card
