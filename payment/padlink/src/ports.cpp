// Finding, opening and closing the ports; keep-alive answer; customer display.
#include <cstring>
#include <string>

#include "commands.h"
#include "link_state.h"
#include "link_store.h"
#include "padlink/padlink.h"
#include "padlink/plain_frame.h"
#include "padlink/register_key.h"
#include "padlink/timing.h"
#include "plain_exchange.h"

namespace padlink {

LinkState& State() {
    static LinkState s;
    return s;
}

namespace {

constexpr const char* kKeyPath = "SOFTWARE\\TELLIX";
constexpr unsigned kEvRxChar = 0x0001;
constexpr int kLastCom = 99;

enum class Kind { Plain, Landi, Dpos };

int openFor(Kind kind, int com) {
    LinkState& s = State();
    auto& slot = kind == Kind::Dpos ? s.dpos : s.terminal;
    if (!slot) slot = std::make_unique<CSerialPort>();
    if (!slot->InitPort(nullptr, com, 9600, 'N', 8, 1, kEvRxChar, 512)) {
        slot.reset();
        return 0;
    }
    if (!slot->StartMonitoring()) return 0;
    const int r = kind == Kind::Plain   ? sendinitterminal()
                  : kind == Kind::Landi ? sendinitterminal_Landi()
                                        : sendinitterminal_dpos();
    if (r == 1) return 1;
    slot->ClosePort();
    slot.reset();
    return 0;
}

bool readValue(CRegisterKey& key, bool open, const char* name, std::uint32_t& v) {
    return open && key.QueryValue(name, &v) == 0;
}

// findcomport and findcomport_posp share this road.
int findTerminal(Kind kind, int success) {
    CRegisterKey key;
    const bool open = key.Open(RegRoot::LocalMachine, kKeyPath, kKeyAllAccess) == 0;
    std::uint32_t stored = 0;
    if (readValue(key, open, "ComPort", stored)) {
        State().rememberedPort = static_cast<int>(stored);
        if (openFor(kind, static_cast<int>(stored))) {
            if (kind == Kind::Plain || kind == Kind::Landi) RememberActivePort(static_cast<int>(stored));
            return success;
        }
    }
    for (int com = 1; com <= kLastCom; ++com) {
        if (!openFor(kind, com)) continue;
        if (open) {
            (void)key.SetValue("ComPort", static_cast<std::uint32_t>(com));
            (void)key.SetValue("InstType", kind == Kind::Plain ? 1u : 0u);
        }
        State().rememberedPort = com;
        RememberActivePort(com);
        return success;
    }
    return 0;
}

int findDpos(int* found, bool asPort) {
    CRegisterKey key;
    const bool open = key.Open(RegRoot::LocalMachine, kKeyPath, kKeyAllAccess) == 0;
    std::uint32_t stored = 0;
    if (!readValue(key, open, "DComPort", stored)) {
        if (open) (void)key.SetValue("DComPort", 0);
        stored = 0;
    } else {
        State().rememberedPort = static_cast<int>(stored);
        if (stored > 0 && openFor(Kind::Dpos, static_cast<int>(stored))) {
            if (found) *found = 1;
            return asPort ? static_cast<int>(stored) : 1;
        }
    }
    for (int com = 1; com <= kLastCom; ++com) {
        if (!openFor(Kind::Dpos, com)) continue;
        State().dposPort = com;
        if (open) (void)key.SetValue("DComPort", static_cast<std::uint32_t>(com));
        if (found) *found = 1;
        return asPort ? com : 1;
    }
    return 0;
}

int findEither(int* found) {
    CRegisterKey key;
    const bool open = key.Open(RegRoot::LocalMachine, kKeyPath, kKeyAllAccess) == 0;
    std::uint32_t stored = 0, inst = 0;
    if (readValue(key, open, "ComPort", stored)) {
        const int com = static_cast<int>(stored);
        State().rememberedPort = com;
        const bool hasInst = key.QueryValue("InstType", &inst) == 0;
        if (hasInst) {
            if (openFor(Kind::Plain, com) || openFor(Kind::Landi, com)) {
                *found = 1;
                return com;
            }
        } else if (openFor(Kind::Landi, com)) {
            *found = 1;
            return com;
        }
        *found = 0;
    }
    for (int com = 1; com <= kLastCom; ++com) {
        std::uint32_t type;
        if (openFor(Kind::Plain, com)) {
            type = 1;
        } else if (openFor(Kind::Landi, com)) {
            type = 0;
        } else {
            continue;
        }
        if (open) {
            (void)key.SetValue("ComPort", static_cast<std::uint32_t>(com));
            (void)key.SetValue("InstType", type);
        }
        State().rememberedPort = com;
        *found = 1;
        return com;
    }
    return 0;
}

int closeAndRelease(std::unique_ptr<CSerialPort>& port) {
    if (port) {
        port->ClosePort();
        port.reset();
    }
    return 1;
}

}  // namespace

// Receive step shared by the keep-alive answer and the 1001 exchange: every
// frame taken is filed in its slot, whoever took it.
int TakeFrame(CSerialPort& port, int slot, std::uint8_t* dest, int capacity) {
    LinkState& s = State();
    std::lock_guard<std::mutex> g(s.slotLock);
    std::array<std::uint8_t, 1024> buf{};
    const int got = port.GetFrame(buf.data(), static_cast<int>(buf.size()));
    if (got < 2 || frameLengthField({buf.data(), static_cast<std::size_t>(got)}) + 2 != got)
        return got < 0 ? -1 : 0;
    const bool alive = got >= 6 && std::memcmp(buf.data() + 2, "1298", 4) == 0;
    if (alive) {
        if (got > static_cast<int>(s.aliveSlot.size())) return 0;  // cannot be a keep-alive frame
        std::memcpy(s.aliveSlot.data(), buf.data(), static_cast<std::size_t>(got));
        s.aliveLen = got;
    } else {
        std::memcpy(s.replySlot.data(), buf.data(), static_cast<std::size_t>(got));
        s.replyLen = got;
    }
    std::uint8_t* from;
    int* len;
    if (slot == 0) {
        from = s.replySlot.data();
        len = &s.replyLen;
    } else if (slot == 1) {
        from = s.aliveSlot.data();
        len = &s.aliveLen;
    } else {
        return 0;
    }
    const int n = *len;
    if (n > capacity) return 0;  // the caller's buffer cannot hold it: keep it filed
    if (n > 0) std::memcpy(dest, from, static_cast<std::size_t>(n));
    *len = 0;
    return n;
}

}  // namespace padlink

