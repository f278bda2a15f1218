#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/types.h"

// Style bits of every code picture (the page sets only kStyleNoise).
inline constexpr std::uint32_t kStyleNoise = 0x1;
inline constexpr std::uint32_t kStyleDots = 0x100;
inline constexpr std::uint32_t kStyleRandomFont = 0x10000;
inline constexpr std::uint32_t kStyleBackground = 0x1000000;
extern std::atomic<std::uint32_t> ValidateCodeStyle;

// The picture maker: the code in white on a 50 x 20 picture, saved as a 24-bit
// BMP (3094 bytes).
class CCreateValidateCode {
public:
    static constexpr int kWidth = 50;
    static constexpr int kHeight = 20;
    static constexpr std::array<const char*, 23> kFaces{
        "Arial",       "Arial Narrow", "Batang", "BatangChe",      "Book Antiqua",     "Bookman Old Style",
        "Dotum",       "Garamond",     "Gulim",  "Kartika",        "Monotype Corsiva", "System",
        "方正姚体",    "仿宋_GB2312",  "黑体",   "华文新魏",       "华文行楷",         "隶书",
        "楷体_GB2312", "新宋体",       "幼圆",   "Lucida Console", "Monotype Corsiva"};

    CCreateValidateCode();
    virtual ~CCreateValidateCode() = default;

    enum class Background { Loaded, Unreadable, TooSmall };
    // The background picture (at least 50 x 20); nothing is kept otherwise.
    Background LoadBackground(const std::string& path);
    // Draws the code and saves the picture; false when the file could not be
    // written (an earlier file stays).
    bool CreatePicture(const std::string& path, const std::string& code);

    // The picture as last drawn: bottom-up rows, 0x00RRGGBB.
    const std::array<std::uint32_t, kWidth * kHeight>& Pixels() const { return pixels_; }
    const platform::ui::LogFont& TextFont() const { return font_; }

private:
    void FillNoise();
    void ScatterDots();
    void ScatterClusters();
    void PickFont();
    void CopyBackground();

    int bgWidth_ = 0;
    int bgHeight_ = 0;
    std::vector<platform::ui::ColorRef> background_;  // top-down rows
    std::array<std::uint32_t, kWidth * kHeight> pixels_{};
    platform::ui::LogFont font_;
};

// The process's one picture maker, made on first use.
CCreateValidateCode& GetValidateCodeMaker();

// The code steps' random numbers: the C library generator of the original
// platform (0 to 32767), whose range gives the noise its dark blue-green; seeded
// with a millisecond count.
void SeedCodeRandom();
int CodeRand();
