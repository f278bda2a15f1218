#pragma once

// Reading text off captured screen pictures: the black-and-white step and one
// OCR engine that lives as long as its owner. The engine's libraries stay
// inside this layer.

#include <filesystem>
#include <memory>
#include <string>

#include "platform/export.h"

namespace platform::ocr {

// Every pixel whose first three channels average above 128 becomes white,
// every other black; a fourth channel is kept. The file is loaded unchanged and
// written over. False when it cannot be read or written.
PLATFORM_API bool BinarizeFile(const std::filesystem::path& file);

enum class [[nodiscard]] OcrError { Ok, InitFailed, CannotOpen, UnsupportedImage, ProcessingFailed };
PLATFORM_API const char* OcrErrorText(OcrError e);

// The engine for the language "num": a num.traineddata on the data path is used
// as it is; without one the system's English data reads digits only (the
// whitelist, the setting SUITE_OCR_WHITELIST when set), so that amounts come
// out as numbers. The page separator is off.
class PLATFORM_API OcrEngine {
public:
    OcrEngine();
    ~OcrEngine();
    OcrEngine(const OcrEngine&) = delete;
    OcrEngine& operator=(const OcrEngine&) = delete;

    // Starts the engine once; later calls with the same path keep it.
    OcrError Init(const std::string& dataPath, const std::string& language = "num");
    bool ready() const;
    // Which data it runs on: "num" or "eng+whitelist".
    std::string mode() const;
    // The text of the picture in GBK.
    OcrError Recognize(const std::filesystem::path& file, std::string& text);

    static const char* DefaultWhitelist();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform::ocr
