#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace padlink {

// C++17 has no span: a read-only run of bytes.
struct ByteView {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;

    ByteView() = default;
    ByteView(const std::uint8_t* d, std::size_t n) : data(d), size(n) {}
    ByteView(const void* d, std::size_t n) : data(static_cast<const std::uint8_t*>(d)), size(n) {}
    explicit ByteView(std::string_view s) : ByteView(s.data(), s.size()) {}
};

// Takes n bytes off the front, or nothing when fewer remain.
[[nodiscard]] inline std::optional<ByteView> take(ByteView& rest, std::size_t n) {
    if (n > rest.size) return std::nullopt;
    ByteView head{rest.data, n};
    rest.data += n;
    rest.size -= n;
    return head;
}

}  // namespace padlink
