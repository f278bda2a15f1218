#include "platform/text.h"

#include <iconv.h>
#include <pthread.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>
#include <utility>

namespace platform {
namespace {

// Windows code page 936 maps 0x80 to the euro sign; glibc's CP936 does too.
constexpr const char* kGbk = "CP936";
constexpr const char* kPivot = "UTF-32LE";

class Iconv {
public:
    Iconv(const std::string& to, const std::string& from) : cd_(iconv_open(to.c_str(), from.c_str())) {}
    ~Iconv() {
        if (valid()) iconv_close(cd_);
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return cd_; }

private:
    iconv_t cd_;
};

// iconv descriptors keep shift state and are not thread-safe: one set per
// thread, found by name without building strings (a thread uses only a few).
struct CacheEntry {
    std::string to, from;
    std::unique_ptr<Iconv> cd;
};

// Under a thread key rather than a thread_local with a destructor, whose first
// use takes the loader's lock (a thread joined during a module's unload).
std::vector<CacheEntry>& ThreadCache() {
    static pthread_key_t key;
    static pthread_once_t once = PTHREAD_ONCE_INIT;
    pthread_once(&once, [] {
        pthread_key_create(&key, [](void* cache) { delete static_cast<std::vector<CacheEntry>*>(cache); });
    });
    auto* cache = static_cast<std::vector<CacheEntry>*>(pthread_getspecific(key));
    if (!cache) {
        cache = new std::vector<CacheEntry>;
        pthread_setspecific(key, cache);
    }
    return *cache;
}

Iconv* Descriptor(std::string_view to, std::string_view from) {
    std::vector<CacheEntry>& cache = ThreadCache();
    for (auto& e : cache) {
        if (e.to == to && e.from == from) {
            if (!e.cd->valid()) return nullptr;
            iconv(e.cd->get(), nullptr, nullptr, nullptr, nullptr);
            return e.cd.get();
        }
    }
    cache.push_back({std::string(to), std::string(from), nullptr});
    cache.back().cd = std::make_unique<Iconv>(cache.back().to, cache.back().from);
    return cache.back().cd->valid() ? cache.back().cd.get() : nullptr;
}

bool IsUnicode(std::string_view name) {
    return name.size() >= 3 && (name.substr(0, 3) == "UTF" || name.substr(0, 3) == "utf" || name.substr(0, 3) == "UCS" ||
                                name.substr(0, 3) == "ucs");
}

// Size of one input unit to skip over when the input is malformed.
std::size_t UnitSize(std::string_view name) {
    std::string upper(name);
    for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper.rfind("UTF-16", 0) == 0 || upper.rfind("UTF16", 0) == 0 || upper.rfind("UCS-2", 0) == 0) return 2;
    if (upper.rfind("UTF-32", 0) == 0 || upper.rfind("UTF32", 0) == 0 || upper.rfind("UCS-4", 0) == 0) return 4;
    return 1;
}

// Runs iconv over the whole input. On a unit it cannot take it skips `skip`
// bytes, appends `fallback` and counts it.
std::string Run(iconv_t cd, std::string_view in, std::size_t skip, std::string_view fallback, std::size_t& lost) {
    std::string out;
    out.resize(in.size() * 2 + 16);
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    std::size_t used = 0;
    for (;;) {
        char* dst = out.data() + used;
        std::size_t dstLeft = out.size() - used;
        std::size_t r = iconv(cd, srcLeft ? &src : nullptr, srcLeft ? &srcLeft : nullptr, &dst, &dstLeft);
        used = out.size() - dstLeft;
        if (r != static_cast<std::size_t>(-1)) {
            if (srcLeft == 0) break;
            continue;
        }
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
            continue;
        }
        // EILSEQ (malformed or unmappable) or EINVAL (cut short at the end).
        std::size_t n = errno == EINVAL ? srcLeft : std::min(skip, srcLeft);
        src += n;
        srcLeft -= n;
        ++lost;
        out.resize(std::max(out.size(), used + fallback.size()));
        std::memcpy(out.data() + used, fallback.data(), fallback.size());
        used += fallback.size();
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (srcLeft == 0) break;
    }
    out.resize(used);
    return out;
}

