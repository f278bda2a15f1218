#include "hostlink/trace_mac.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "codec/conversions.h"
#include "hostlink/hex_checked.h"
#include "hostlink/ter_params.h"

namespace brisko {

void NextTraceNumber(TradeState& t, char* out) {
    const std::string serial = ReadTerParam(t.store, "Serial").substr(0, 6);
    long value = std::strtol(serial.c_str(), nullptr, 10);
    if (value < 0) value = 0;
    if (value > 999999) value = 1;
    codec::IntToDigits(static_cast<std::int32_t>(value), out, 6);
    long next = value + 1;
    if (next > 999999) next = 1;
    char text[8];
    std::snprintf(text, sizeof text, "%06ld", next);
    WriteTerParam(t.store, "Serial", text);
}

namespace {

constexpr std::size_t kMacInput = 1024;

enum class Piece { NN, C, AMT, T2, T3, TERM, K38 };

// The MAC input in a zero-filled buffer; the pieces are placed in a form's order.
class MacInput {
public:
    explicit MacInput(const TradeState& t) : t_(t) {
        const int n = codec::WideToGbk(t.ManualCardNo.c_str(), card_, sizeof card_);
        cardLen_ = t.ManualCardNo.empty() || n <= 0 ? 0 : std::strlen(card_);
    }

    bool add(Piece p) {
        switch (p) {
        case Piece::NN: {
            char nn[3] = {};
            // One digit and a zero byte under 10: the host expects it so.
            if (cardLen_ > 99) return false;
            if (cardLen_) std::snprintf(nn, sizeof nn, "%zu", cardLen_);
            return put(nn, 2);
        }
        case Piece::C: return put(card_, cardLen_);
        case Piece::AMT: {
            char amt[12];
            codec::Int64ToDigits(t_.Amount, amt, 12);
            return put(amt, 12);
        }
        case Piece::T2: return putCut(t_.Track2Data, sizeof t_.Track2Data, 20);
        case Piece::T3: return putCut(t_.Track3Data, sizeof t_.Track3Data, 20);
        case Piece::TERM: {
            char term[9] = {};
            const codec::WideString head = t_.TerminalNo.substr(0, 8);
            if (!head.empty()) codec::WideToGbk(head.c_str(), term, sizeof term);
            return put(term, 8);
        }
        case Piece::K38: return put("38", 2);
        }
        return false;
    }

    const std::uint8_t* data() const { return buf_; }
    int zeroEndedLength() const { return static_cast<int>(strnlen(reinterpret_cast<const char*>(buf_), kMacInput)); }

private:
    bool put(const char* bytes, std::size_t n) {
        if (n > kMacInput - used_) return false;
        std::memcpy(buf_ + used_, bytes, n);
        used_ += n;
        return true;
    }
    bool putCut(const char* text, std::size_t size, std::size_t n) {
        char piece[20] = {};
        std::memcpy(piece, text, strnlen(text, n < size ? n : size));
        return put(piece, n);
    }

    const TradeState& t_;
    char card_[256] = {};
    std::size_t cardLen_ = 0;
    std::uint8_t buf_[kMacInput] = {};
    std::size_t used_ = 0;
};

bool trackLengthDigits(const TradeState& t) {
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (!digit(t.Track2Data[0])) {
        codec::TraceText("2磁道长度判断1");
        return false;
    }
    if (!digit(t.Track2Data[1])) {
        codec::TraceText("2磁道长度判断2");
        return false;
    }
    return true;
}

bool hasTrack3(const TradeState& t) { return strnlen(t.Track3Data, sizeof t.Track3Data) > 20; }

// The last MAC is cleared first, so a failed command never sends the one before.
// `traced`: the form that traces its command and its answer (never the MAC
// data itself, only that it came).
int runMac(TradeState& t, const std::uint8_t* data, int len, std::uint8_t* out, std::size_t cap, int mode,
           bool traced = false) {
    std::memset(t.MacText, 0, sizeof t.MacText);
    if ((mode != 0 && mode != 1) || !t.macCommand) return 0;
    if (traced && mode == 0) codec::TraceText("sendgetmac");
    if (t.macCommand(mode, data, len) != 1) return 0;
    t.MacText[sizeof t.MacText - 1] = '\0';
    if (traced) codec::TraceText("macdata");
    return HexTextToBytesChecked(t.MacText, out, cap) ? 1 : 0;
}

int build(TradeState& t, std::initializer_list<Piece> pieces, MacInput& in) {
    for (Piece p : pieces)
        if (!in.add(p)) return 0;
    return 1;
}

}  // namespace

int check_MAC_data(TradeState& t, std::uint8_t* out, std::size_t cap, int mode) {
    if (!trackLengthDigits(t)) return 0;
    MacInput in(t);
    const bool t3 = hasTrack3(t);
    const int ok = t3 ? build(t, {Piece::NN, Piece::C, Piece::AMT, Piece::T2, Piece::T3, Piece::TERM}, in)
                      : build(t, {Piece::NN, Piece::C, Piece::AMT, Piece::T2, Piece::TERM}, in);
    if (!ok) return 0;
    // A fixed length: zero bytes after shorter data, a longer card number cut.
    return runMac(t, in.data(), t3 ? 80 : 60, out, cap, mode);
}

int check_MAC_data_noCard(TradeState& t, std::uint8_t* out, std::size_t cap, int mode) {
    MacInput in(t);
    if (!build(t, {Piece::NN, Piece::C, Piece::AMT, Piece::K38, Piece::C, Piece::TERM}, in)) return 0;
    return runMac(t, in.data(), in.zeroEndedLength(), out, cap, mode);
}

int check_MAC_data_noCard_changepassworld(TradeState& t, std::uint8_t* out, std::size_t cap, int mode) {
    MacInput in(t);
    if (!build(t, {Piece::NN, Piece::C, Piece::K38, Piece::C, Piece::TERM}, in)) return 0;
    codec::TraceText("MAC_data");
    return runMac(t, in.data(), in.zeroEndedLength(), out, cap, mode);
}

int check_MAC_data_noFLD4(TradeState& t, std::uint8_t* out, std::size_t cap, int mode) {
    if (!trackLengthDigits(t)) return 0;
    MacInput in(t);
    const int ok = hasTrack3(t) ? build(t, {Piece::NN, Piece::C, Piece::T2, Piece::T3, Piece::TERM}, in)
                                : build(t, {Piece::NN, Piece::C, Piece::T2, Piece::TERM}, in);
    if (!ok) return 0;
    codec::TraceText("mac 数据");
    return runMac(t, in.data(), in.zeroEndedLength(), out, cap, mode, true);
}

}  // namespace brisko
