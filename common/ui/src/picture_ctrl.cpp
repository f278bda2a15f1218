#include "commonui/picture_ctrl.h"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>

#include "platform/ui/resources.h"
#include "platform/ui/image.h"

namespace ui = platform::ui;

CPictureCtrl::CPictureCtrl() = default;

CPictureCtrl::~CPictureCtrl() {
    FreeImage();
}

void CPictureCtrl::FreeImage() {
    loaded_ = false;
    bytes_.clear();
    bytes_.shrink_to_fit();
}

int CPictureCtrl::finishLoad(bool ok, int error) {
    lastError_ = error;
    if (!ok) {
        FreeImage();
        return 0;
    }
    loaded_ = true;
    if (IsWindow()) RedrawWindow();
    return 1;
}

int CPictureCtrl::LoadFromStream(std::istream* source) {
    FreeImage();
    lastError_ = kErrorSuccess;
    if (!source) return finishLoad(false, kErrorInvalidAddress);
    source->clear();
    source->seekg(0, std::ios::beg);
    bytes_.assign(std::istreambuf_iterator<char>(*source), std::istreambuf_iterator<char>());
    return finishLoad(!source->bad(), source->bad() ? kErrorInvalidAddress : kErrorSuccess);
}

int CPictureCtrl::LoadFromData(const void* data, std::size_t size) {
    FreeImage();
    lastError_ = kErrorSuccess;
    if (!data && size) return finishLoad(false, kErrorInvalidAddress);
    const auto* p = static_cast<const std::uint8_t*>(data);
    bytes_.assign(p, p + size);
    return finishLoad(true, kErrorSuccess);
}

int CPictureCtrl::LoadFromFile(const std::string& path) {
    FreeImage();
    lastError_ = kErrorSuccess;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!f && !path.empty()) ui::ReportMissingPicture(path);
    if (!f)
        return finishLoad(false, errno == ENOENT   ? kErrorFileNotFound
                                 : errno == EACCES ? kErrorAccessDenied
                                                   : errno);
    std::uint8_t piece[1024];
    std::size_t n;
    while ((n = std::fread(piece, 1, sizeof piece, f.get())) > 0)
        bytes_.insert(bytes_.end(), piece, piece + n);
    return finishLoad(!std::ferror(f.get()), std::ferror(f.get()) ? errno : kErrorSuccess);
}

int CPictureCtrl::LoadFromResource(ui::ResourceKind kind, int id) {
    FreeImage();
    lastError_ = kErrorSuccess;
    auto path = ui::ResourcePath(kind, id);
    if (!path) return 0;
    std::ifstream in(*path, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty()) return 0;
    bytes_ = std::move(bytes);
    return finishLoad(true, kErrorSuccess);
}

void CPictureCtrl::draw(ui::Dc& dc) {
    ui::Image img;
    // An image that cannot be decoded draws nothing.
    if (!img.LoadFromMemory(bytes_.data(), bytes_.size())) return;
    dc.DrawImage(img, GetClientRect());  // stretched, the aspect ratio not kept
}

bool CPictureCtrl::PaintBackground(ui::Dc& dc) {
    if (!loaded_) return false;
    draw(dc);
    return true;
}

void CPictureCtrl::OnPaint() {
    ui::PaintDc dc(this);
    if (loaded_) draw(dc);
}
