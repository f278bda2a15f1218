// Plain frame 1001 initialisation, identity reports, welcome screen and beep.
#include <cstring>
#include <string>

#include "commands.h"
#include "link_state.h"
#include "link_store.h"
#include "padlink/padlink.h"
#include "padlink/plain_frame.h"
#include "padlink/timing.h"
#include "plain_exchange.h"
#include "reply_parsers.h"

namespace padlink {

namespace {

const std::vector<std::uint8_t>& initRequest() {
    static const std::vector<std::uint8_t> r = buildPlainFrame("1001", ByteView(std::string_view("00300")));
    return r;
}

// 1001 reply code check and length checks shared by both initialisations.
int checkInitReply(const Reply& r) {
    if (r.len < 2 || frameLengthField(r.view()) + 2 > r.len) return -3;
    if (r.len < 6) return -3;
    if (std::memcmp(r.buf.data() + 2, "1002", 4) != 0 && std::memcmp(r.buf.data() + 2, "1304", 4) != 0)
        return -4;
    return 0;
}

void storeIdentity(const InitReply& p) {
    LinkState& s = State();
    s.termNo = s.wideTermNo = p.termNo;
    s.version = s.wideVersion = p.version;
    s.type = s.wideType = p.type;
    s.typeNumber = TypeNumber(p.type);
}

}  // namespace

}  // namespace padlink

using namespace padlink;

