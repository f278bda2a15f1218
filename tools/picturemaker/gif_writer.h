#pragma once

#include <cstdint>
#include <vector>

class QImage;

namespace pictures {

// An animated GIF (looping, `delayCs` hundredths of a second a frame) of
// frames of one size, in a fixed 256-colour palette.
std::vector<std::uint8_t> EncodeGif(const std::vector<QImage>& frames, int delayCs);

}  // namespace pictures
