/*
 * Turns a list of images into the bytes of a looping GIF, held in memory. The header, one palette
 * shared by the frames and the loop block come first. Each frame is then mapped pixel by pixel to
 * palette indices, which are LZW-compressed into codes of growing width and packed into
 * length-prefixed blocks. Everything is appended to one vector, so the order of the calls is the
 * order of the file.
 */
#include "gif_writer.h"

#include <QImage>

#include <map>
#include <string>

namespace pictures {

namespace {

// 6 x 6 x 6 colour cube, then 40 greys.
std::vector<std::uint32_t> Palette() {
    // 216 cube colours and 40 greys make exactly 256 entries. Nearest computes indices from this
    // order, so the two must change together.
    std::vector<std::uint32_t> p;
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                p.push_back(std::uint32_t(r * 51) << 16 | std::uint32_t(g * 51) << 8 | std::uint32_t(b * 51));
    for (int i = 0; i < 40; ++i) {
        const std::uint32_t v = std::uint32_t(i * 255 / 39);
        p.push_back(v << 16 | v << 8 | v);
    }
    return p;
}

// Weighs two candidates instead of searching the palette; a tie goes to the cube. Grey 128 gives
// cube level 3, value 153, but ramp step 20, index 236, value 130, so 236 wins.
std::uint8_t Nearest(QRgb c, const std::vector<std::uint32_t>& palette) {
    const int r = qRed(c), g = qGreen(c), b = qBlue(c);
    const int cube = ((r * 5 + 127) / 255) * 36 + ((g * 5 + 127) / 255) * 6 + (b * 5 + 127) / 255;
    const int grey = ((r + g + b) / 3 * 39 + 127) / 255 + 216;
    auto dist = [&](int i) {
        const std::uint32_t p = palette[std::size_t(i)];
        const int dr = int(p >> 16 & 0xFF) - r, dg = int(p >> 8 & 0xFF) - g, db = int(p & 0xFF) - b;
        return dr * dr + dg * dg + db * db;
    };
    return std::uint8_t(dist(grey) < dist(cube) ? grey : cube);
}

class BitWriter {
public:
    explicit BitWriter(std::vector<std::uint8_t>& out) : out_(out) {}
    void Put(int code, int bits) {
        // At most 7 bits wait between calls, so a 12-bit code fits the accumulator. Low bits leave
        // first: 256 in 9 bits emits 0x00 and keeps one set bit.
        acc_ |= std::uint32_t(code) << count_;
        count_ += bits;
        while (count_ >= 8) {
            Byte(std::uint8_t(acc_ & 0xFF));
            acc_ >>= 8;
            count_ -= 8;
        }
    }
    void Finish() {
        if (count_ > 0) Byte(std::uint8_t(acc_ & 0xFF));
        Flush();
        out_.push_back(0);  // block terminator
    }

private:
    void Byte(std::uint8_t b) {
        block_.push_back(b);
        // A block's length is stored in one byte, so 255 is the limit.
        if (block_.size() == 255) Flush();
    }
    void Flush() {
        // A zero length would read as the block terminator.
        if (block_.empty()) return;
        out_.push_back(std::uint8_t(block_.size()));
        out_.insert(out_.end(), block_.begin(), block_.end());
        block_.clear();
    }
    std::vector<std::uint8_t>& out_;
    std::vector<std::uint8_t> block_;
    std::uint32_t acc_ = 0;
    int count_ = 0;
};

// Codes 0 to 255 stand for single indices, so dict holds only longer strings. Indices 5, 5, 5 come
// out as 256, 5, 258, 257: the second 5 adds {5, 5} as 258 and the third matches it.
void Lzw(const std::vector<std::uint8_t>& indices, std::vector<std::uint8_t>& out) {
    constexpr int kMin = 8, kClear = 256, kEnd = 257;
    out.push_back(kMin);
    BitWriter bits(out);
    std::map<std::pair<int, std::uint8_t>, int> dict;
    int next = kEnd + 1, width = kMin + 1;
    bits.Put(kClear, width);
    int prefix = -1;
    for (std::uint8_t c : indices) {
        if (prefix < 0) {
            prefix = c;
            continue;
        }
        auto it = dict.find({prefix, c});
        if (it != dict.end()) {
            prefix = it->second;
            continue;
        }
        bits.Put(prefix, width);
        if (next < 4096) {
            dict[{prefix, c}] = next++;
            // A decoder adds each entry one code later than this side, so the width grows once
            // next passes the power of two: after code 512 is assigned, next is 513 and 10 bits
            // begin.
            if (next > (1 << width) && width < 12) ++width;
        } else {
            // All 4096 codes of 12 bits are taken; the clear code goes out at the old width before
            // both sides start again.
            bits.Put(kClear, width);
            dict.clear();
            next = kEnd + 1;
            width = kMin + 1;
        }
        prefix = c;
    }
    if (prefix >= 0) bits.Put(prefix, width);
    bits.Put(kEnd, width);
    bits.Finish();
}

void Word(std::vector<std::uint8_t>& out, int v) {
    out.push_back(std::uint8_t(v & 0xFF));
    out.push_back(std::uint8_t(v >> 8 & 0xFF));
}

}  // namespace

std::vector<std::uint8_t> EncodeGif(const std::vector<QImage>& frames, int delayCs) {
    std::vector<std::uint8_t> out;
    if (frames.empty()) return out;
    const int w = frames[0].width(), h = frames[0].height();
    const std::vector<std::uint32_t> palette = Palette();
    for (char c : std::string("GIF89a")) out.push_back(std::uint8_t(c));
    Word(out, w);
    Word(out, h);
    out.push_back(0xF7);  // global table of 256 colours
    out.push_back(0);
    out.push_back(0);
    for (std::uint32_t c : palette) {
        out.push_back(std::uint8_t(c >> 16));
        out.push_back(std::uint8_t(c >> 8));
        out.push_back(std::uint8_t(c));
    }
    // The two zero bytes before the last are the loop count, where 0 means forever.
    const std::uint8_t loop[] = {0x21, 0xFF, 11,  'N', 'E', 'T', 'S', 'C', 'A', 'P',
                                 'E',  '2',  '.', '0', 3,   1,   0,   0,   0};
    out.insert(out.end(), std::begin(loop), std::end(loop));
    for (const QImage& frame : frames) {
        // Reading scan lines as QRgb below needs 32-bit pixels.
        const QImage rgb = frame.convertToFormat(QImage::Format_RGB32);
        const std::uint8_t control[] = {
            0x21, 0xF9, 4, 0x04, std::uint8_t(delayCs & 0xFF), std::uint8_t(delayCs >> 8), 0, 0};
        out.insert(out.end(), std::begin(control), std::end(control));
        out.push_back(0x2C);
        Word(out, 0);
        Word(out, 0);
        Word(out, w);
        Word(out, h);
        out.push_back(0);
        std::vector<std::uint8_t> indices;
        indices.reserve(std::size_t(w) * std::size_t(h));
        for (int y = 0; y < h; ++y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
            for (int x = 0; x < w; ++x) indices.push_back(Nearest(line[x], palette));
        }
        Lzw(indices, out);
    }
    out.push_back(0x3B);
    return out;
}

}  // namespace pictures