extern "C" {

PADLINK_API int sendinitterminal() {
    return guarded(-3, [] {
        LinkState& s = State();
        if (!s.terminal) return -1;
        CSerialPort& port = *s.terminal;
        const auto& req = initRequest();
        if (port.WriteToPort(req.data(), static_cast<int>(req.size())) < 0) return -3;
        SleepMs(300);
        Reply r;
        int got = 0;
        (void)PollUntil(
            5000, 100,
            [&] {
                got = TakeFrame(port, 0, r.buf.data(), static_cast<int>(r.buf.size()));
                return got != 0;
            },
            ArrivalPause(port, FrameKind::Plain));
        r.len = got < 0 ? 0 : got;
        if (const int c = checkInitReply(r)) return c;
        // The received ApFte copy is one of the feature codes: a 1002 reply
        // must not leave the previous terminal's behind for GetTerInf.
        s.hdFte.fill(0);
        s.biFte.fill(0);
        s.apFte.fill(0);
        s.apFteCopy.fill(0);
        s.apFteCopyLen = 0;
        InitReply p;
        if (!ParseInitReply(r.view(), p)) return -3;
        if (!p.is1304 && p.status != "00") return -5;
        storeIdentity(p);
        if (p.is1304) {
            std::memcpy(s.hdFte.data(), p.hdFte.data(), s.hdFte.size());
            std::memcpy(s.biFte.data(), p.biFte.data(), s.biFte.size());
            std::memcpy(s.apFte.data(), p.apFte.data(), s.apFte.size());
            s.apFteCopy = p.apFteCopy;
            s.apFteCopyLen = p.apFteCopyLen;
            s.equName.fill(0);
            std::memcpy(s.equName.data(), p.equName.data(), std::min(p.equName.size(), s.equName.size() - 1));
            WriteLinkParam("TMS_EquName", s.equName.data());
        }
        return 1;
    });
}

PADLINK_API int tellixInit(int flag, int com) {
    return guarded(0, [=] {
        if (flag != 0) return 0;
        LinkState& s = State();
        if (!s.terminal) s.terminal = std::make_unique<CSerialPort>();
        CSerialPort& port = *s.terminal;
        if (!port.InitPort(nullptr, com, 115200, 'N', 8, 1, 0x0001, 512) || !port.StartMonitoring()) return 0;
        const auto& req = initRequest();
        if (port.WriteToPort(req.data(), static_cast<int>(req.size())) < 0) return -3;
        SleepMs(300);
        Reply r;
        int got = 0;
        (void)PollUntil(
            5000, 300,
            [&] {
                got = port.GetFrame(r.buf.data(), static_cast<int>(r.buf.size()));
                return got != 0;
            },
            ArrivalPause(port, FrameKind::Plain));
        r.len = got < 0 ? 0 : got;
        if (const int c = checkInitReply(r)) return c;
        InitReply p;
        if (!ParseInitReply(r.view(), p) || !p.is1304) return 0;
        s.apFteCopy = p.apFteCopy;
        s.apFteCopyLen = p.apFteCopyLen;
        if (p.apFteCopyLen >= 2 && (p.apFteCopy[1] & 0x01)) {
            s.offlineCapable = 1;
            return 1;
        }
        return 0;
    });
}

PADLINK_API int GetTerInf(TermIdentity* out) {
    return guarded(-1, [=] {
        if (!out) return -2;
        LinkState& s = State();
        if (!s.terminal) {
            out->status = -1;
            return -1;
        }
        out->status = 1;
        std::memset(out->termNo, 0, sizeof out->termNo);
        std::memset(out->type, 0, sizeof out->type);
        std::memset(out->version, 0, sizeof out->version);
        std::memcpy(out->type, s.wideType.data(), std::min<std::size_t>(4, s.wideType.size()));
        std::memcpy(out->termNo, s.wideTermNo.data(), std::min<std::size_t>(8, s.wideTermNo.size()));
        std::memcpy(out->version, s.wideVersion.data(), std::min<std::size_t>(4, s.wideVersion.size()));
        std::memset(out->apFte, 0, sizeof out->apFte);
        std::memcpy(out->apFte, s.apFteCopy.data(),
                    std::min<std::size_t>(32, static_cast<std::size_t>(s.apFteCopyLen)));
        out->offlineCapable = s.offlineCapable;
        return 1;
    });
}

PADLINK_API int GetTerInf_Ex(TermIdentityEx* out) {
    return guarded(-1, [=] {
        if (!out) return -2;
        LinkState& s = State();
        if (!s.terminal) {
            out->status = -1;
            return -1;
        }
        out->status = 1;
        if (s.type.size() >= 16) return -2;
        if (s.termNo.size() >= 16) return -3;
        if (s.version.size() >= 16) return -4;
        std::memset(out->terminalNo, 0, sizeof out->terminalNo);
        std::memset(out->terminalType, 0, sizeof out->terminalType);
        std::memset(out->softwareVersion, 0, sizeof out->softwareVersion);
        std::memcpy(out->terminalType, s.type.data(), std::min<std::size_t>(4, s.type.size()));
        std::memcpy(out->terminalNo, s.termNo.data(), std::min<std::size_t>(8, s.termNo.size()));
        std::memcpy(out->softwareVersion, s.version.data(), std::min<std::size_t>(4, s.version.size()));
        std::memcpy(out->HdFte, s.hdFte.data(), 32);
        std::memcpy(out->BiFte, s.biFte.data(), 32);
        std::memcpy(out->ApFte, s.apFte.data(), 32);
        std::memcpy(out->EquName, s.equName.data(), 64);
        std::memcpy(out->Sequence, s.sequence.data(), 128);
        out->keyIndex = s.keyIndex;
        out->offlineCapable = s.offlineCapable;
        return 1;
    });
}

PADLINK_API int sendtowellcome() {
    return guarded(-1, [] {
        auto& t = State().terminal;
        if (!t) return -1;
        const auto f = buildPlainFrame("1018", {});
        (void)t->WriteToPort(f.data(), static_cast<int>(f.size()));
        SleepMs(300);
        return 1;
    });
}

PADLINK_API int sendbeep(int value) {
    return guarded(-1, [=] {
        auto& t = State().terminal;
        if (!t) return -1;
        const std::uint8_t b = static_cast<std::uint8_t>(value & 0xFF);
        const auto f = buildPlainFrame("1017", {&b, 1});
        (void)t->WriteToPort(f.data(), static_cast<int>(f.size()));
        SleepMs(300);
        return 1;
    });
}

}  // extern "C"
