#include "plain_exchange.h"

#include <cstring>

#include "padlink/plain_frame.h"
#include "padlink/timing.h"

namespace padlink {

void Wipe(void* p, std::size_t n) {
    volatile std::uint8_t* b = static_cast<volatile std::uint8_t*>(p);
    while (n--) *b++ = 0;
}

Reply::~Reply() {
    Wipe(buf.data(), buf.size());
}

Exchange PlainExchange(CSerialPort& port, const std::vector<std::uint8_t>& request, std::uint32_t waitMs,
                       std::uint32_t pollMs, std::string_view code, Reply& reply, bool checkByte) {
    reply.len = 0;
    if (port.WriteToPort(request.data(), static_cast<int>(request.size())) < 0) return Exchange::NoReply;
    SleepMs(300);
    int got = 0;
    (void)PollUntil(
        waitMs, pollMs,
        [&] {
            got = port.GetFrame(reply.buf.data(), static_cast<int>(reply.buf.size()));
            return got != 0;
        },
        ArrivalPause(port, FrameKind::Plain));
    if (got < 0) return Exchange::NoReply;
    if (got < 2) return Exchange::NoReply;
    reply.len = got;
    if (frameLengthField(reply.view()) + 2 > got) return Exchange::Short;
    if (got < 6) return Exchange::Short;
    if (checkByte &&
        XorCheckByte({reply.buf.data(), static_cast<std::size_t>(got - 1)}) != reply.buf[got - 1])
        return Exchange::BadCheck;
    if (std::memcmp(reply.buf.data() + 2, code.data(), 4) != 0) return Exchange::WrongCode;
    return Exchange::Ok;
}

void appendText(std::vector<std::uint8_t>& v, std::string_view s) {
    v.insert(v.end(), s.begin(), s.end());
}

void appendBytes(std::vector<std::uint8_t>& v, const void* p, std::size_t n) {
    const auto* b = static_cast<const std::uint8_t*>(p);
    if (n) v.insert(v.end(), b, b + n);
}

void appendLe16(std::vector<std::uint8_t>& v, std::size_t n) {
    v.push_back(static_cast<std::uint8_t>(n & 0xFF));
    v.push_back(static_cast<std::uint8_t>((n >> 8) & 0xFF));
}

std::string twoDigits(int v) {
    v %= 100;
    if (v < 0) v = -v;
    return {static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10)};
}

std::string amountDigits(std::int64_t v, int width) {
    std::string d = std::to_string(v < 0 ? 0 : v);
    if (static_cast<int>(d.size()) < width) d.insert(0, static_cast<std::size_t>(width) - d.size(), '0');
    return d;
}

std::int64_t JoinAmount(int lo, int hi) {
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(static_cast<std::uint32_t>(hi)) << 32) |
                                     static_cast<std::uint32_t>(lo));
}

}  // namespace padlink
