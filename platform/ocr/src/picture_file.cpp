// The black-and-white step's own module: OpenCV's picture codecs bring about
// a hundred libraries whose loading and set-up took most of a program's start.
// Only a process that reads a screen loads them, when it first needs them.
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include "platform/export.h"

extern "C" PLATFORM_API int platform_ocr_binarize_file(const char* path) {
    cv::Mat src = cv::imread(path, cv::IMREAD_UNCHANGED);
    if (src.empty() || src.depth() != CV_8U || src.channels() < 3) return 0;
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
        return cv::imwrite(path, out) ? 1 : 0;
    } catch (const cv::Exception&) {
        return 0;
    }
}
