#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Cuts a byte stream into whole JSON texts: a pushed notice may come split
// over reads or several in one read. Bytes outside an object or array (up to
// the next one) come out as one text of their own, which then fails to parse.
class JsonStreamSplitter {
public:
    static constexpr std::size_t kMaxValue = 1024 * 1024;
    explicit JsonStreamSplitter(std::size_t maxValue = kMaxValue) : max_(maxValue) {}

    // Appends the texts completed by these bytes; false when a value grows past
    // the ceiling (the stream is then out of step and the rest is dropped).
    [[nodiscard]] bool Feed(const char* data, std::size_t size, std::vector<std::string>& out);
    void Reset();

private:
    enum class State { Between, Junk, Value, String, Escape };
    State state_ = State::Between;
    int depth_ = 0;
    std::string value_;
    std::size_t max_;
};
