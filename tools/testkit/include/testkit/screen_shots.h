#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>

#include "platform/ui/image.h"
#include "platform/ui/window.h"

// Helpers of the programs that render windows into build/screens.
namespace testkit {

// Gets a screens program ready before its first window: drawing offscreen,
// every message box answered OK. Returns `<folder>/assets/<name>`, made anew,
// for the program's own files, with the suite's pictures (ShipPictures) and
// the table of the module `name` that the program links in.
std::filesystem::path PrepareScreens(const std::filesystem::path& folder, const std::string& name);

// The suite's pictures as the build drew them (the program directory's
// image folder, with its id tables) copied into `programDir`, looked up there,
// and the count of missing pictures started anew. `modules` names the
// plug-ins and programs whose code this program links in: their code asks
// for ids from here rather than from their own file, so their tables are read.
void ShipPictures(const std::filesystem::path& programDir, std::initializer_list<const char*> modules = {});

// Prints every picture a window asked for and did not find; true when none was.
bool NoPictureMissing(const std::string& program);

// Writes `<folder>/<name>.png` of a window after letting it paint; counts what it wrote.
class ScreenShots {
public:
    ScreenShots(std::filesystem::path folder, std::string program);
    bool Shot(platform::ui::Window& w, const std::string& name);
    // The window with the pop-up menu it opens at a screen point: the menu is
    // asked for by `open` (a click, a command), caught as it opens, and drawn
    // over the window's picture where it shows. False when no menu opened.
    bool ShotWithMenu(platform::ui::Window& w, const std::string& name, const std::function<void()>& open);
    int written() const { return written_; }
    const std::filesystem::path& folder() const { return folder_; }

private:
    std::filesystem::path folder_;
    std::string program_;
    int written_ = 0;
};

// A picture for a test's own files: a vertical gradient between two colours
// (0xRRGGBB) with a darker rim, all pixels of the given alpha.
platform::ui::Image GradientPicture(int width, int height, std::uint32_t top, std::uint32_t bottom,
                                    std::uint8_t alpha = 255);

}  // namespace testkit
