/*
 * Copies the picture into a gray buffer with a white border and has zbar scan it for QR codes
 * only. Scanner and image live for one call, so calls share no state.
 */
#include "qr_decode.h"

#include <zbar.h>

#include <vector>

using namespace zbar;  // the C interface, placed in this namespace for C++

std::string DecodeQr(const platform::ui::Image& picture) {
    const int margin = 16;
    // A code of one pixel a module is read at four.
    const int scale = picture.GetWidth() < 120 ? 4 : 1;
    const int w = picture.GetWidth() * scale + 2 * margin, h = picture.GetHeight() * scale + 2 * margin;
    std::vector<unsigned char> gray(std::size_t(w) * std::size_t(h), 255);
    for (int y = 0; y < picture.GetHeight() * scale; ++y)
        for (int x = 0; x < picture.GetWidth() * scale; ++x) {
            const platform::ui::ColorRef c = picture.GetPixel(x / scale, y / scale);
            // The weights add up to 1000, so white gives exactly 255 and fits the byte.
            const int luma = (int(c & 0xFF) * 299 + int((c >> 8) & 0xFF) * 587 + int((c >> 16) & 0xFF) * 114) / 1000;
            gray[std::size_t(y + margin) * std::size_t(w) + std::size_t(x + margin)] = static_cast<unsigned char>(luma);
        }
    zbar_image_scanner_t* scanner = zbar_image_scanner_create();
    // Everything off first, then QR on; the reverse order would disable QR too.
    zbar_image_scanner_set_config(scanner, ZBAR_NONE, ZBAR_CFG_ENABLE, 0);
    zbar_image_scanner_set_config(scanner, ZBAR_QRCODE, ZBAR_CFG_ENABLE, 1);
    zbar_image_t* image = zbar_image_create();
    zbar_image_set_format(image, zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(image, unsigned(w), unsigned(h));
    // No cleanup handler: gray keeps ownership and must outlive the scan.
    zbar_image_set_data(image, gray.data(), gray.size(), nullptr);
    std::string text;
    if (zbar_scan_image(scanner, image) > 0) {
        const zbar_symbol_t* symbol = zbar_image_first_symbol(image);
        if (symbol) text.assign(zbar_symbol_get_data(symbol), zbar_symbol_get_data_length(symbol));
    }
    // The text is copied by now; the symbol's data goes with the image.
    zbar_image_destroy(image);
    zbar_image_scanner_destroy(scanner);
    return text;
}
