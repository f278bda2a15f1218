#include "checkoutslip/qr_image.h"

#include <qrencode.h>

#include <memory>
#include <vector>

#include "base/daily_log.h"

platform::ui::Image MakeQrImage(const std::string& text) {
    return MakeQrImage(text, QrLevel::Low, 1);
}

platform::ui::Image MakeQrImage(const std::string& text, QrLevel level, int scale) {
    std::unique_ptr<QRcode, void (*)(QRcode*)> code(
        QRcode_encodeString(text.c_str(), 0, level == QrLevel::High ? QR_ECLEVEL_H : QR_ECLEVEL_L, QR_MODE_8, 1),
        QRcode_free);
    if (!code || code->width <= 0) {
        WriteLog("信息", "生成二维码失败");
        return {};
    }
    const int w = code->width, side = w * scale;
    std::vector<std::uint32_t> pixels(std::size_t(side) * std::size_t(side), 0xFFFFFFFFu);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            if (code->data[(y / scale) * w + x / scale] & 1) pixels[std::size_t(y) * side + x] = 0xFF000000u;  // dark
    return platform::ui::Image::FromArgb(side, side, pixels.data());
}
