/*
 * Decodes GIF data into frames of palette indices and layers these into one ARGB picture. Load
 * checks the header and copies the blocks behind the global table; NextFrame then walks them with
 * cursor_, remembers the latest graphic control for the images that follow and starts over at the
 * trailer. decodeImage unpacks the LZW codes through CodeReader, which moves the same cursor_.
 * Composer needs Reset first and then each frame in order, since a frame can leave pixels that the
 * next Apply has to put back.
 */
#include "commonui/gif_decoder.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace gif {

namespace {

// LZW codes in a GIF are at most 12 bits wide, and 2 to the 12th is 4096.
constexpr int kMaxCodes = 4096;

// Low byte first: 0x2C, 0x01 gives 300.
int le16(const std::uint8_t* p) {
    return p[0] | (p[1] << 8);
}

// Reads LZW codes least significant bit first across the data sub-blocks. At
// the terminator or past the data it yields 0xFF bytes, and says so.
class CodeReader {
public:
    // The position is the decoder's own cursor, held by reference, so each byte read moves the
    // decoder on as well.
    CodeReader(const std::vector<std::uint8_t>& d, std::size_t& pos) : data_(d), pos_(pos) {}

    int read(int bits) {
        // With codes of at most 12 bits, no more than 11 bits are left over when a byte is added,
        // so the buffer never holds more than 19 of its 32 bits.
        while (count_ < bits) {
            buffer_ |= std::uint32_t(nextByte()) << count_;
            count_ += 8;
        }
        // With 3 bits per code, the byte 0x8C (10001100) gives 4, then 1, and its top two bits
        // wait for the next byte.
        int code = int(buffer_ & ((1u << bits) - 1));
        buffer_ >>= bits;
        count_ -= bits;
        return code;
    }
    bool exhausted() const { return ended_; }
    // Leaves the position after the terminator of the image data.
    void finish() {
        // When the terminator has been read, the position is already behind it.
        if (ended_) return;
        // Skips the rest of the current sub-block, then the whole ones after it. In cut-off data
        // the position can end up beyond the end, so it must be compared with >= and not with ==.
        pos_ += left_;
        while (pos_ < data_.size()) {
            std::size_t n = data_[pos_++];
            if (n == 0) return;
            pos_ += n;
        }
    }

private:
    std::uint8_t nextByte() {
        if (ended_) return 0xFF;
        if (left_ == 0) {
            if (pos_ >= data_.size()) return end();
            left_ = data_[pos_++];
            if (left_ == 0) return end();
        }
        if (pos_ >= data_.size()) return end();
        --left_;
        return data_[pos_++];
    }
    std::uint8_t end() {
        // Once set, this stays set: later reads get 0xFF and no longer move the position.
        ended_ = true;
        return 0xFF;
    }

    const std::vector<std::uint8_t>& data_;
    std::size_t& pos_;
    std::size_t left_ = 0;
    std::uint32_t buffer_ = 0;
    int count_ = 0;
    bool ended_ = false;
};

}  // namespace

void Decoder::Clear() {
    loaded_ = false;
    width_ = height_ = 0;
    global_.clear();
    data_.clear();
    cursor_ = 0;
    control_ = Control{};
}

bool Decoder::Load(const std::uint8_t* data, std::size_t size) {
    Clear();
    if (!data || size < 13) return false;
    if (std::memcmp(data, "GIF8", 4) != 0 || (data[4] != '7' && data[4] != '9') || data[5] != 'a')
        return false;
    int w = le16(data + 6), h = le16(data + 8);
    // Checked before the size is stored, because buffers of width times height pixels are later
    // allocated from it.
    if (std::size_t(w) * std::size_t(h) > kMaxPixels) return false;
    std::size_t pos = 13;
    if (data[10] & 0x80) {
        std::size_t entries = std::size_t(1) << ((data[10] & 7) + 1);
        // The size is at least 13 here, so the subtraction cannot wrap around.
        if (size - pos < entries * 3) return false;
        global_.resize(entries);
        for (std::size_t i = 0; i < entries; ++i)
            global_[i] = {data[pos + 3 * i], data[pos + 3 * i + 1], data[pos + 3 * i + 2]};
        pos += entries * 3;
    }
    width_ = w;
    height_ = h;
    // The copy begins at the first block, so cursor_ 0 is the start of the animation and the
    // caller may free its buffer.
    data_.assign(data + pos, data + size);
    loaded_ = true;
    return true;
}

