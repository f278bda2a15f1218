#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// A GIF87a/GIF89a reader of our own: the file's blocks are walked frame by
// frame as the animation needs them, the LZW image data decoded with every
// code, length and coordinate checked against the data and the table.
namespace gif {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

// The graphic-control values in force for a frame. They stay from the last
// extension read, so a frame without one repeats the previous values.
struct Control {
    int disposal = 0;  // the packed byte masked with 0x1C: disposal method x 4
    bool transparent = false;
    std::uint8_t transparentIndex = 0;
    int delay = 0;  // hundredths of a second
};

struct Frame {
    int left = 0, top = 0, width = 0, height = 0;
    bool interlaced = false;
    std::vector<std::uint8_t> pixels;  // width x height palette indices, rows top down
    std::vector<Rgb> palette;          // 256 entries
    Control control;
    std::optional<Rgb> transparentColor;  // the colour that is not drawn
};

// Pictures larger than this are taken for corrupt input.
inline constexpr std::size_t kMaxPixels = 16u * 1024 * 1024;

class Decoder {
public:
    // False for a missing signature ("GIF87a"/"GIF89a"), a short header or
    // colour table, or a logical screen beyond kMaxPixels.
    bool Load(const std::uint8_t* data, std::size_t size);
    bool LoadFile(const char* path);
    void Clear();
    bool IsLoaded() const { return loaded_; }

    int Width() const { return width_; }
    int Height() const { return height_; }
    const std::vector<Rgb>& GlobalColors() const { return global_; }

    // Back to the first block.
    void Rewind() { cursor_ = 0; }
    // Walks from the cursor to the next image and decodes it. No frame when the
    // walk meets the end of the data (the next walk starts over), a block it
    // does not know, or an image whose data is corrupt. The trailer sends the
    // walk back to the start, so a file plays in a loop.
    std::optional<Frame> NextFrame();
    const Control& CurrentControl() const { return control_; }

private:
    bool decodeImage(Frame& f);
    bool skipSubBlocks();

    bool loaded_ = false;
    int width_ = 0, height_ = 0;
    std::vector<Rgb> global_;
    std::vector<std::uint8_t> data_;  // the file after the global colour table
    std::size_t cursor_ = 0;
    Control control_;
};

// The picture the animation shows: frames composed onto the logical screen,
// with disposal methods 2 and 3 both putting back what lay under a frame.
class Composer {
public:
    // `background`: width x height pixels 0xAARRGGBB under the first frame
    // (empty: transparent).
    void Reset(int width, int height, std::vector<std::uint32_t> background = {});
    // Restores under the previous frame when its disposal asks for it, then
    // draws the frame.
    void Apply(const Frame& f);
    const std::vector<std::uint32_t>& Pixels() const { return pixels_; }
    int Width() const { return width_; }
    int Height() const { return height_; }

private:
    int width_ = 0, height_ = 0;
    std::vector<std::uint32_t> pixels_;
    struct Saved {
        int left, top, width, height;
        std::vector<std::uint32_t> pixels;
    };
    std::optional<Saved> saved_;
};

}  // namespace gif
