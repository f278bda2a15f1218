#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/dc.h"
#include "platform/ui/resources.h"

// A static that holds one picture's bytes (any format the layer decodes) and
// draws it stretched over its whole client area, decoding it at every paint.
class CPictureCtrl : public platform::ui::Static {
public:
    // Error codes kept by the loads (the system's numbers).
    static constexpr int kErrorSuccess = 0;
    static constexpr int kErrorFileNotFound = 2;
    static constexpr int kErrorAccessDenied = 5;
    static constexpr int kErrorInvalidAddress = 487;

    CPictureCtrl();
    ~CPictureCtrl() override;

    // Each load first drops the picture held; nonzero on success.
    int LoadFromStream(std::istream* source);
    int LoadFromData(const void* data, std::size_t size);
    int LoadFromFile(const std::string& path);
    // 0 without an error code when the resource is missing or empty.
    int LoadFromResource(platform::ui::ResourceKind kind, int id);
    void FreeImage();
    // Draws the picture on `dc` as a paint does; false when none is held.
    bool PaintBackground(platform::ui::Dc& dc);

    bool IsLoaded() const { return loaded_; }
    std::size_t GetDataSize() const { return bytes_.size(); }
    int GetLastError() const { return lastError_; }

protected:
    void OnPaint() override;

private:
    int finishLoad(bool ok, int error);
    void draw(platform::ui::Dc& dc);

    std::vector<std::uint8_t> bytes_;
    bool loaded_ = false;
    int lastError_ = kErrorSuccess;
};
