/*
 * makeGif writes the header and global table, then for each frame an optional control block, the
 * descriptor, an optional local table and the pixel data. putPalette reports the bits its table
 * needs, and that number sets both the size field in the flags and the code size passed to lzw().
 * Inputs are not checked: the caller must supply matching pixel counts and indices that the table
 * covers.
 */
#pragma once

// Builds GIF files for the tests: any frame layout, local or global tables,
// interlace, graphic-control values, and LZW data written with a clear code
// often enough that the code size never grows.

#include <cstdint>
#include <string>
#include <vector>

#include "commonui/gif_decoder.h"

namespace giftest {

// pixels must hold width * height indices. The disposal method, transparency and delay reach the
// file only when control is set.
struct FrameLayout {
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<std::uint8_t> pixels;    // row by row, top down
    std::vector<gif::Rgb> localPalette;  // empty: use the global table
    bool interlaced = false;
    bool control = false;
    int disposalMethod = 0;
    bool transparent = false;
    std::uint8_t transparentIndex = 0;
    int delay = 0;
};

inline void put16(std::vector<std::uint8_t>& out, int v) {
    // Low byte first, as GIF stores its numbers: 300 goes out as 0x2C, 0x01.
    out.push_back(std::uint8_t(v & 0xFF));
    out.push_back(std::uint8_t((v >> 8) & 0xFF));
}

inline void putPalette(std::vector<std::uint8_t>& out, const std::vector<gif::Rgb>& pal, int& bits) {
    // A table's size must be a power of two, so it is filled up with default colours: 3 colours
    // give 2 bits and 4 entries, and a single colour still gives 2 entries.
    bits = 1;
    while ((1u << bits) < pal.size()) ++bits;
    for (std::size_t i = 0; i < (std::size_t(1) << bits); ++i) {
        gif::Rgb c = i < pal.size() ? pal[i] : gif::Rgb{};
        out.push_back(c.r);
        out.push_back(c.g);
        out.push_back(c.b);
    }
}

inline std::vector<std::uint8_t> lzw(const std::vector<std::uint8_t>& indices, int minSize) {
    const int clear = 1 << minSize;
    const int size = minSize + 1;
    // After a clear, a decoder adds one entry for each literal but the first. With minSize 8 the
    // free codes start at 258 and 253 literals add 252 entries, up to 509, so 9 bits still do.
    // With minSize 2 there is one literal per clear.
    const int perClear = std::max(1, clear - 3);
    std::vector<int> codes{clear};
    int run = 0;
    for (std::uint8_t v : indices) {
        if (run == perClear) {
            codes.push_back(clear);
            run = 0;
        }
        codes.push_back(v);
        ++run;
    }
    // The code after clear marks the end of the data.
    codes.push_back(clear + 1);
    std::vector<std::uint8_t> bytes;
    std::uint32_t acc = 0;
    int n = 0;
    for (int c : codes) {
        // Codes are packed from the low bit up. The single index 1 with minSize 2 gives codes 4,
        // 1, 5 of 3 bits: 4 + 8 + 320 = 0x14C, written as 0x4C and then the last bit as 0x01.
        acc |= std::uint32_t(c) << n;
        n += size;
        while (n >= 8) {
            bytes.push_back(std::uint8_t(acc & 0xFF));
            acc >>= 8;
            n -= 8;
        }
    }
    if (n) bytes.push_back(std::uint8_t(acc & 0xFF));
    return bytes;
}

inline std::vector<std::uint8_t> makeGif(int width, int height, const std::vector<gif::Rgb>& global,
                                         const std::vector<FrameLayout>& frames, bool trailer = true,
                                         const char* signature = "GIF89a") {
    std::vector<std::uint8_t> out(signature, signature + 6);
    put16(out, width);
    put16(out, height);
    int gbits = 0;
    std::vector<std::uint8_t> table;
    if (!global.empty()) putPalette(table, global, gbits);
    // 0x80 says a table follows and the low three bits hold its bits less one, so 4 colours give
    // 0x81.
    out.push_back(global.empty() ? 0 : std::uint8_t(0x80 | (gbits - 1)));
    out.push_back(0);
    out.push_back(0);
    out.insert(out.end(), table.begin(), table.end());
    for (const FrameLayout& f : frames) {
        if (f.control) {
            out.insert(out.end(), {0x21, 0xF9, 4});
            // The method starts at bit 2 and transparency is bit 0: method 3 with transparency is
            // 0x0D.
            out.push_back(std::uint8_t((f.disposalMethod << 2) | (f.transparent ? 1 : 0)));
            put16(out, f.delay);
            out.push_back(f.transparentIndex);
            out.push_back(0);
        }
        out.push_back(0x2C);
        put16(out, f.left);
        put16(out, f.top);
        put16(out, f.width);
        put16(out, f.height);
        int lbits = 0;
        std::vector<std::uint8_t> local;
        if (!f.localPalette.empty()) putPalette(local, f.localPalette, lbits);
        out.push_back(std::uint8_t((local.empty() ? 0 : 0x80 | (lbits - 1)) | (f.interlaced ? 0x40 : 0)));
        out.insert(out.end(), local.begin(), local.end());
        // GIF allows no code size below 2, even for a table of two colours.
        int bits = std::max(2, local.empty() ? gbits : lbits);
        // Interlaced data holds the rows in the order of the four passes.
        std::vector<std::uint8_t> stream;
        if (f.interlaced) {
            const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
            for (int p = 0; p < 4; ++p)
                for (int r = start[p]; r < f.height; r += step[p])
                    stream.insert(stream.end(), f.pixels.begin() + r * f.width,
                                  f.pixels.begin() + (r + 1) * f.width);
        } else {
            stream = f.pixels;
        }
        out.push_back(std::uint8_t(bits));
        std::vector<std::uint8_t> data = lzw(stream, bits);
        // A sub-block's length is one byte, so 600 bytes go out as 255, 255 and 90; the zero after
        // the loop ends the chain.
        for (std::size_t i = 0; i < data.size(); i += 255) {
            std::size_t n = std::min<std::size_t>(255, data.size() - i);
            out.push_back(std::uint8_t(n));
            out.insert(out.end(), data.begin() + std::ptrdiff_t(i), data.begin() + std::ptrdiff_t(i + n));
        }
        out.push_back(0);
    }
    if (trailer) out.push_back(0x3B);
    return out;
}

}  // namespace giftest
