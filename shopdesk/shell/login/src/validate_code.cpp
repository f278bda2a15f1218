#include "shell/validate_code.h"

#include <chrono>

#include "platform/ui/dc.h"
#include "platform/ui/dib.h"
#include "platform/ui/image.h"

namespace ui = platform::ui;

std::atomic<std::uint32_t> ValidateCodeStyle{0};

namespace {
std::uint32_t& codeSeed() {
    static std::uint32_t seed = 1;
    return seed;
}
}  // namespace

void SeedCodeRandom() {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count();
    codeSeed() = std::uint32_t(ms);
}

int CodeRand() {
    std::uint32_t& seed = codeSeed();
    seed = seed * 214013u + 2531011u;
    return int((seed >> 16) & 0x7FFF);
}

CCreateValidateCode::CCreateValidateCode() {
    font_.lfHeight = 15;
    font_.lfWidth = 10;
    font_.SetFaceName("新宋体");
}

void CCreateValidateCode::FillNoise() {
    SeedCodeRandom();
    for (auto& p : pixels_) {
        const unsigned r1 = unsigned(CodeRand()), r2 = unsigned(CodeRand());
        p = (r1 % 16777215u) & (r2 % 16777215u);
    }
}

void CCreateValidateCode::ScatterDots() {
    for (int i = 0; i < 99; ++i) pixels_[std::size_t(CodeRand() % 999)] = 0xFFFFFF;
}

void CCreateValidateCode::ScatterClusters() {
    SeedCodeRandom();
    for (int c = 0; c < 10; ++c) {
        const int col = CodeRand() % 34;
        const int row = CodeRand() % 4;
        for (int i = 0; i < 70; ++i) {
            const int dc = CodeRand() % 15;
            const int dr = CodeRand() % 15;
            const int at = (row + dr) * kWidth + col + dc;
            if (at >= 0 && at < kWidth * kHeight) pixels_[std::size_t(at)] = 0xFFFFFF;
        }
    }
}

void CCreateValidateCode::PickFont() {
    SeedCodeRandom();
    font_.SetFaceName(kFaces[std::size_t(CodeRand() % 22)]);
    font_.lfHeight = 20 + CodeRand() % 20;
    font_.lfWidth = 20 + CodeRand() % 15;
    font_.lfWeight = 100 * (CodeRand() % 7);
    font_.lfItalic = 1;
    font_.lfEscapement = CodeRand() % 80;
}

void CCreateValidateCode::CopyBackground() {
    if (bgWidth_ < kWidth || bgHeight_ < kHeight) return;
    for (int r = 0; r < kHeight; ++r)
        for (int c = 0; c < kWidth; ++c) {
            const ui::ColorRef bgr = background_[std::size_t(r) * std::size_t(bgWidth_) + std::size_t(c)];
            pixels_[std::size_t(r * kWidth + c)] = (bgr & 0xFF) << 16 | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
        }
}

CCreateValidateCode::Background CCreateValidateCode::LoadBackground(const std::string& path) {
    ui::Image image;
    if (!image.Load(path)) return Background::Unreadable;
    if (image.GetWidth() < kWidth || image.GetHeight() < kHeight) return Background::TooSmall;
    bgWidth_ = image.GetWidth();
    bgHeight_ = image.GetHeight();
    background_.resize(std::size_t(bgWidth_) * std::size_t(bgHeight_));
    for (int y = 0; y < bgHeight_; ++y)
        for (int x = 0; x < bgWidth_; ++x)
            background_[std::size_t(y) * std::size_t(bgWidth_) + std::size_t(x)] = image.GetPixel(x, y);
    return Background::Loaded;
}

bool CCreateValidateCode::CreatePicture(const std::string& path, const std::string& code) {
    pixels_.fill(0);
    const std::uint32_t style = ValidateCodeStyle;
    if (style & kStyleNoise) FillNoise();
    if (style & kStyleRandomFont) PickFont();
    if (style & kStyleBackground) CopyBackground();
    if (style & kStyleDots) ScatterDots();
    // Bottom-up 0x00RRGGBB rows into a top-down picture, the text drawn on it.
    std::array<std::uint32_t, kWidth * kHeight> argb{};
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            argb[std::size_t(y * kWidth + x)] =
                0xFF000000u | pixels_[std::size_t((kHeight - 1 - y) * kWidth + x)];
    ui::Image picture = ui::Image::FromArgb(kWidth, kHeight, argb.data());
    {
        ui::MemoryDc dc(picture);
        dc.SetBkMode(ui::TRANSPARENT);
        dc.SelectObject(ui::Font(font_));
        dc.SetTextColor(ui::Rgb(255, 255, 255));
        dc.TextOut(1, 1, code);
        picture = dc.GetImage();
    }
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            pixels_[std::size_t((kHeight - 1 - y) * kWidth + x)] = picture.GetArgb(x, y) & 0xFFFFFF;
    if (style & kStyleDots) ScatterClusters();
    ui::Dib24 dib(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const std::uint32_t p = pixels_[std::size_t((kHeight - 1 - y) * kWidth + x)];
            dib.SetPixel(x, y, ui::Rgb((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF));
        }
    return ui::SaveBmp(dib, path);
}

CCreateValidateCode& GetValidateCodeMaker() {
    static CCreateValidateCode& maker = *new CCreateValidateCode;
    return maker;
}
