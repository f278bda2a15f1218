/*
 * Reads facts about the running Linux system from os-release files, uname, sysconf, /proc and
 * statvfs. The functions share no state and read their source anew on each call. Memory, CPU and
 * volume queries return nullopt when the data is missing or incomplete, while the others fall back
 * to a default.
 */
#include "platform/system_info.h"

#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace platform {
namespace {

// A value of an os-release line, without its quotes.
std::string Unquote(std::string v) {
    // Quotes go only as a matching pair; then a backslash yields the character after it, so "a\"b"
    // in quotes becomes a"b.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
    std::string out;
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (v[i] == '\\' && i + 1 < v.size()) ++i;
        out += v[i];
    }
    return out;
}

}  // namespace

OsInfo GetOsInfoFrom(const std::filesystem::path& osRelease) {
    OsInfo info;
    std::ifstream in(osRelease);
    std::string line;
    // A file that cannot be opened ends the loop at once, leaving the fallback name below. If a
    // key is repeated, the last one wins.
    while (std::getline(in, line)) {
        auto eq = line.find('=');
        if (eq == std::string::npos || line[0] == '#') continue;
        const std::string key = line.substr(0, eq);
        const std::string value = Unquote(line.substr(eq + 1));
        if (key == "PRETTY_NAME") info.name = value;
        else if (key == "ID") info.id = value;
        else if (key == "VERSION_ID") info.versionId = value;
    }
    if (info.name.empty()) info.name = "Linux";
    utsname u{};
    if (uname(&u) == 0) {
        info.kernel = u.release;
        info.machine = u.machine;
        // A release such as 6.1.0-13-amd64 gives 6, 1 and 0; sscanf stops at the first mismatch
        // and leaves later fields as they were.
        std::sscanf(u.release, "%d.%d.%d", &info.kernelMajor, &info.kernelMinor, &info.kernelPatch);
    }
    const std::string& m = info.machine;
    const bool wide = m == "x86_64" || m == "aarch64" || m == "ppc64le" || m == "ppc64" || m == "s390x" ||
                      m == "riscv64" || m == "mips64" || m == "loongarch64" || m == "sparc64";
    // This follows the kernel's machine name, so a 32-bit program on x86_64 gets 64. The program's
    // own pointer size counts only if uname failed.
    info.wordSize = m.empty() ? int(sizeof(void*) * 8) : wide ? 64 : 32;
    return info;
}

OsInfo GetOsInfo() {
    std::error_code ec;
    if (std::filesystem::exists("/etc/os-release", ec)) return GetOsInfoFrom("/etc/os-release");
    return GetOsInfoFrom("/usr/lib/os-release");
}

int ProcessorCount() {
    long n = sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? static_cast<int>(n) : 1;
}

std::optional<MemoryStatus> GetMemoryStatus() {
    std::ifstream in("/proc/meminfo");
    std::string key;
    std::uint64_t kb = 0;
    std::string unit;
    MemoryStatus m;
    bool total = false, avail = false;
    while (in >> key >> kb) {
        // Drops the rest of the line, usually " kB", so that the next read starts at a key.
        std::getline(in, unit);
        if (key == "MemTotal:") m.totalBytes = kb * 1024, total = true;
        else if (key == "MemAvailable:") m.availableBytes = kb * 1024, avail = true;
    }
    if (!total || !avail || m.totalBytes == 0) return std::nullopt;
    return m;
}

std::optional<CpuTimes> GetCpuTimes() {
    std::ifstream in("/proc/stat");
    std::string first;
    // The space matters: it picks the sum over all processors, not a line such as "cpu0".
    if (!std::getline(in, first) || first.rfind("cpu ", 0) != 0) return std::nullopt;
    std::istringstream fields(first.substr(4));
    CpuTimes t;
    std::uint64_t v = 0;
    int i = 0;
    while (fields >> v) {
        // user nice system idle iowait irq softirq steal; guest times are in user.
        if (i < 8) t.total += v;
        // Idle includes iowait. For "cpu 10 0 5 80 5 0 0 0 3 0", total is 100 and idle 85; the
        // guest time of 3 is already within user.
        if (i == 3 || i == 4) t.idle += v;
        ++i;
    }
    if (i < 4) return std::nullopt;
    return t;
}

std::optional<std::uint32_t> VolumeSerial(const std::filesystem::path& path) {
    struct statvfs st {};
    if (statvfs(path.c_str(), &st) != 0) return std::nullopt;
    const std::uint64_t id = st.f_fsid;
    if (id == 0) return std::nullopt;
    // Folds both halves into 32 bits: 0x0000000100000002 gives 3. Different ids can share a
    // result.
    return static_cast<std::uint32_t>(id ^ (id >> 32));
}

}  // namespace platform
