#pragma once
// Pieces shared by the bank-card messages: the request header, the body under
// construction, the order, track and additional fields, and reply reading.

#include <cstddef>
#include <cstdint>
#include <string>

#include "codec/conversions.h"
#include "hostlink/host_link.h"
#include "terminal/terminal_link.h"

namespace brisko::card {

// Stamps serial and time, the type, response code "000" and the terminal field.
void StartRequest(TradeState& t, const char* type4, const std::string& terminalField16);
std::string ZeroTerminalField();
// lead (2 characters), the terminal's hardware and software versions, "000000".
std::string VersionTerminalField(const TerminalLink& link, const char* lead);

std::string Gbk(const codec::WideString& w);

// The body of a request, built in place of the request block's body and wiped
// when it goes: it holds tracks and PIN blocks.
class Body {
public:
    ~Body();
    void add(const void* p, std::size_t n);
    void add(const std::string& s) { add(s.data(), s.size()); }
    void digits(std::int64_t value, int width);
    const std::uint8_t* data() const { return buf_; }
    std::size_t size() const { return size_; }
    bool overflow() const { return overflow_; }
    // Copies the body behind the header and writes the length (header
    // included); false for a body over the request block's 1027 bytes.
    bool commit(TradeState& t, int lengthField = -1) const;

private:
    std::uint8_t buf_[kRequestBodyMax + 1] = {};
    std::size_t size_ = 0;
    bool overflow_ = false;
};

// Wipes the request block's body when the builder returns: it held tracks and a PIN block.
struct RequestWipe {
    TradeState& t;
    ~RequestWipe() { WipeSecret(t.RequestBlock + kRequestHeader, sizeof t.RequestBlock - kRequestHeader); }
};

// The order number right-aligned in 20 characters, pad on the left; a longer
// number gives its first 20.
std::string OrderField(const std::string& no, char pad = '0');
// The twelve digits of the local month, day, time and the uptime's last six
// seconds digits, as the full-encryption templates carry them.
std::string TemplateClock();

// Track 2: its two length digits and characters; false when they are no digits.
bool TrackTwo(const char* data, std::size_t cap, std::string& out);
// Track 3: its three digits and characters, or "000".
std::string TrackThree(const char* data, std::size_t cap);
// Tracks 2 and 3 of the trade into the body; false (nothing added) when
// track 2's length characters are no digits.
bool AddTracks(Body& body, const TradeState& t);
// Track 1 for the plain sale: "00" below postype 5 or without its digits.
std::string TrackOne(const TerminalLink& link);

enum class Note { Ok, Unconvertible, TooLong };
// "000" for an empty text, else its GBK length in three digits and the text.
Note AdditionalField(const codec::WideString& text, std::string& out);

// The received reply body.
struct Reply {
    const std::uint8_t* p;
    int n;
    explicit Reply(const TradeState& t);
    bool holds(int end) const { return n >= end; }
    std::string text(int at, int len) const;
    // Blanks, NUL and FF bytes trimmed at both ends.
    std::string trimmed(int at, int len) const;
    bool equals(int at, const std::string& s) const;
    // The field of width characters at `at` ends with the order number (its
    // first 20 characters when longer).
    bool endsWith(int at, int width, const std::string& no) const;
    int resultCode(int at) const { return codec::HexTextToInt(reinterpret_cast<const char*>(p + at), 3); }
};

// Two digits of the year, then the reply's MMDDhhmmss.
std::string TradeTimeWithYear(const std::string& mmddhhmmss);
// Balance of twelve fen digits as yuan: "123.45", "0.05".
std::string YuanText(const std::string& fen12);

}  // namespace brisko::card
