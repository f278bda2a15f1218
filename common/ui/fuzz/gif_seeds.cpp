// gif_seeds <folder>: writes the GIF reader's fuzz seeds, the shapes the
// mutations start from: a one-pixel picture, and a looping picture of two
// frames whose second is interlaced and cleared to the background.
#include <cstdio>
#include <fstream>
#include <string>

#include "gif_maker.h"

namespace {

bool write(const std::string& file, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: gif_seeds <folder>\n");
        return 2;
    }
    const std::string dir = argv[1];
    const std::vector<gif::Rgb> palette = {{255, 255, 255}, {0, 0, 0}};
    giftest::FrameLayout first;
    first.width = first.height = 1;
    first.pixels = {0};
    first.control = first.transparent = true;
    giftest::FrameLayout second = first;
    second.interlaced = true;
    second.disposalMethod = 2;
    second.delay = 10;
    second.transparentIndex = 1;
    std::vector<std::uint8_t> looping = giftest::makeGif(1, 1, palette, {first, second});
    // The loop block goes after the screen descriptor and its table of two colours.
    const std::uint8_t loop[] = {0x21, 0xFF, 11,  'N', 'E', 'T', 'S', 'C', 'A', 'P',
                                 'E',  '2',  '.', '0', 3,   1,   0,   0,   0};
    looping.insert(looping.begin() + 13 + 6, std::begin(loop), std::end(loop));
    const bool ok = write(dir + "/one_pixel.gif", giftest::makeGif(1, 1, palette, {first})) &&
                    write(dir + "/two_frames_interlaced.gif", looping);
    if (!ok) std::fprintf(stderr, "gif_seeds: cannot write into %s\n", dir.c_str());
    return ok ? 0 : 1;
}