// One pass from source to target; false when some unit is malformed or missing
// in the target, which the two-step conversion then sorts out.
bool Direct(std::string_view from, std::string_view to, std::string_view in, std::string& out) {
    Iconv* cd = Descriptor(to, from);
    if (!cd) return false;
    out.resize(in.size() * 2 + 16);
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    std::size_t used = 0;
    for (;;) {
        char* dst = out.data() + used;
        std::size_t dstLeft = out.size() - used;
        std::size_t r = iconv(cd->get(), srcLeft ? &src : nullptr, srcLeft ? &srcLeft : nullptr, &dst, &dstLeft);
        used = out.size() - dstLeft;
        // glibc counts characters it replaced itself in r; treat them as lost too.
        if (r != static_cast<std::size_t>(-1) && r != 0) return false;
        if (r != static_cast<std::size_t>(-1)) {
            if (srcLeft == 0) break;
            continue;
        }
        if (errno != E2BIG) return false;
        out.resize(out.size() * 2);
    }
    out.resize(used);
    return true;
}

NarrowText Convert(std::string_view from, std::string_view to, std::string_view bytes) {
    NarrowText result;
    if (Direct(from, to, bytes, result.text)) return result;
    result.text.clear();
    Iconv* decode = Descriptor(kPivot, from);
    Iconv* encode = Descriptor(to, kPivot);
    if (!decode || !encode) {
        result.error = TextError::Unsupported;
        return result;
    }
    // Two steps through UTF-32 tell a malformed input unit (skip one unit) from a
    // character that the target lacks (skip one code point).
    // A malformed unit becomes the target's default character right away, so
    // that it is not counted a second time by the encoding step.
    static const std::string kReplacement32("\xFD\xFF\x00\x00", 4);
    static const std::string kQuestion32("?\x00\x00\x00", 4);
    std::string pivot =
        Run(decode->get(), bytes, UnitSize(from), IsUnicode(to) ? kReplacement32 : kQuestion32, result.lost);
    std::string fallback = "?";
    if (IsUnicode(to)) {
        Iconv* back = Descriptor(to, kPivot);
        std::size_t unused = 0;
        fallback = Run(back->get(), kReplacement32, 4, "", unused);
    }
    std::string encoded = Run(encode->get(), pivot, 4, fallback, result.lost);
    result.text = std::move(encoded);
    return result;
}

std::string_view Bytes(std::u16string_view wide) {
    return {reinterpret_cast<const char*>(wide.data()), wide.size() * sizeof(char16_t)};
}

WideText ToWide(NarrowText&& n) {
    WideText w;
    w.lost = n.lost;
    w.error = n.error;
    w.text.resize(n.text.size() / sizeof(char16_t));
    std::memcpy(w.text.data(), n.text.data(), w.text.size() * sizeof(char16_t));
    return w;
}

#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr const char* kUtf16 = "UTF-16LE";
#else
constexpr const char* kUtf16 = "UTF-16BE";
#endif

}  // namespace

NarrowText ConvertText(std::string_view from, std::string_view to, std::string_view bytes) {
    return Convert(from, to, bytes);
}

bool EncodingSupported(std::string_view encoding) {
    return Descriptor(kPivot, encoding) && Descriptor(encoding, kPivot);
}

