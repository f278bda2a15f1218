#include "checkoutslip/qr_image.h"

#include <qrencode.h>

#include <memory>
#include <vector>

#include "base/daily_log.h"

platform::ui::Image MakeQrImage(const std::string& text) {
    std::unique_ptr<QRcode, void (*)(QRcode*)> code(QRcode_encodeString(text.c_str(), 0, QR_ECLEVEL_L, QR_MODE_8, 1),
                                                    QRcode_free);
    if (!code || code->width <= 0) {
        WriteLog("信息", "生成二维码失败");
        return {};
    }
    const int w = code->width;
    std::vector<std::uint32_t> pixels(std::size_t(w) * std::size_t(w), 0xFFFFFFFFu);
    for (int i = 0; i < w * w; ++i)
        if (code->data[i] & 1) pixels[std::size_t(i)] = 0xFF000000u;  // a dark module
    return platform::ui::Image::FromArgb(w, w, pixels.data());
}
