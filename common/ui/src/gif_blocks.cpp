/*
 * Walks the blocks of a GIF in memory without decoding pixels, to count its frames or to cut each
 * into a small GIF of its own. The constructor reads the header and the size of the global colour
 * table; both walks start behind that table and call skipGraphic until it fails. The data is not
 * copied, so the caller must keep it alive as long as the Walker.
 */
#include "commonui/gif_blocks.h"

#include <cstring>

namespace gifblocks {

namespace {
enum class Kind { Application, Comment, Control, PlainText, Image, Trailer, Foreign };
}

Walker::Walker(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {
    // 13 bytes are the signature and version (6) plus the logical screen descriptor (7). Without
    // them gif_ is not set, and both walks return nothing.
    if (!data || size < 13 || std::memcmp(data, "GIF", 3) != 0) return;
    gif_ = true;  // the version bytes are not looked at
    width_ = data[6] | (data[7] << 8);
    height_ = data[8] | (data[9] << 8);
    if (data[10] & 0x80) {
        // The low three bits give the table size: 0 means 2 colours or 6 bytes, 7 means 256
        // colours or 768 bytes.
        tableSize_ = 3 * (std::size_t(1) << ((data[10] & 7) + 1));
        std::size_t bg = 13 + 3 * std::size_t(data[11]);
        // The background is taken only if its index lies in the table and its three bytes lie in
        // the data; it is packed as 0xRRGGBB.
        if (bg + 3 <= size && data[11] < tableSize_ / 3)
            background_ = (std::uint32_t(data[bg]) << 16) | (std::uint32_t(data[bg + 1]) << 8) | data[bg + 2];
    }
}

namespace {
Kind kindAt(const std::uint8_t* d, std::size_t size, std::size_t at) {
    // The end of the data counts as foreign too, so a walk stops there without a test of its own.
    if (at >= size) return Kind::Foreign;
    if (d[at] == 0x2C) return Kind::Image;
    if (d[at] == 0x3B) return Kind::Trailer;
    if (d[at] != 0x21 || at + 1 >= size) return Kind::Foreign;
    switch (d[at + 1]) {
        case 0x01:
            return Kind::PlainText;
        case 0xF9:
            return Kind::Control;
        case 0xFE:
            return Kind::Comment;
        case 0xFF:
            return Kind::Application;
        default:
            return Kind::Foreign;
    }
}
}  // namespace

// A run of sub-blocks: each size byte and its bytes, then the terminator; -1
// when it runs past the data.
long Walker::subBlocks(std::size_t at) const {
    std::size_t p = at;
    while (true) {
        if (p >= size_) return -1;
        std::size_t n = data_[p];
        // The terminator is counted: the bytes 2, a, b, 0 give 4.
        if (n == 0) return long(p - at + 1);
        p += n + 1;
    }
}

// The fixed lengths are returned without a look at the data's end, so the caller has to check that
// the block fits.
long Walker::blockLength(std::size_t at) const {
    auto withSubs = [&](std::size_t head) -> long {
        if (at + head > size_) return -1;
        long s = subBlocks(at + head);
        return s < 0 ? -1 : long(head) + s;
    };
    switch (kindAt(data_, size_, at)) {
        case Kind::Application:
            return withSubs(14);
        case Kind::Comment:
            return withSubs(2);
        case Kind::Control:
            return 8;
        case Kind::PlainText:
            return withSubs(15);
        case Kind::Image: {
            if (at + 10 > size_) return -1;
            std::uint8_t flags = data_[at + 9];
            // The 11 bytes are the 10 of the image descriptor and the one for the LZW code size.
            // With a local table of 4 colours the head is 11 + 12 = 23.
            std::size_t head = 11 + ((flags & 0x80) ? 3 * (std::size_t(1) << ((flags & 7) + 1)) : 0);
            return withSubs(head);
        }
        case Kind::Trailer:
            return 1;
        case Kind::Foreign:
            return -1;
    }
    return -1;
}

// Passes one graphic together with the notes and the control block before it. The position moves
// only on success; on failure cut may be partly filled and must be dropped, as CutFrames does.
bool Walker::skipGraphic(std::size_t& at, FrameCut* cut) const {
    auto skip = [&](std::size_t& p) {
        long len = blockLength(p);
        // Refusing a length of 0 or less guarantees that each step moves forward.
        if (len <= 0 || p + std::size_t(len) > size_) return false;
        p += std::size_t(len);
        return true;
    };
    std::size_t p = at;
    auto skipNotes = [&]() {
        while (true) {
            Kind k = kindAt(data_, size_, p);
            if (k != Kind::Application && k != Kind::Comment) return true;
            if (!skip(p)) return false;
        }
    };
    if (!skipNotes()) return false;
    Kind k = kindAt(data_, size_, p);
    if (k == Kind::Foreign || k == Kind::Trailer) return false;
    // Notes before this point are left out of the cut; those between the control block and the
    // image are copied along.
    std::size_t start = p;
    if (k == Kind::Control) {
        if (p + 8 > size_) return false;
        if (cut) {
            cut->delay = data_[p + 4] | (data_[p + 5] << 8);
            // Shifted down to 0..7 here: a flag byte of 0x09 gives 2.
            cut->disposal = (data_[p + 3] >> 2) & 7;
        }
        if (!skip(p) || !skipNotes()) return false;
        k = kindAt(data_, size_, p);
        if (k != Kind::Image && k != Kind::PlainText) return false;
    }
    if (k == Kind::Image && cut) {
        if (p + 9 > size_) return false;
        cut->left = data_[p + 1] | (data_[p + 2] << 8);
        cut->top = data_[p + 3] | (data_[p + 4] << 8);
        cut->width = data_[p + 5] | (data_[p + 6] << 8);
        cut->height = data_[p + 7] | (data_[p + 8] << 8);
    }
    if (!skip(p)) return false;
    if (cut) {
        // Header, screen descriptor and global table go in front of each cut and a trailer behind
        // it, so every cut is a complete file with the original screen size.
        std::size_t head = 13 + tableSize_;
        if (head > size_) return false;
        cut->gif.assign(data_, data_ + head);
        cut->gif.insert(cut->gif.end(), data_ + start, data_ + p);
        cut->gif.push_back(0x3B);
    }
    at = p;
    return true;
}

int Walker::CountFrames() const {
    if (!gif_) return 0;
    std::size_t at = 13 + tableSize_;
    int n = 0;
    while (at < size_ && skipGraphic(at, nullptr)) ++n;
    return n;
}

std::vector<FrameCut> Walker::CutFrames() const {
    std::vector<FrameCut> out;
    if (!gif_) return out;
    std::size_t at = 13 + tableSize_;
    while (at < size_) {
        FrameCut cut;
        // A damaged graphic ends the list, but the frames before it are kept.
        if (!skipGraphic(at, &cut)) break;
        out.push_back(std::move(cut));
    }
    return out;
}

}  // namespace gifblocks
