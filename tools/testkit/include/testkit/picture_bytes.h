#pragma once

// Small picture files written byte by byte, for the tests of the readers: no
// image library writes them, so a reader is never checked against its own
// writer. Pixels are 0xAARRGGBB, row by row from the top.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace testkit {

namespace picture_bytes_detail {

inline void le16(std::string& out, std::uint32_t v) {
    out += char(v & 0xFF);
    out += char((v >> 8) & 0xFF);
}
inline void le32(std::string& out, std::uint32_t v) {
    le16(out, v & 0xFFFF);
    le16(out, v >> 16);
}
inline void be32(std::string& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out += char((v >> shift) & 0xFF);
}
inline std::uint32_t crc32(const std::string& bytes) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        c ^= b;
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}
inline void chunk(std::string& out, const char* type, const std::string& data) {
    be32(out, std::uint32_t(data.size()));
    const std::string body = type + data;
    out += body;
    be32(out, crc32(body));
}

}  // namespace picture_bytes_detail

// A PNG, truecolour (with its alpha channel when `alpha`), its image data in
// stored deflate blocks.
inline std::string PngBytes(int width, int height, const std::vector<std::uint32_t>& argb, bool alpha) {
    using namespace picture_bytes_detail;
    std::string raw;
    for (int y = 0; y < height; ++y) {
        raw += '\0';  // no filter
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = argb[std::size_t(y * width + x)];
            raw += char((p >> 16) & 0xFF);
            raw += char((p >> 8) & 0xFF);
            raw += char(p & 0xFF);
            if (alpha) raw += char(p >> 24);
        }
    }
    std::string z = "\x78\x01";
    for (std::size_t at = 0;;) {
        const std::size_t n = std::min<std::size_t>(raw.size() - at, 65535);
        z += char(at + n == raw.size() ? 1 : 0);
        le16(z, std::uint32_t(n));
        le16(z, std::uint32_t(~n & 0xFFFF));
        z.append(raw, at, n);
        at += n;
        if (at == raw.size()) break;
    }
    std::uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    be32(z, (b << 16) | a);
    std::string header;
    be32(header, std::uint32_t(width));
    be32(header, std::uint32_t(height));
    header += std::string{8, char(alpha ? 6 : 2), 0, 0, 0};
    std::string out = "\x89PNG\r\n\x1a\n";
    chunk(out, "IHDR", header);
    chunk(out, "IDAT", z);
    chunk(out, "IEND", "");
    return out;
}

// A 24-bit BMP (rows bottom up, each padded to four bytes).
inline std::string BmpBytes(int width, int height, const std::vector<std::uint32_t>& argb) {
    using namespace picture_bytes_detail;
    const std::uint32_t stride = std::uint32_t(width * 3 + 3) & ~3u;
    std::string out = "BM";
    le32(out, 54 + stride * std::uint32_t(height));
    le32(out, 0);
    le32(out, 54);
    le32(out, 40);
    le32(out, std::uint32_t(width));
    le32(out, std::uint32_t(height));
    le16(out, 1);
    le16(out, 24);
    for (int i = 0; i < 6; ++i) le32(out, 0);
    for (int y = height - 1; y >= 0; --y) {
        std::string row;
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = argb[std::size_t(y * width + x)];
            row += char(p & 0xFF);
            row += char((p >> 8) & 0xFF);
            row += char((p >> 16) & 0xFF);
        }
        row.resize(stride, '\0');
        out += row;
    }
    return out;
}

// A GIF of at most four colours, taken in the order the pixels first show
// them; a clear code before every pixel keeps the codes three bits wide.
inline std::string GifBytes(int width, int height, const std::vector<std::uint32_t>& argb) {
    using namespace picture_bytes_detail;
    std::vector<std::uint32_t> palette;
    std::vector<int> index;
    for (std::uint32_t p : argb) {
        std::size_t i = 0;
        while (i < palette.size() && palette[i] != p) ++i;
        if (i == palette.size()) palette.push_back(p);
        index.push_back(int(i));
    }
    palette.resize(4, 0);
    std::string out = "GIF89a";
    le16(out, std::uint32_t(width));
    le16(out, std::uint32_t(height));
    out += std::string{char(0x81), 0, 0};  // a global table of four
    for (std::uint32_t p : palette) out += std::string{char(p >> 16), char(p >> 8), char(p)};
    out += ',';
    le32(out, 0);
    le16(out, std::uint32_t(width));
    le16(out, std::uint32_t(height));
    out += std::string{0, 2};  // no local table; codes start at two bits
    std::vector<int> codes;
    for (int i : index) codes.insert(codes.end(), {4, i});
    codes.push_back(5);
    std::string data;
    std::uint32_t bits = 0;
    int held = 0;
    for (int c : codes) {
        bits |= std::uint32_t(c) << held;
        for (held += 3; held >= 8; held -= 8, bits >>= 8) data += char(bits & 0xFF);
    }
    if (held) data += char(bits & 0xFF);
    for (std::size_t at = 0; at < data.size(); at += 255) {
        const std::string block = data.substr(at, 255);
        out += char(block.size());
        out += block;
    }
    out += std::string{0, ';'};
    return out;
}

// The readers' samples by name: "pic.png", "pic.bmp" and "pic.gif" are 4 x 2
// red with the last pixel blue, "alpha.png" 2 x 2 red at half opacity; empty
// for another name.
inline std::string SamplePicture(const std::string& name) {
    std::vector<std::uint32_t> pic(8, 0xFFFF0000u);
    pic.back() = 0xFF0000FFu;
    if (name == "pic.png") return PngBytes(4, 2, pic, false);
    if (name == "pic.bmp") return BmpBytes(4, 2, pic);
    if (name == "pic.gif") return GifBytes(4, 2, pic);
    if (name == "alpha.png") return PngBytes(2, 2, std::vector<std::uint32_t>(4, 0x80FF0000u), true);
    return {};
}

}  // namespace testkit
