#include "testkit/screen_shots.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "platform/ui/app.h"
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

platform::ui::Image GradientPicture(int w, int h, std::uint32_t top, std::uint32_t bottom,
                                    std::uint8_t alpha) {
    std::vector<std::uint32_t> px(std::size_t(w) * std::size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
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

void StandInBitmap(const std::filesystem::path& folder, const std::string& prefix, int id, int width,
                   int height, std::uint32_t top, std::uint32_t bottom) {
    const std::string name = prefix + std::to_string(id) + ".png";
    GradientPicture(width, height, top, bottom).SavePng(folder / "assets" / name);
    platform::ui::RegisterResource(platform::ui::ResourceKind::Bitmap, id, "assets/" + name);
}

std::filesystem::path PrepareScreens(const std::filesystem::path& folder, const std::string& name) {
    const std::filesystem::path own = folder / "assets" / name;
    std::filesystem::remove_all(own);
    std::filesystem::create_directories(own);
    RenderOffscreen();
    platform::ui::InitUi();
    platform::ui::SetResourceBase(folder);
    platform::ui::SetMessageBoxHook([](const platform::ui::MessageBoxCall&) { return platform::ui::IDOK; });
    return own;
}

}  // namespace testkit
