#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// The block walker of the picture control: it does not decode images, it only
// finds where each frame's blocks start and end, so that every frame can be
// cut out as a GIF of its own.
namespace gifblocks {

struct FrameCut {
    std::vector<std::uint8_t> gif;  // header, global table, the frame's blocks, trailer
    int left = 0, top = 0, width = 0, height = 0;
    int delay = -1;    // hundredths of a second; -1 without a graphic control block
    int disposal = 0;  // the disposal method
};

class Walker {
public:
    Walker(const std::uint8_t* data, std::size_t size);
    bool IsGif() const { return gif_; }
    std::size_t GlobalTableSize() const { return tableSize_; }  // bytes
    int Width() const { return width_; }
    int Height() const { return height_; }
    std::optional<std::uint32_t> BackgroundRgb() const { return background_; }  // 0x00RRGGBB
    // The frames counted by skipping graphic blocks until a skip fails.
    int CountFrames() const;
    // Every frame as a GIF of its own, in file order.
    std::vector<FrameCut> CutFrames() const;

private:
    long blockLength(std::size_t at) const;
    long subBlocks(std::size_t at) const;
    bool skipGraphic(std::size_t& at, FrameCut* cut) const;

    const std::uint8_t* data_;
    std::size_t size_;
    bool gif_ = false;
    std::size_t tableSize_ = 0;
    int width_ = 0, height_ = 0;
    std::optional<std::uint32_t> background_;
};

}  // namespace gifblocks
