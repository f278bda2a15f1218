#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/ui/image.h"
#include "platform/ui/window.h"

// Helpers of the programs that render windows into build/screens.
namespace testkit {

// Gets a screens program ready before its first window: drawing offscreen,
// pictures found under `folder`, every message box answered OK. Returns
// `<folder>/assets/<name>`, made anew, for the program's own files.
std::filesystem::path PrepareScreens(const std::filesystem::path& folder, const std::string& name);

// Writes `<folder>/<name>.png` of a window after letting it paint; counts what it wrote.
class ScreenShots {
public:
    ScreenShots(std::filesystem::path folder, std::string program);
    bool Shot(platform::ui::Window& w, const std::string& name);
    int written() const { return written_; }
    const std::filesystem::path& folder() const { return folder_; }

private:
    std::filesystem::path folder_;
    std::string program_;
    int written_ = 0;
};

// A stand-in skin picture: a vertical gradient between two colours (0xRRGGBB)
// with a darker rim, all pixels of the given alpha.
platform::ui::Image GradientPicture(int width, int height, std::uint32_t top, std::uint32_t bottom,
                                    std::uint8_t alpha = 255);

// A stand-in for bitmap resource `id`: a GradientPicture written as
// `<folder>/assets/<prefix><id>.png` and registered under that id.
void StandInBitmap(const std::filesystem::path& folder, const std::string& prefix, int id, int width,
                   int height, std::uint32_t top, std::uint32_t bottom);

}  // namespace testkit
