#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include "platform/ocr/ocr.h"

namespace platform::ocr {

bool BinarizeFile(const std::filesystem::path& file) {
    cv::Mat src = cv::imread(file.string(), cv::IMREAD_UNCHANGED);
    if (src.empty() || src.depth() != CV_8U || src.channels() < 3) return false;
    cv::Mat out = src.clone();
    const int channels = src.channels();
    for (int y = 0; y < src.rows; ++y) {
        const unsigned char* s = src.ptr<unsigned char>(y);
        unsigned char* d = out.ptr<unsigned char>(y);
        for (int x = 0; x < src.cols; ++x) {
            const unsigned char* p = s + x * channels;
            const unsigned char v = (p[0] + p[1] + p[2]) / 3 > 128 ? 255 : 0;
            d[x * channels] = d[x * channels + 1] = d[x * channels + 2] = v;
        }
    }
    try {
        return cv::imwrite(file.string(), out);
    } catch (const cv::Exception&) {
        return false;
    }
}

}  // namespace platform::ocr
