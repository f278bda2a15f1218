// A key's values file as anyone who can write the registry folder leaves it:
// reading it never fails the process, and a write of one value leaves every
// other value readable as it was.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "platform/registry.h"

namespace reg = platform::reg;

namespace {

struct Seen {
    long rc;
    reg::ValueType type;
    std::string bytes;
    bool operator==(const Seen& o) const {
        return rc == o.rc && (rc != reg::kSuccess || (type == o.type && bytes == o.bytes));
    }
};

constexpr const char* kNames[] = {"a", "A", "Name", "dw", "bin", "multi", "", "%41", "n 1"};

Seen Look(const reg::Key& key, const char* name) {
    Seen s{0, reg::ValueType::None, {}};
    s.rc = key.Query(name, s.type, s.bytes);
    return s;
}

const std::string& Root() {
    static const std::string& root = *new std::string([] {  // still there for the exit hook
        // In memory where there is a place for it: every write is a rename and a sync.
        std::string folder = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
        folder += "/registry-fuzz-XXXXXX";
        if (!mkdtemp(folder.data())) std::abort();
        setenv("SUITE_REGISTRY_ROOT", folder.c_str(), 1);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(Root(), ec);
        });
        return folder;
    }());
    return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)Root();
    static unsigned run = 0;
    const std::string sub = "Fuzz\\k" + std::to_string(run++);
    reg::Key key;
    if (key.Create(reg::Root::CurrentUser, sub) != reg::kSuccess) std::abort();
    {
        std::ofstream out(key.folder() / ".values", std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    Seen before[sizeof kNames / sizeof kNames[0]];
    for (std::size_t i = 0; i < sizeof kNames / sizeof kNames[0]; ++i) before[i] = Look(key, kNames[i]);
    std::string text;
    std::uint32_t dword = 0;
    std::vector<std::uint8_t> binary;
    (void)key.QueryString("a", text);
    (void)key.QueryDword("dw", dword);
    (void)key.QueryBinary("bin", binary);
    if (key.SetString("written", "x") != reg::kSuccess) std::abort();
    for (std::size_t i = 0; i < sizeof kNames / sizeof kNames[0]; ++i) {
        if (!(Look(key, kNames[i]) == before[i])) {
            std::fprintf(stderr, "value \"%s\" changed by a write of another\n", kNames[i]);
            std::abort();
        }
    }
    if (reg::DeleteKey(reg::Root::CurrentUser, sub) != reg::kSuccess) std::abort();
    return 0;
}
