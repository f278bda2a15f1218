#pragma once

// Reading a confirmed region: cut from the screen as it was frozen when the
// selection began, made black and white, read by the engine and tidied.

#include <filesystem>
#include <functional>
#include <string>

#include "platform/ocr/ocr.h"
#include "platform/ui/dib.h"
#include "snapreader/snap_settings.h"

namespace snapreader {

// The primary screen now, cx x cy pixels (black where the grab does not reach).
platform::ui::Dib24 GrabScreen(int cx, int cy, const std::filesystem::path& scratch);

// The black-and-white step of a cut region (a stand-in in tests); false when
// the file could not be cleaned.
using RegionCleaner = std::function<bool(const std::filesystem::path& file)>;

// The selection without its frame's left and top lines, cut out of `grab`
// into `file` and made black and white by `clean`. An earlier file is removed
// first, so an empty rectangle leaves none; false then. A failed clean-up
// leaves the cut as it was taken: still a region to read.
bool CutRegion(const platform::ui::Dib24& grab, const Region& selection, const std::filesystem::path& file,
               const RegionCleaner& clean = platform::ocr::BinarizeFile);

struct RegionText {
    std::string text;  // tidied
    platform::ocr::OcrError error = platform::ocr::OcrError::Ok;
};
// CutRegion, then a recognition by an engine started for it; an empty
// rectangle gives an empty text without an error.
RegionText ReadRegion(const platform::ui::Dib24& grab, const Region& selection, const std::filesystem::path& file,
                      const std::string& dataPath, const RegionCleaner& clean = platform::ocr::BinarizeFile);

}  // namespace snapreader