using namespace padlink;

extern "C" {

PADLINK_API int findcomport() {
    return guarded(0, [] { return findTerminal(Kind::Plain, 1); });
}

PADLINK_API int findcomport_posp(int keyIndex) {
    return guarded(0, [=] {
        State().keyIndex = static_cast<std::uint8_t>(keyIndex & 0xFF);
        return findTerminal(Kind::Landi, 2);
    });
}

PADLINK_API int findport(int mode, int* found) {
    return guarded(0, [=] {
        int dummy = 0;
        int* f = found ? found : &dummy;
        if (mode != 0 && mode != 1) return 0;  // the flag stays as it was
        *f = 0;
        return mode == 0 ? findEither(f) : findDpos(f, true);
    });
}

PADLINK_API int findcomport_dpos() {
    return guarded(0, [] { return findDpos(nullptr, false); });
}

PADLINK_API int initcomport(int com) {
    return guarded(0, [=] { return openFor(Kind::Plain, com); });
}

PADLINK_API int initcomport_Landi(int com) {
    return guarded(0, [=] { return openFor(Kind::Landi, com); });
}

PADLINK_API int initcomport_dpos(int com) {
    return guarded(0, [=] { return openFor(Kind::Dpos, com); });
}

PADLINK_API int exitcomport() {
    return guarded(1, [] { return closeAndRelease(State().terminal); });
}

PADLINK_API int exitcomport_dpos() {
    return guarded(1, [] { return closeAndRelease(State().dpos); });
}

PADLINK_API int exitcomport_CD() {
    return guarded(1, [] { return closeAndRelease(State().display); });
}

PADLINK_API int endcomport() {
    return guarded(1, [] {
        if (State().terminal) State().terminal->ClosePort();
        return 1;
    });
}

PADLINK_API int init_CustDisPlay() {
    return guarded(-1, [] {
        CRegisterKey key;
        if (key.Open(RegRoot::LocalMachine, kKeyPath, kKeyAllAccess) != 0) return -1;
        std::uint32_t com = 0;
        if (key.QueryValue("CDComPort", &com) != 0) return -1;
        auto& d = State().display;
        if (d) {
            d->ClosePort();
            d.reset();
        }
        d = std::make_unique<CSerialPort>();
        if (!d->InitPort(nullptr, static_cast<int>(com), 2400, 'N', 8, 1, kEvRxChar, 512)) {
            d.reset();
            return -1;
        }
        (void)d->StartMonitoring();
        return 0;
    });
}

PADLINK_API void send_CDSetMoney(int lamp, const char* amount) {
    (void)guarded(0, [=] {
        auto& d = State().display;
        if (!d) return 0;
        const std::uint8_t lampCmd[3] = {0x1B, 's', static_cast<std::uint8_t>('0' + lamp)};
        (void)d->WriteToPort(lampCmd, 3);
        SleepMs(250);
        std::vector<std::uint8_t> money{0x1B, 'Q', 'A'};
        if (amount) appendText(money, amount);
        money.push_back(0x0D);
        (void)d->WriteToPort(money.data(), static_cast<int>(money.size()));
        SleepMs(250);
        return 0;
    });
}

PADLINK_API int listenComAlive(int flag) {
    return guarded(-1, [=] {
        auto& t = State().terminal;
        if (!t) return -1;
        if ((flag & 0xFF) != 0) return -10;
        std::uint8_t frame[128] = {};
        const int got = TakeFrame(*t, 1, frame, static_cast<int>(sizeof frame));
        if (got < 2 || got != frameLengthField({frame, static_cast<std::size_t>(got)}) + 2) return -2;
        if (got < 6 || std::memcmp(frame + 2, "1298", 4) != 0) return -3;
        const std::uint8_t answer[8] = {0x06, 0x00, '1', '2', '9', '9', '0', '0'};
        (void)t->WriteToPort(answer, 8);
        SleepMs(3000);
        return 1;
    });
}

}  // extern "C"
