/*
 * Renders windows to PNG files and prepares the pictures they draw with. PrepareScreens comes
 * first: it empties the program's asset folder, starts the UI offscreen and calls ShipPictures,
 * which fills that folder and makes it the resource base. ScreenShots then writes one file per
 * shot, and NoPictureMissing reports at the end what was looked up in vain since ShipPictures
 * reset the count.
 */
#include "testkit/screen_shots.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "platform/ui/app.h"
#include "platform/ui/dc.h"
#include "platform/ui/menu.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/resources.h"
#include "platform/ui/testing.h"
#include "testkit/offscreen.h"

namespace testkit {

ScreenShots::ScreenShots(std::filesystem::path folder, std::string program)
    : folder_(std::move(folder)), program_(std::move(program)) {
    std::filesystem::create_directories(folder_);
}

bool ScreenShots::Shot(platform::ui::Window& w, const std::string& name) {
    platform::ui::PumpMessagesFor(std::chrono::milliseconds(30));
    if (platform::ui::testing::RenderToPng(w.GetSafeHwnd(), folder_ / (name + ".png"))) {
        ++written_;
        return true;
    }
    std::fprintf(stderr, "%s: could not write %s\n", program_.c_str(), name.c_str());
    return false;
}

bool ScreenShots::ShotWithMenu(platform::ui::Window& w, const std::string& name, const std::function<void()>& open) {
    namespace ui = platform::ui;
    std::vector<ui::MenuItem> items;
    ui::Point at;
    bool opened = false;
    // The hook writes to this function's locals by reference, so the previous one must be back in
    // place before returning. If several menus open, the last one is drawn.
    auto previous = ui::SetPopupMenuHook([&](const std::vector<ui::MenuItem>& shown, ui::Point screen) {
        items = shown;
        at = screen;
        opened = true;
        return 0u;  // dismissed: the picture is all that is wanted
    });
    open();
    // A menu that opens from a queued message, not directly inside open(), still meets the hook
    // here.
    ui::PumpMessagesFor(std::chrono::milliseconds(30));
    ui::SetPopupMenuHook(std::move(previous));
    const std::filesystem::path menuFile = folder_ / ("." + name + "_menu.png");
    ui::Image menu, window = ui::testing::Render(w.GetSafeHwnd());
    const bool drawn = opened && ui::testing::RenderPopupMenu(items, menuFile.string()) && menu.Load(menuFile);
    // Removed before the result is checked, so a failed shot leaves no intermediate file either.
    std::filesystem::remove(menuFile);
    if (!drawn || window.IsNull()) {
        std::fprintf(stderr, "%s: no menu opened for %s\n", program_.c_str(), name.c_str());
        return false;
    }
    // The menu's position arrives in screen coordinates, while the window's picture is drawn on in
    // client coordinates.
    w.ScreenToClient(at);
    {
        ui::MemoryDc dc(window);
        dc.DrawImage(menu, at.x, at.y);
    }
    if (!window.SavePng(folder_ / (name + ".png"))) return false;
    ++written_;
    return true;
}

platform::ui::Image GradientPicture(int w, int h, std::uint32_t top, std::uint32_t bottom,
                                    std::uint8_t alpha) {
    std::vector<std::uint32_t> px(std::size_t(w) * std::size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Blends one colour channel at the given bit shift. With top 0, bottom 100 and height
            // 5, row 2 gets 100 * 2 / 4 = 50; the last row reaches 100, and the rim cuts it to 75.
            // The max keeps a height of 1 from dividing by zero.
            auto mix = [&](int shift) {
                const int a = int((top >> shift) & 0xFF), b = int((bottom >> shift) & 0xFF);
                int v = a + (b - a) * y / std::max(1, h - 1);
                if (x == 0 || y == 0 || x == w - 1 || y == h - 1) v = v * 3 / 4;
                return std::uint32_t(v) << shift;
            };
            px[std::size_t(y) * std::size_t(w) + std::size_t(x)] =
                (std::uint32_t(alpha) << 24) | mix(16) | mix(8) | mix(0);
        }
    return platform::ui::Image::FromArgb(w, h, px.data());
}

void ShipPictures(const std::filesystem::path& programDir, std::initializer_list<const char*> modules) {
    namespace fs = std::filesystem;
    const fs::path shipped = fs::path(SUITE_BIN_DIR) / "image";
    std::error_code ec;
    // Compared in resolved form, so a different spelling of the bin folder is recognised and its
    // pictures are not copied onto themselves.
    if (fs::weakly_canonical(programDir, ec) != fs::weakly_canonical(SUITE_BIN_DIR, ec)) {
        fs::create_directories(programDir / "image", ec);
        fs::copy(shipped, programDir / "image", fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
        if (ec) std::fprintf(stderr, "could not copy the pictures into %s\n", programDir.string().c_str());
    }
    platform::ui::SetResourceBase(programDir);
    // Tables are read from the copy in programDir, so this has to follow the copying above.
    for (const char* m : modules) platform::ui::LoadResourceTable(programDir / "image" / (std::string(m) + ".tsv"));
    platform::ui::ResetMissingPictures();
}

bool NoPictureMissing(const std::string& program) {
    for (const std::string& name : platform::ui::MissingPictures())
        std::fprintf(stderr, "%s: picture not found: %s\n", program.c_str(), name.c_str());
    return platform::ui::MissingPictureCount() == 0;
}

std::filesystem::path PrepareScreens(const std::filesystem::path& folder, const std::string& name) {
    const std::filesystem::path own = folder / "assets" / name;
    std::filesystem::remove_all(own);
    std::filesystem::create_directories(own);
    // Qt reads its platform choice when the application object is created, so this must precede
    // InitUi.
    RenderOffscreen();
    platform::ui::InitUi();
    ShipPictures(own, {name.c_str()});
    // Without an automatic answer, a message box would wait for a user who isn't there.
    platform::ui::SetMessageBoxHook([](const platform::ui::MessageBoxCall&) { return platform::ui::IDOK; });
    return own;
}

}  // namespace testkit
