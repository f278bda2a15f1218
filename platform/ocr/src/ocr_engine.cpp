/*
 * Wraps one Tesseract engine that reads a picture file as a single line of text and returns it in
 * GBK. Init chooses between the caller's own trained data and the system's English data narrowed
 * by a whitelist, and has to succeed before Recognize does any work. The engine is then reused
 * from picture to picture until the path changes or the owner goes.
 */
#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>

#include <cstdio>
#include <cstdlib>

#include "platform/ocr/ocr.h"
#include "platform/text.h"

namespace platform::ocr {

namespace {
// Digits, the decimal point, the thousands comma and both yuan signs (UTF-8).
constexpr const char* kWhitelist = "0123456789.,\xEF\xBF\xA5\xC2\xA5";

// Looks in the folder itself and in its tessdata subfolder; an empty path means the current
// directory. With the error code, an unreadable folder counts as having no data and throws
// nothing.
bool HasNumData(const std::string& dataPath) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path base = dataPath.empty() ? fs::current_path(ec) : fs::path(dataPath);
    return fs::exists(base / "num.traineddata", ec) || fs::exists(base / "tessdata" / "num.traineddata", ec);
}
}  // namespace

struct OcrEngine::Impl {
    tesseract::TessBaseAPI api;
    bool ready = false;
    std::string path, mode;
};

OcrEngine::OcrEngine() : impl_(std::make_unique<Impl>()) {}

OcrEngine::~OcrEngine() {
    if (impl_->ready) impl_->api.End();
}

const char* OcrEngine::DefaultWhitelist() { return kWhitelist; }

bool OcrEngine::ready() const { return impl_->ready; }
std::string OcrEngine::mode() const { return impl_->mode; }

OcrError OcrEngine::Init(const std::string& dataPath, const std::string& language) {
    if (impl_->ready && impl_->path == dataPath) return OcrError::Ok;
    if (impl_->ready) impl_->api.End();
    // Cleared before the new start, so after a failed one Recognize refuses to run.
    impl_->ready = false;
    int rc = -1;
    if (language != "num" || HasNumData(dataPath)) {
        rc = impl_->api.Init(dataPath.c_str(), language.c_str(), tesseract::OEM_DEFAULT);
        impl_->mode = language;
    } else {
        // The system's English data from its own folder.
        rc = impl_->api.Init(nullptr, "eng", tesseract::OEM_DEFAULT);
        const char* list = std::getenv("SUITE_OCR_WHITELIST");
        // A setting that is present but empty counts as not set.
        if (rc == 0) impl_->api.SetVariable("tessedit_char_whitelist", list && *list ? list : kWhitelist);
        impl_->mode = "eng+whitelist";
    }
    if (rc != 0) return OcrError::InitFailed;
    impl_->api.SetVariable("page_separator", "");
    impl_->api.SetPageSegMode(tesseract::PSM_SINGLE_LINE);
    impl_->path = dataPath;
    impl_->ready = true;
    return OcrError::Ok;
}

OcrError OcrEngine::Recognize(const std::filesystem::path& file, std::string& text) {
    text.clear();
    if (!impl_->ready) return OcrError::InitFailed;
    // pixRead returns null for a missing file and for an unknown format alike; opening the file
    // first tells the two apart.
    if (std::FILE* f = std::fopen(file.string().c_str(), "rb")) {
        std::fclose(f);
    } else {
        return OcrError::CannotOpen;
    }
    Pix* pix = pixRead(file.string().c_str());
    if (!pix) return OcrError::UnsupportedImage;
    impl_->api.SetImage(pix);
    char* utf8 = impl_->api.GetUTF8Text();
    pixDestroy(&pix);
    if (!utf8) return OcrError::ProcessingFailed;
    text = Utf8ToGbk(utf8).text;
    // Tesseract hands over an array made with new[], which the caller has to free.
    delete[] utf8;
    // Drops this picture's image and results but keeps the loaded language data for the next call.
    impl_->api.Clear();
    return OcrError::Ok;
}

const char* OcrErrorText(OcrError e) {
    switch (e) {
        case OcrError::Ok: return "ok";
        case OcrError::InitFailed: return "init faile";
        case OcrError::CannotOpen: return "Cannot open input file";
        case OcrError::UnsupportedImage: return "Unsupported image type.\n";
        case OcrError::ProcessingFailed: return "Error during processing.\n";
    }
    return "";
}

}  // namespace platform::ocr
