#include "kiosk/frame.h"

#include <gtest/gtest.h>

#include "kiosk/device_link.h"

using namespace kiosk;

namespace {

std::vector<Frame> FeedAll(FrameDecoder& d, const Bytes& bytes) {
    std::vector<Frame> out;
    Frame f;
    for (std::uint8_t b : bytes)
        if (d.feed(b, f)) out.push_back(f);
    return out;
}

TEST(KioskFrame, DecodesByteByByteAndDropsBadFrames) {
    const Bytes good = EncodeFrame(0x92, {0x00, 0x41, 0x42});
    EXPECT_EQ(good, (Bytes{0x02, 0x00, 0x04, 0x92, 0x00, 0x41, 0x42, 0x04 ^ 0x92 ^ 0x41 ^ 0x42, 0x03}));
    const Bytes badLrc{0x02, 0x00, 0x04, 0x92, 0x00, 0x41, 0x42, 0x04 ^ 0x92 ^ 0x41 ^ 0x42 ^ 0x01, 0x03};
    const Bytes noEtx{0x02, 0x00, 0x04, 0x92, 0x00, 0x41, 0x42, 0x04 ^ 0x92 ^ 0x41 ^ 0x42, 0x04};
    const struct {
        const char* what;
        Bytes line;
        std::size_t frames, dropped;
    } cases[] = {
        {"one frame", good, 1, 0},
        {"noise before it", [&] { Bytes b{0x55, 0xAA}; b.insert(b.end(), good.begin(), good.end()); return b; }(), 1, 0},
        {"bad check, then a good frame", [&] { Bytes b = badLrc; b.insert(b.end(), good.begin(), good.end()); return b; }(), 1, 1},
        {"no end byte", noEtx, 0, 1},
        {"length zero", Bytes{0x02, 0x00, 0x00}, 0, 1},
        {"length past the ceiling", Bytes{0x02, 0x08, 0x01}, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FrameDecoder d;
        const auto frames = FeedAll(d, c.line);
        EXPECT_EQ(frames.size(), c.frames);
        EXPECT_EQ(d.dropped(), c.dropped);
        if (!frames.empty()) {
            EXPECT_EQ(frames[0].cmd, 0x92);
            EXPECT_EQ(frames[0].data, (Bytes{0x00, 0x41, 0x42}));
        }
    }
    EXPECT_TRUE(EncodeFrame(1, Bytes(kMaxFrameBody)).empty());
}

TEST(KioskFrame, DevicePathsNameTheirPort) {
    const struct {
        const char* path;
        int com;
    } cases[] = {{"\\\\.\\COM3", 3}, {"COM12", 12}, {"\\\\.\\COM0", 0}, {"\\\\.\\COM256", 0},
                 {"\\\\.\\COM", 0},  {"/dev/ttyS0", 0}, {"\\\\.\\COM1x", 0}, {nullptr, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path ? c.path : "null");
        EXPECT_EQ(ComNumberOf(c.path), c.com);
    }
}

}  // namespace
