#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/types.h"

namespace platform::ui {

// A picture: decoded from PNG, JPEG, BMP or GIF (the first frame), made from
// pixels, or drawn into through a MemoryDc. Copies share pixels until written.
class PLATFORM_API Image {
public:
    Image();
    ~Image();
    Image(const Image&);
    Image& operator=(const Image&);
    Image(Image&&) noexcept;
    Image& operator=(Image&&) noexcept;

    // A blank picture (transparent black when withAlpha, else black).
    static Image Create(int width, int height, bool withAlpha = true);
    // Pixels as 0xAARRGGBB, row by row (not premultiplied).
    static Image FromArgb(int width, int height, const std::uint32_t* pixels);

    bool Load(const std::filesystem::path& file);
    bool LoadFromMemory(const void* data, std::size_t size);
    // A picture of the resource table (bitmap, png... of that id).
    bool LoadResource(int id);
    void Destroy();

    bool IsNull() const;
    int GetWidth() const;
    int GetHeight() const;
    bool HasAlpha() const;

    ColorRef GetPixel(int x, int y) const;      // 0x00BBGGRR
    std::uint8_t GetAlpha(int x, int y) const;  // 255 without alpha
    std::uint32_t GetArgb(int x, int y) const;  // 0xAARRGGBB, not premultiplied

    // Stores the colours multiplied by alpha, as drawing with alpha blending
    // expects; the picture looks the same when drawn.
    void Premultiply();

    Image Copy(const Rect& part) const;
    bool SavePng(const std::filesystem::path& file) const;
    std::vector<std::uint8_t> EncodePng() const;

    struct Impl;
    Impl* impl() const { return impl_.get(); }

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform::ui