// The file is closed on every return by the deleter of f. An empty file reaches Load with size 0
// and is refused there.
bool Decoder::LoadFile(const char* path) {
    Clear();
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path, "rb"), &std::fclose);
    if (!f) return false;
    std::vector<std::uint8_t> bytes;
    std::uint8_t buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f.get())) > 0) {
        bytes.insert(bytes.end(), buf, buf + n);
        if (bytes.size() > 256u * 1024 * 1024) return false;  // no animation is that large
    }
    return Load(bytes.data(), bytes.size());
}

bool Decoder::skipSubBlocks() {
    while (cursor_ < data_.size()) {
        std::size_t n = data_[cursor_++];
        if (n == 0) return true;
        // Comparing with what is left avoids an overflow of cursor_ + n. A sub-block that is cut
        // short sends the cursor to the end, where the next walk starts over.
        if (data_.size() - cursor_ < n) {
            cursor_ = data_.size();
            return false;
        }
        cursor_ += n;
    }
    return false;
}

// An empty result does not mean that the animation is over: it also stands for damaged image data,
// an unknown block or the end of data without a trailer. The cursor has moved on, so a later call
// can still deliver a frame.
std::optional<Frame> Decoder::NextFrame() {
    if (!loaded_) return std::nullopt;
    bool wrapped = false;
    while (true) {
        if (cursor_ >= data_.size()) {
            cursor_ = 0;  // the walk after this one starts over
            return std::nullopt;
        }
        std::uint8_t kind = data_[cursor_++];
        // Stray zero bytes between blocks are passed over.
        if (kind == 0) continue;
        if (kind == 0x3B) {
            // A file of blocks without any image would loop here for ever.
            if (wrapped) return std::nullopt;
            // The flag lives for one call only, so each call may start over once and the animation
            // repeats without end.
            wrapped = true;
            cursor_ = 0;
            continue;
        }
        if (kind == 0x2C) {
            Frame f;
            if (!decodeImage(f)) return std::nullopt;
            return f;
        }
        if (kind != 0x21) return std::nullopt;  // unknown block: the next walk goes on after it
        if (cursor_ >= data_.size()) continue;
        std::uint8_t label = data_[cursor_++];
        switch (label) {
            case 0x01:  // plain text: its 12-byte header, then its text
            case 0xFF:  // application: its 11-byte header, then its data
            {
                // The size byte is counted in: 1 + 12 for plain text, 1 + 11 for an application
                // block.
                std::size_t header = label == 0x01 ? 13 : 12;
                if (data_.size() - cursor_ < header) {
                    cursor_ = data_.size();
                    continue;
                }
                cursor_ += header;
                skipSubBlocks();
                break;
            }
            case 0xF9: {  // graphic control
                // These are the size byte, four bytes of fields and the terminator.
                if (data_.size() - cursor_ < 6) {
                    cursor_ = data_.size();
                    continue;
                }
                const std::uint8_t* p = data_.data() + cursor_;
                // The disposal bits stay in place, unshifted: method 2 is kept as 8 and method 3
                // as 12, the values Composer::Apply compares with.
                control_.disposal = p[1] & 0x1C;
                control_.transparent = (p[1] & 1) != 0;
                control_.delay = le16(p + 2);
                control_.transparentIndex = p[4];
                cursor_ += 5;
                if (cursor_ < data_.size() && data_[cursor_] == 0) ++cursor_;  // the block terminator
                break;
            }
            case 0xFE:
                skipSubBlocks();
                break;
            default:
                return std::nullopt;
        }
    }
}