namespace {

// Most fields are plain ASCII, which reads the same in all three forms.
bool IsAscii(std::string_view s) {
    for (unsigned char c : s)
        if (c >= 0x80) return false;
    return true;
}

bool IsAscii(std::u16string_view s) {
    for (char16_t c : s)
        if (c >= 0x80) return false;
    return true;
}

WideText Widen(std::string_view s) {
    WideText w;
    w.text.assign(s.begin(), s.end());
    return w;
}

NarrowText Narrow(std::u16string_view s) {
    NarrowText n;
    n.text.reserve(s.size());
    for (char16_t c : s) n.text += static_cast<char>(c);
    return n;
}

// GBK's two-byte characters, decoded through iconv once per lead byte and
// kept: a window's texts pass here on every change, and one iconv call costs
// more than the text. A pair iconv does not take as one character is 0 and
// leaves the text to the full conversion, which counts what is lost.
class GbkPairs {
public:
    char16_t Unit(unsigned char lead, unsigned char trail) {
        const Row* row = rows_[lead - 0x80].load(std::memory_order_acquire);
        if (!row) row = Build(lead);
        return (*row)[trail];
    }

private:
    using Row = std::array<char16_t, 256>;
    const Row* Build(unsigned char lead) {
        std::lock_guard<std::mutex> hold(building_);
        std::atomic<const Row*>& slot = rows_[lead - 0x80];
        if (const Row* done = slot.load(std::memory_order_acquire)) return done;
        auto* row = new Row{};  // kept for the process: readers hold no lock
        Iconv cd(kUtf16, kGbk);
        for (int trail = 0x40; cd.valid() && trail <= 0xFE; ++trail) {
            if (trail == 0x7F) continue;
            char in[2] = {char(lead), char(trail)};
            char16_t unit[2] = {};
            char* src = in;
            char* dst = reinterpret_cast<char*>(unit);
            std::size_t srcLeft = 2, dstLeft = sizeof unit;
            iconv(cd.get(), nullptr, nullptr, nullptr, nullptr);
            const std::size_t r = iconv(cd.get(), &src, &srcLeft, &dst, &dstLeft);
            if (r == 0 && srcLeft == 0 && dstLeft == sizeof unit - sizeof(char16_t) && unit[0] != 0 &&
                (unit[0] < 0xD800 || unit[0] > 0xDFFF))
                (*row)[trail] = unit[0];
        }
        slot.store(row, std::memory_order_release);
        return row;
    }
    std::array<std::atomic<const Row*>, 128> rows_{};
    std::mutex building_;
};

// Made under pthread_once, which the race checker sees from uninstrumented
// code too; never destroyed: other threads may convert during exit.
GbkPairs* g_gbkPairs = nullptr;
GbkPairs& TheGbkPairs() {
    static pthread_once_t once = PTHREAD_ONCE_INIT;
    pthread_once(&once, [] { g_gbkPairs = new GbkPairs; });
    return *g_gbkPairs;
}

// ASCII and kept pairs only; false sends the text to the full conversion.
bool DecodeGbkQuickly(std::string_view gbk, std::u16string& out) {
    out.resize(gbk.size());
    std::size_t n = 0;
    for (std::size_t i = 0; i < gbk.size();) {
        const auto c = static_cast<unsigned char>(gbk[i]);
        if (c < 0x80) {
            out[n++] = c;
            ++i;
            continue;
        }
        if (c == 0x80 || c == 0xFF || i + 1 == gbk.size()) return false;
        const char16_t unit = TheGbkPairs().Unit(c, static_cast<unsigned char>(gbk[i + 1]));
        if (unit == 0) return false;
        out[n++] = unit;
        i += 2;
    }
    out.resize(n);
    return true;
}

void AppendUtf8(char16_t unit, std::string& out) {  // a unit outside the surrogates
    if (unit < 0x80) {
        out += char(unit);
    } else if (unit < 0x800) {
        out += char(0xC0 | (unit >> 6));
        out += char(0x80 | (unit & 0x3F));
    } else {
        out += char(0xE0 | (unit >> 12));
        out += char(0x80 | ((unit >> 6) & 0x3F));
        out += char(0x80 | (unit & 0x3F));
    }
}

}  // namespace

NarrowText GbkToUtf8(std::string_view gbk) {
    if (IsAscii(gbk)) return NarrowText{std::string(gbk)};
    std::u16string wide;
    if (!DecodeGbkQuickly(gbk, wide)) return Convert(kGbk, "UTF-8", gbk);
    NarrowText n;
    n.text.reserve(wide.size() * 3);
    for (char16_t unit : wide) AppendUtf8(unit, n.text);
    return n;
}
NarrowText Utf8ToGbk(std::string_view utf8) {
    return IsAscii(utf8) ? NarrowText{std::string(utf8)} : Convert("UTF-8", kGbk, utf8);
}
WideText GbkToUtf16(std::string_view gbk) {
    if (IsAscii(gbk)) return Widen(gbk);
    WideText w;
    if (DecodeGbkQuickly(gbk, w.text)) return w;
    return ToWide(Convert(kGbk, kUtf16, gbk));
}
NarrowText Utf16ToGbk(std::u16string_view wide) {
    return IsAscii(wide) ? Narrow(wide) : Convert(kUtf16, kGbk, Bytes(wide));
}
WideText Utf8ToUtf16(std::string_view utf8) {
    return IsAscii(utf8) ? Widen(utf8) : ToWide(Convert("UTF-8", kUtf16, utf8));
}
NarrowText Utf16ToUtf8(std::u16string_view wide) {
    return IsAscii(wide) ? Narrow(wide) : Convert(kUtf16, "UTF-8", Bytes(wide));
}

const char* TextErrorText(TextError e) {
    switch (e) {
        case TextError::Ok: return "ok";
        case TextError::Unsupported: return "encoding not supported";
    }
    return "unknown";
}

}  // namespace platform
