#include "termfleet/terminal_link.h"

#include <cstdlib>
#include <cstring>

namespace termfleet {

namespace {

// "2001" "TMSUNDATE" behind its 16-bit little-endian length.
const std::uint8_t kProbe[] = {0x0D, 0x00, '2', '0', '0', '1', 'T', 'M', 'S', 'U', 'N', 'D', 'A', 'T', 'E'};
const std::uint8_t kEndMarker[] = {kStx, 0xAB, 0xCD};
const std::uint8_t kEndAnswer[] = {kStx, 0xCD, 0xEF};

int portNumber(const std::string& text) {
    if (text.empty() || text.size() > 2) return 0;
    for (char c : text)
        if (c < '0' || c > '9') return 0;
    const int n = std::atoi(text.c_str());
    return n >= 1 && n <= kLastComPort ? n : 0;
}

}  // namespace

TerminalLink::TerminalLink(TmsStore& store, Show show) : store_(store), show_(std::move(show)) {}

TerminalLink::~TerminalLink() { CloseRelayPort(); }

int TerminalLink::ProbeTerminalPort(int port) {
    CSerialPort probe(port, kProbeBaud);
    if (probe.OpenComm() != 1) return -1;
    if (probe.WriteComm(kProbe, sizeof kProbe) != static_cast<int>(sizeof kProbe)) return -1;
    char reply[257] = {};
    const int n = probe.ReadComm(2, 256, reply);
    probe.CloseComm();
    if (n < 8) return -1;
    const auto* r = reinterpret_cast<const std::uint8_t*>(reply);
    const int own = r[0] | (r[1] << 8);
    if (n != own + 2) return -1;
    if (std::memcmp(reply + 2, "2002", 4) != 0 || std::memcmp(reply + 6, "00", 2) != 0) return -1;
    return 0;
}

int TerminalLink::SearchTerminalPort(int* port) {
    if (!port) return -1;
    if (show_) show_("检查机具中,请稍后...");
    std::string stored;
    if (store_.LoadTmsParam(stored, "LastActiviteCom", 16) == 0) {
        const int n = portNumber(stored);
        if (n > 0 && ProbeTerminalPort(n) == 0) {
            *port = n;
            return 0;
        }
    }
    for (int n = 1; n <= kLastComPort; ++n) {
        if (ProbeTerminalPort(n) != 0) continue;
        *port = n;
        store_.SaveLastActiviteCom(std::to_string(n));
        return 0;
    }
    return -1;
}

int TerminalLink::OpenRelayPort(int port) {
    CloseRelayPort();
    auto p = std::make_unique<CSerialPort>(port, kRelayBaud);
    if (p->OpenComm() != 1) return -1;
    relay_ = std::move(p);
    firstUse_ = false;
    if (opened_) opened_();
    return 0;
}

void TerminalLink::CloseRelayPort() {
    if (relay_) relay_->CloseComm();
    relay_.reset();
    firstUse_ = true;  // a later update opens it again
}

bool TerminalLink::readSome(std::uint8_t* out, int count, int& got) {
    char buf[kMaxTerminalRest + 2];
    got = relay_ ? relay_->ReadComm(1, count, buf) : 0;
    if (got > 0) std::memcpy(out, buf, static_cast<std::size_t>(got));
    return got > 0;
}

int TerminalLink::ReceiveTerminalFrame(Bytes& out, int port) {
    out.clear();
    if (firstUse_ && OpenRelayPort(port) != 0) return -1;
    if (!relay_) return -1;
    // Every read that brings no usable header counts, noise included, so a
    // chattering line cannot hold the relay for ever.
    int misses = 0;
    Bytes head;
    for (;;) {
        if (misses >= kMaxEmptyReads) return -1;
        std::uint8_t buf[3];
        int got = 0;
        if (!readSome(buf, static_cast<int>(3 - head.size()), got)) {
            ++misses;
            continue;
        }
        head.insert(head.end(), buf, buf + got);
        // Resynchronise on the next 02.
        std::size_t start = 0;
        while (start < head.size() && head[start] != kStx) ++start;
        if (start > 0) {
            head.erase(head.begin(), head.begin() + static_cast<long>(start));
            ++misses;
        }
        if (head.size() < 3) continue;
        if (std::memcmp(head.data(), kEndMarker, 3) == 0) {
            (void)SendRawToTerminal(kEndAnswer, sizeof kEndAnswer);
            return -2;
        }
        const int len = BcdToLength(&head[1]);
        if (len <= 0) {  // zero or not packed digits: not a header
            head.erase(head.begin());
            ++misses;
            continue;
        }
        if (static_cast<std::size_t>(len) + 2 > kMaxTerminalRest) return -1;
        Bytes frame = head;
        head.clear();
        const std::size_t total = static_cast<std::size_t>(len) + 5;
        int restMisses = 0;
        while (frame.size() < total) {
            std::uint8_t rest[kMaxTerminalRest];
            if (!readSome(rest, static_cast<int>(total - frame.size()), got)) {
                if (++restMisses >= kMaxEmptyReads) return -1;
                continue;
            }
            frame.insert(frame.end(), rest, rest + got);
        }
        const auto data = UnwrapTerminalFrame(frame);
        if (!data) {
            // Never forwarded: the server would act on damaged data.
            store_.LogText("机具数据校验错误,已丢弃", "错误");
            ++misses;
            continue;
        }
        out.reserve(data->size() + 2);
        out.push_back(static_cast<std::uint8_t>(data->size() >> 8));
        out.push_back(static_cast<std::uint8_t>(data->size() & 0xFF));
        out.insert(out.end(), data->begin(), data->end());
        return 0;
    }
}

int TerminalLink::SendServerDataToTerminal(const std::uint8_t* data, int length) {
    if (!relay_ || !data || length < 2) return -2;
    const auto frame = WrapTerminalFrame(data + 2, static_cast<std::size_t>(length - 2));
    if (!frame) return -2;
    return SendRawToTerminal(frame->data(), static_cast<int>(frame->size()));
}

int TerminalLink::SendRawToTerminal(const void* data, int length) {
    if (!relay_ || !data || length <= 0) return -2;
    return relay_->WriteComm(data, length) > 0 ? 0 : -2;
}

}  // namespace termfleet
