#include "snapreader/region_reader.h"

#include <algorithm>
#include <system_error>

#include "platform/ui/image.h"
#include "platform/ui/screen_capture.h"

namespace snapreader {

namespace ui = platform::ui;

ui::Dib24 GrabScreen(int cx, int cy, const std::filesystem::path& scratch) {
    ui::Image shot;
    if (ui::CaptureScreenToBmp(ui::Rect{0, 0, cx, cy}, scratch)) (void)shot.Load(scratch);
    std::error_code ec;
    std::filesystem::remove(scratch, ec);
    return ui::Dib24::FromImageClipped(shot, cx, cy);
}

bool CutRegion(const ui::Dib24& grab, const Region& selection, const std::filesystem::path& file,
               const RegionCleaner& clean) {
    std::error_code ec;
    std::filesystem::remove(file, ec);
    const int left = std::max(0, selection.left + 2), top = std::max(0, selection.top + 2);
    const int right = std::min(grab.Width(), selection.right), bottom = std::min(grab.Height(), selection.bottom);
    if (right <= left || bottom <= top) return false;
    ui::Dib24 cut(right - left, bottom - top);
    for (int y = top; y < bottom; ++y) {
        const std::uint8_t* from = grab.Bits() + (grab.Height() - 1 - y) * grab.RowSize() + left * 3;
        std::uint8_t* to = cut.Bits() + (cut.Height() - 1 - (y - top)) * cut.RowSize();
        std::copy(from, from + (right - left) * 3, to);
    }
    if (!ui::SaveBmp(cut, file)) return false;
    // A clean-up that fails leaves the region as captured for the recognition.
    if (clean) (void)clean(file);
    return true;
}

RegionText ReadRegion(const ui::Dib24& grab, const Region& selection, const std::filesystem::path& file,
                      const std::string& dataPath, const RegionCleaner& clean) {
    RegionText out;
    if (!CutRegion(grab, selection, file, clean)) return out;
    platform::ocr::OcrEngine engine;
    out.error = engine.Init(dataPath);
    if (out.error != platform::ocr::OcrError::Ok) return out;
    std::string text;
    out.error = engine.Recognize(file, text);
    if (text.size() > 1023) text.resize(1023);  // the result buffer's 1024 bytes
    if (out.error == platform::ocr::OcrError::Ok) out.text = TidyRecognizedText(text);
    return out;
}

}  // namespace snapreader
