/*
 * Keeps a port's owner in one 64-bit word of shared memory, the state in the low half and the
 * process id in the high half. Map has to succeed first; until then word() gives null and the
 * other calls report -1 or false. Each change loads the word, judges it and swaps in a new one,
 * judging again if another process changed it in between. A holder whose process has ended counts
 * as gone, so its claim can be cleared or taken over.
 */
#include "codec/com_port_lock.h"

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/shared_memory.h"

namespace codec {
namespace {

// State 1 with pid 0x1234 gives 0x0000123400000001.
constexpr std::uint64_t makeWord(std::uint32_t state, std::uint32_t pid) {
    return static_cast<std::uint64_t>(pid) << 32 | state;
}
constexpr std::uint32_t stateOf(std::uint64_t w) {
    return static_cast<std::uint32_t>(w);
}
constexpr std::uint32_t pidOf(std::uint64_t w) {
    return static_cast<std::uint32_t>(w >> 32);
}

// The link's target is named after the reading process's id; 0 stands for an id that could not be
// read.
std::uint32_t ownPid() {
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self", ec);
    if (ec) return 0;
    try {
        return static_cast<std::uint32_t>(std::stoul(self.filename().string()));
    } catch (...) {
        return 0;
    }
}

// A process that has ended (or is a zombie waiting to be reaped) holds nothing.
bool processAlive(std::uint32_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    if (!stat) return false;
    std::string line;
    std::getline(stat, line);
    // The process name stands in parentheses and may itself hold spaces or ')', so the last ')' is
    // the one that ends it; the state letter follows one space later.
    const auto close = line.rfind(')');
    // A line that cannot be parsed counts as alive, so a doubtful holder keeps its port.
    if (close == std::string::npos || close + 2 >= line.size()) return true;
    const char state = line[close + 2];
    return state != 'Z' && state != 'X';
}

}  // namespace

CComPortLock::CComPortLock(PortLockForm form) : form_(form), self_(ownPid()) {}

// Defined here, where SharedMemory is a complete type, because unique_ptr needs that to delete it.
CComPortLock::~CComPortLock() = default;

int CComPortLock::Map(std::string_view name) {
    Trace("Map");
    auto block = std::make_unique<platform::SharedMemory>();
    if (block->Open(name, kPortLockSize) != platform::SharedMemoryError::Ok) {
        Trace("Map failed");
        return -1;
    }
    // The state word is read and changed as one 8-byte unit.
    if (reinterpret_cast<std::uintptr_t>(block->data()) % alignof(std::uint64_t) != 0) return -1;
    // Replaced only after both checks, so a failed Map leaves an earlier mapping in use.
    block_ = std::move(block);
    return 0;
}

std::uint64_t* CComPortLock::word() const {
    return block_ ? static_cast<std::uint64_t*>(block_->data()) : nullptr;
}

bool CComPortLock::holderGone(std::uint32_t pid) const {
    return pid != 0 && pid != self_ && !processAlive(pid);
}

int CComPortLock::GetState() {
    std::uint64_t* w = word();
    if (!w) return -1;
    std::uint64_t cur = __atomic_load_n(w, __ATOMIC_SEQ_CST);
    while (stateOf(cur) != kPortFree && holderGone(pidOf(cur))) {
        // A failed swap reloads cur, so the loop tests the newer holder instead of wiping its
        // claim.
        if (__atomic_compare_exchange_n(w, &cur, makeWord(kPortFree, 0), false, __ATOMIC_SEQ_CST,
                                        __ATOMIC_SEQ_CST))
            return kPortFree;
    }
    return static_cast<std::int32_t>(stateOf(cur));
}

bool CComPortLock::SetTaken() {
    std::uint64_t* w = word();
    if (!w) return false;
    std::uint64_t cur = __atomic_load_n(w, __ATOMIC_SEQ_CST);
    for (;;) {
        const bool mine = stateOf(cur) == kPortFree || pidOf(cur) == self_ || holderGone(pidOf(cur));
        if (!mine) return false;
        if (__atomic_compare_exchange_n(w, &cur, makeWord(kPortTaken, self_), false, __ATOMIC_SEQ_CST,
                                        __ATOMIC_SEQ_CST))
            return true;
    }
}

bool CComPortLock::SetRequested() {
    std::uint64_t* w = word();
    if (!w) return false;
    std::uint64_t cur = __atomic_load_n(w, __ATOMIC_SEQ_CST);
    for (;;) {
        if (stateOf(cur) == kPortRequested && !holderGone(pidOf(cur))) return true;
        if (stateOf(cur) != kPortTaken) return false;
        if (holderGone(pidOf(cur))) {
            (void)GetState();  // frees it: the asker may simply take the port
            return false;
        }
        // The holder's pid stays in the word: state 1 of pid 500 becomes state 3 of pid 500, so
        // the holder can still release it and its death is still noticed.
        if (__atomic_compare_exchange_n(w, &cur, makeWord(kPortRequested, pidOf(cur)), false,
                                        __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST))
            return true;
    }
}

bool CComPortLock::Release() {
    std::uint64_t* w = word();
    if (!w) return false;
    std::uint64_t cur = __atomic_load_n(w, __ATOMIC_SEQ_CST);
    for (;;) {
        const std::uint32_t pid = pidOf(cur);
        if (stateOf(cur) != kPortFree && pid != 0 && pid != self_ && !holderGone(pid)) return false;
        if (__atomic_compare_exchange_n(w, &cur, makeWord(kPortFree, 0), false, __ATOMIC_SEQ_CST,
                                        __ATOMIC_SEQ_CST))
            break;
    }
    if (form_ == PortLockForm::CashierControl) held = false;
    return true;
}

}  // namespace codec