// Expects cursor_ just behind the image separator. Once the code data has been reached, the cursor
// is left behind it even on failure, so that the next call finds the following block.
bool Decoder::decodeImage(Frame& f) {
    if (data_.size() - cursor_ < 9) {
        cursor_ = data_.size();
        return false;
    }
    const std::uint8_t* p = data_.data() + cursor_;
    f.left = le16(p);
    f.top = le16(p + 2);
    f.width = le16(p + 4);
    f.height = le16(p + 6);
    std::uint8_t flags = p[8];
    f.interlaced = (flags & 0x40) != 0;
    cursor_ += 9;
    // With 256 entries always present, any byte can be used as an index without a range check,
    // including the transparent index.
    f.palette.assign(256, Rgb{});
    if (flags & 0x80) {
        std::size_t entries = std::size_t(1) << ((flags & 7) + 1);
        if (data_.size() - cursor_ < entries * 3) {
            cursor_ = data_.size();
            return false;
        }
        for (std::size_t i = 0; i < entries; ++i)
            f.palette[i] = {data_[cursor_ + 3 * i], data_[cursor_ + 3 * i + 1], data_[cursor_ + 3 * i + 2]};
        cursor_ += entries * 3;
    } else {
        for (std::size_t i = 0; i < global_.size() && i < 256; ++i) f.palette[i] = global_[i];
    }
    // The control values are not reset after an image, so one without its own control block takes
    // over those of the last.
    f.control = control_;
    if (control_.transparent) f.transparentColor = f.palette[control_.transparentIndex];
    if (cursor_ >= data_.size()) return false;
    int minSize = data_[cursor_++];
    const std::size_t area = std::size_t(f.width) * std::size_t(f.height);
    CodeReader codes(data_, cursor_);
    // Codes start one bit wider than minSize, so 11 is the largest value that stays within 12
    // bits. The image data is skipped before giving up.
    if (minSize < 1 || minSize > 11 || area > kMaxPixels) {
        codes.finish();
        return false;
    }
    f.pixels.assign(area, 0);

    // With minSize 2 the clear code is 4, the end code 5 and the first free entry 6, and codes
    // start 3 bits wide.
    const int clear = 1 << minSize, endCode = clear + 1;
    int codeSize = minSize + 1, next = clear + 2, prev = -1;
    // The string table: first byte, prefix code and the byte each entry adds.
    std::vector<std::uint8_t> first(kMaxCodes), suffix(kMaxCodes);
    std::vector<std::int16_t> prefix(kMaxCodes, -1);
    for (int i = 0; i < clear && i < kMaxCodes; ++i)
        first[std::size_t(i)] = suffix[std::size_t(i)] = std::uint8_t(i);
    // One place more than there are codes, for the extra byte pushed when a code is not in the
    // table yet.
    std::vector<std::uint8_t> stack(kMaxCodes + 1);

    // Rows of an interlaced image come in four passes.
    static const int passStart[4] = {0, 4, 2, 1}, passStep[4] = {8, 8, 4, 2};
    int col = 0, row = 0, pass = 0;
    std::size_t written = 0;
    auto put = [&](std::uint8_t v) {
        if (row < f.height && col < f.width) {
            f.pixels[std::size_t(row) * std::size_t(f.width) + std::size_t(col)] = v;
            ++written;
        }
        if (++col >= f.width) {
            col = 0;
            if (!f.interlaced) {
                ++row;
            } else {
                // A frame of 10 rows comes as 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9. The
                // loop passes over passes that have no row: with 3 rows, it goes from 0 straight
                // to 2.
                row += passStep[pass];
                while (row >= f.height && pass < 3) row = passStart[++pass];
            }
        }
    };

    bool ok = true;
    // A full frame ends the loop even if no end code follows.
    while (written < area) {
        int code = codes.read(codeSize);
        // Data that ends early leaves the rest of the frame as it is.
        if (codes.exhausted()) break;
        if (code == endCode) break;
        if (code == clear) {
            codeSize = minSize + 1;
            next = clear + 2;
            // The code after a clear is handled here because there is no previous string yet, and
            // so no table entry to add.
            int c = codes.read(codeSize);
            if (c == endCode) break;
            if (c > clear + 2 || c == clear) {
                ok = false;
                break;
            }
            if (c < clear) put(std::uint8_t(c));
            // While prev is -1, the next code has to be a plain byte or another control code.
            prev = c < clear ? c : -1;
            continue;
        }
        if (prev < 0) {  // data that does not start with a clear code
            // A string code cannot be resolved without a previous one.
            if (code >= clear) {
                ok = false;
                break;
            }
            put(std::uint8_t(code));
            prev = code;
            continue;
        }
        int cur = code;
        std::size_t depth = 0;
        std::uint8_t firstByte;
        if (code < next) {
            firstByte = first[std::size_t(code)];
        } else if (code == next) {
            // The code names the very entry about to be added: the previous string followed by its
            // own first byte. After a single 7 it means 7, 7. That byte is pushed first because
            // the stack is emptied from the top.
            firstByte = first[std::size_t(prev)];
            stack[depth++] = firstByte;
            cur = prev;
        } else {
            ok = false;
            break;
        }
        // Expand the chain; a prefix not below its code means a corrupt table.
        while (cur >= clear) {
            if (depth >= stack.size() || prefix[std::size_t(cur)] < 0 || prefix[std::size_t(cur)] >= cur) {
                ok = false;
                break;
            }
            stack[depth++] = suffix[std::size_t(cur)];
            cur = prefix[std::size_t(cur)];
        }
        if (!ok) break;
        stack[depth++] = std::uint8_t(cur);
        while (depth > 0) put(stack[--depth]);
        // A full table takes no more entries; the codes stay 12 bits wide until a clear code
        // comes.
        if (next < kMaxCodes) {
            // The new entry is the previous string plus the first byte of the current one.
            prefix[std::size_t(next)] = std::int16_t(prev);
            suffix[std::size_t(next)] = firstByte;
            first[std::size_t(next)] = first[std::size_t(prev)];
            ++next;
            // With minSize 2 the width goes from 3 to 4 bits as soon as next reaches 8, the first
            // code that no longer fits.
            if (next == (1 << codeSize) && codeSize < 12) ++codeSize;
        }
        prev = code;
    }
    codes.finish();
    // Corrupt codes drop the whole frame, while data that merely ends early still counts as
    // success, with the remaining pixels at index 0.
    if (!ok) f.pixels.clear();
    return ok;
}

