// Encoding names, code-page conversions and the UTF-8/16/32 character codecs.
#include "xml/xml_encoding.h"

#include <cerrno>
#include <cstring>
#include <unordered_map>

#include "charset_table.h"
#include "platform/text.h"

namespace xml {

namespace {

// Resolves encoding names to code pages and converts text between them, with its own character
// codecs for UTF-8, UTF-16 and UTF-32. ConvertEncoding is the centre: a conversion with UTF-32 on
// one side is done here one character at a time, and other pairs go to platform::ConvertText under
// the names IconvName gives. The ANSI helpers are thin wrappers over it, while the raw-buffer
// functions at the end call the codecs directly. The decoders move the caller's pointer forward
// and return -1 for input they reject, which the converting loops turn into '?'. The name index is
// built once, on first use, and only read afterwards.
const std::unordered_map<std::string, int>& CharsetIndex() {
    static const std::unordered_map<std::string, int> index = [] {
        std::unordered_map<std::string, int> m;
        for (std::size_t i = 0; i < kCharsetCount; ++i) m.emplace(kCharsets[i].name, kCharsets[i].codePage);
        return m;
    }();
    return index;
}

// Zero (an empty name) and -1 (an unknown name) both become the ANSI code page, so callers that
// must tell them apart have to test before calling this.
int RealCodePage(int cp) {
    return cp <= 0 ? kAnsiCodePage : cp;
}

int UnitSize(int cp) {
    return cp == kCodePageUtf16 ? 2 : cp == kCodePageUtf32 ? 4 : 1;
}

// Whether this system can convert the code page at all.
bool Convertible(int cp) {
    // UTF-32 needs no iconv name because ConvertEncoding handles it with the codecs in this file.
    return cp == kCodePageUtf32 || IconvName(RealCodePage(cp)) != nullptr;
}

// Writes the low byte first whatever the host's byte order, so 0x20AC becomes AC 20.
void Put16(std::string& out, std::uint16_t u) {
    out += static_cast<char>(u & 0xFF);
    out += static_cast<char>(u >> 8);
}

std::u16string Units16(std::string_view bytes) {
    // The division drops an odd trailing byte, which keeps the read of 2 * i + 1 inside the view.
    std::u16string u(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < u.size(); ++i)
        u[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                     static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
    return u;
}

}  // namespace

// Returns 0 for an empty name and -1 for an unknown one. The UTF-32 prefix test runs before
// lowercasing, so it is case-sensitive and also accepts longer names such as "UTF-32LE".
int CharsetCodePage(std::string_view name) {
    if (name.empty()) return 0;
    if (name.substr(0, 6) == "UTF-32") return kCodePageUtf32;
    if (name.size() >= 100) return -1;
    std::string lower(name);
    // Lowercases ASCII letters only, independent of the locale; table names must be lowercase to
    // be found.
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    const auto& index = CharsetIndex();
    const auto it = index.find(lower);
    return it == index.end() ? -1 : it->second;
}

bool EncodingsDiffer(std::string_view a, std::string_view b) {
    const int ca = CharsetCodePage(a), cb = CharsetCodePage(b);
    // Must come before RealCodePage, which would turn an unknown name into the ANSI code page and
    // make it comparable.
    if (ca < 0 || cb < 0) return false;
    // A code page this system cannot convert is left as it is, like an unknown name.
    if (!Convertible(ca) || !Convertible(cb)) return false;
    return RealCodePage(ca) != RealCodePage(cb);
}

// Returns the output length in units of the target encoding, not bytes: 6 bytes of UTF-16 give 3.
// A null output still runs the whole conversion and yields the length.
int ConvertEncoding(TextConversion& c, std::string* output) {
    const int to = RealCodePage(CharsetCodePage(c.to));
    const int from = RealCodePage(CharsetCodePage(c.from));
    c.lost = false;
    // An incomplete unit at the end is ignored: 7 bytes of UTF-16 source count as 3 units, and 6
    // bytes are converted.
    const std::size_t units = c.source.size() / UnitSize(from);
    const std::string_view src = c.source.substr(0, units * UnitSize(from));
    std::string out;

    if (from == kCodePageUtf32) {
        for (std::size_t i = 0; i < units; ++i) {
            std::uint32_t u = 0;
            // Bytes are read as little-endian, highest first, so 41 00 00 00 gives 0x41.
            for (int b = 3; b >= 0; --b) u = (u << 8) | static_cast<unsigned char>(src[4 * i + b]);
            if (to == kCodePageUtf8) {
                EncodeUtf8Char(u, &out);
            } else if (to == kCodePageUtf16) {
                std::u16string w;
                EncodeUtf16Char(u, &w);
                for (char16_t x : w) Put16(out, x);
            }
        }
    } else if (to == kCodePageUtf32) {
        auto put32 = [&](std::uint32_t u) {
            for (int b = 0; b < 4; ++b) out += static_cast<char>((u >> (8 * b)) & 0xFF);
        };
        if (from == kCodePageUtf16) {
            const std::u16string w = Units16(src);
            const auto* p = reinterpret_cast<const std::uint16_t*>(w.data());
            const auto* end = p + w.size();
            while (p < end) {
                const int ch = DecodeUtf16Char(p, end);
                put32(ch < 0 ? '?' : static_cast<std::uint32_t>(ch));
            }
        } else if (from == kCodePageUtf8) {
            const auto* p = reinterpret_cast<const unsigned char*>(src.data());
            const auto* end = p + src.size();
            while (p < end) {
                const int ch = DecodeUtf8Char(p, end);
                put32(ch < 0 ? '?' : static_cast<std::uint32_t>(ch));
            }
        }
    } else {
        const char* fromName = IconvName(from);
        const char* toName = IconvName(to);
        if (fromName && toName) {
            platform::NarrowText r = platform::ConvertText(fromName, toName, src);
            // On failure the result stays empty, so the caller gets length 0 with lost still
            // false.
            if (r.ok()) {
                out = std::move(r.text);
                // As the system call reports it: only a code-page target says what it lacked.
                c.lost = r.lost > 0 && to != kCodePageUtf8 && to != kCodePageUtf16;
            }
        }
    }
    const int produced = static_cast<int>(out.size() / UnitSize(to));
    c.outputLength = produced;
    if (output) *output = std::move(out);
    return produced;
}

// Needs p < end on entry, as the lead byte is read unchecked. E2 82 AC decodes as 0x02, then 0x82,
// then 0x20AC.
int DecodeUtf8Char(const unsigned char*& p, const unsigned char* end) {
    const unsigned char lead = *p++;
    if (lead < 0x80) return lead;
    int follow;
    int value;
    if (!(lead & 0x20)) {
        follow = 1;
        value = lead & 0x1F;
    } else if (!(lead & 0x10)) {
        follow = 2;
        value = lead & 0x0F;
    } else if (!(lead & 0x08)) {
        follow = 3;
        value = lead & 0x07;
    } else {
        return -1;
    }
    for (int i = 0; i < follow; ++i) {
        // The offending byte is not consumed, so the next call starts at it and a plain character
        // after a cut-off sequence survives.
        if (p >= end || *p < 0x80) return -1;
        value = (value << 6) | (*p++ & 0x3F);
    }
    return value;
}

// Returns the byte count, 1 to 4; a null out only measures.
int EncodeUtf8Char(std::uint32_t c, std::string* out) {
    char b[4];
    int n;
    if (c < 0x80) {
        b[0] = static_cast<char>(c);
        n = 1;
    } else if (c < 0x800) {
        b[0] = static_cast<char>(0xC0 | (c >> 6));
        b[1] = static_cast<char>(0x80 | (c & 0x3F));
        n = 2;
    } else if (c < 0x10000) {
        b[0] = static_cast<char>(0xE0 | (c >> 12));
        b[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        b[2] = static_cast<char>(0x80 | (c & 0x3F));
        n = 3;
    } else {
        b[0] = static_cast<char>(0xF0 | ((c >> 18) & 0x07));
        b[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        b[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        b[3] = static_cast<char>(0x80 | (c & 0x3F));
        n = 4;
    }
    if (out) out->append(b, n);
    return n;
}

// Needs p < end on entry. The pair D83D DE00 gives 0x10000 + (0x3D << 10 | 0x200) = 0x1F600.
int DecodeUtf16Char(const std::uint16_t*& p, const std::uint16_t* end) {
    const std::uint16_t u = *p++;
    if (u < 0xD800 || u > 0xDFFF) return u;
    if (p >= end || *p == 0) return -1;
    const std::uint16_t next = *p++;
    return 0x10000 + (((u & 0x3FF) << 10) | (next & 0x3FF));
}

int EncodeUtf16Char(std::uint32_t c, std::u16string* out) {
    if (c < 0x10000) {
        if (out) out->push_back(static_cast<char16_t>(c));
        return 1;
    }
    if (out) {
        // Subtracting 0x10000 leaves the upper ten bits for the first unit: 0x1F600 gives 0xF600
        // >> 10 = 0x3D, hence D83D. The second unit needs no subtraction, since 0x10000 has no
        // bits in the low ten.
        out->push_back(static_cast<char16_t>(0xD800 | (((c - 0x10000) >> 10) & 0x3FF)));
        out->push_back(static_cast<char16_t>(0xDC00 | (c & 0x3FF)));
    }
    return 2;
}

// Checking stops at a zero byte even before length is reached. The count covers multi-byte
// sequences, not ASCII, and includes the one that fails.
bool IsValidUtf8(const char* data, std::size_t length, int* count) {
    if (count) *count = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    const auto* end = p + length;
    while (p < end && *p) {
        if (*p < 0x80) {
            ++p;
            continue;
        }
        if (count) ++*count;
        if (DecodeUtf8Char(p, end) < 0) return false;
    }
    return true;
}

std::string XmlUtf8ToAnsi(std::string_view text, bool* lost) {
    if (lost) *lost = false;
    if (text.empty()) return {};
    // The empty target name resolves to the ANSI code page.
    TextConversion c{"", "UTF-8", text};
    std::string out;
    ConvertEncoding(c, &out);
    if (lost) *lost = c.lost;
    return out;
}

std::string XmlAnsiToUtf8(std::string_view text) {
    if (text.empty()) return {};
    TextConversion c{"UTF-8", "", text};
    std::string out;
    ConvertEncoding(c, &out);
    return out;
}

// Text must end in a zero unit. With a null output, capacity is ignored and the full size is
// returned, without room for the terminator.
int Utf16ToUtf8(char* output, const std::uint16_t* text, int capacity) {
    if (!text) return 0;
    const std::uint16_t* end = text;
    while (*end) ++end;
    int written = 0;
    for (const std::uint16_t* p = text; p < end;) {
        const int ch = DecodeUtf16Char(p, end);
        std::string bytes;
        EncodeUtf8Char(ch < 0 ? '?' : static_cast<std::uint32_t>(ch), &bytes);
        if (output) {
            // Stops before a character that would not fit whole, so the output never ends in a
            // partial sequence.
            if (written + static_cast<int>(bytes.size()) > capacity) break;
            std::memcpy(output + written, bytes.data(), bytes.size());
        }
        written += static_cast<int>(bytes.size());
    }
    // A result that fills capacity exactly gets no terminator.
    if (output && written < capacity) output[written] = '\0';
    return written;
}

// The return value depends on output: bytes consumed when it is given, UTF-16 units needed when it
// is null. For 61 E2 82 AC that is 4 and 2. No capacity is passed, so the caller must size the
// buffer first.
int Utf8ToUtf16(std::uint16_t* output, const char* data, int length) {
    if (!data || length <= 0) return 0;
    const auto* begin = reinterpret_cast<const unsigned char*>(data);
    const auto* p = begin;
    const auto* end = begin + length;
    int units = 0;
    while (p < end) {
        const int ch = DecodeUtf8Char(p, end);
        // The zero byte is already consumed here and counts among the bytes returned, but not
        // among the units. A terminator is written only in this case.
        if (ch == 0) {
            if (output) output[units] = 0;
            break;
        }
        std::u16string w;
        EncodeUtf16Char(ch < 0 ? '?' : static_cast<std::uint32_t>(ch), &w);
        for (char16_t u : w) {
            if (output) output[units] = u;
            ++units;
        }
    }
    return output ? static_cast<int>(p - begin) : units;
}

std::string SystemErrorText() {
    // Copied first, because later library calls may change errno.
    const int err = errno;
    if (!err) return {};
    std::string msg = std::strerror(err);
    const std::size_t cut = msg.find_first_of("\r\n");
    if (cut != std::string::npos) msg.resize(cut);
    if (msg.size() > 100) msg.resize(100);
    return msg;
}

}  // namespace xml