// A background of the wrong size is replaced by fully transparent pixels, so pixels_ always has
// width times height entries.
void Composer::Reset(int width, int height, std::vector<std::uint32_t> background) {
    width_ = width;
    height_ = height;
    saved_.reset();
    std::size_t n = std::size_t(width) * std::size_t(height);
    if (background.size() == n)
        pixels_ = std::move(background);
    else
        pixels_.assign(n, 0);
}

void Composer::Apply(const Frame& f) {
    // What the last frame covered is put back only now, so that frame stayed visible for its whole
    // delay.
    if (saved_) {
        const Saved& s = *saved_;
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x)
                pixels_[std::size_t(s.top + y) * std::size_t(width_) + std::size_t(s.left + x)] =
                    s.pixels[std::size_t(y) * std::size_t(s.width) + std::size_t(x)];
        saved_.reset();
    }
    // The part of the frame inside the logical screen.
    int x0 = std::min(f.left, width_), y0 = std::min(f.top, height_);
    // A frame at left 90 and 20 wide on a screen of 100 is cut to the columns 90 to 99.
    int x1 = std::min(f.left + f.width, width_), y1 = std::min(f.top + f.height, height_);
    // Comes after the restore above, so an empty frame still clears away the one before it.
    if (f.pixels.empty()) return;
    // Methods 2 and 3 are treated alike: the pixels under the frame are kept and come back with
    // the next Apply. They must be saved before the drawing below.
    if (f.control.disposal == 8 || f.control.disposal == 12) {
        Saved s{x0, y0, x1 - x0, y1 - y0, {}};
        s.pixels.reserve(std::size_t(s.width) * std::size_t(std::max(0, s.height)));
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                s.pixels.push_back(pixels_[std::size_t(y) * std::size_t(width_) + std::size_t(x)]);
        saved_ = std::move(s);
    }
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const Rgb& c =
                f.palette[f.pixels[std::size_t(y - f.top) * std::size_t(f.width) + std::size_t(x - f.left)]];
            // Every pixel of the transparent colour is left out, as the mask of the system did.
            if (f.transparentColor && c == *f.transparentColor) continue;
            // Drawn pixels become fully opaque, whatever alpha the background had there.
            pixels_[std::size_t(y) * std::size_t(width_) + std::size_t(x)] =
                0xFF000000u | (std::uint32_t(c.r) << 16) | (std::uint32_t(c.g) << 8) | c.b;
        }
}

}  // namespace gif
