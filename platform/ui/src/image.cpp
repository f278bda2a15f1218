#include "platform/ui/image.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImageReader>

#include <chrono>
#include <fstream>
#include <iterator>
#include <mutex>
#include <unordered_map>

#include "internal.h"
#include "platform/file_status.h"
#include "platform/ui/resources.h"

namespace platform::ui {

struct Image::Impl {
    QImage image;
};

namespace detail {
QImage& ImageOf(Image& image) {
    return image.impl()->image;
}
const QImage& ImageOf(const Image& image) {
    return image.impl()->image;
}
}  // namespace detail

namespace {
// Pictures are kept in the two formats the drawing code paints fastest.
QImage normalised(QImage in) {
    if (in.isNull()) return in;
    return in.convertToFormat(in.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                   : QImage::Format_RGB32);
}
// The same few picture files are loaded at every window's making and many
// paints: each is decoded once and kept while its time, size and identity
// stay the same (a file replaced on disk is read again). QImage is shared
// copy on write, so a caller changing its copy leaves the kept one as it is.
// A file's time moves only by the file system's clock tick (up to seconds on
// some): one read within a tick of its last write keeps its bytes, and is
// trusted at a later load only while they are the file's bytes still.
class DecodedFiles {
public:
    static constexpr std::int64_t kSettledNs = 2'000'000'000;

    // The kept picture; `unsettled` gets the bytes it was decoded from when it
    // was read too soon after a write to be known by its status alone.
    bool Find(const std::string& path, const FileStatus& st, QImage& out, std::string& unsettled) {
        std::lock_guard<std::mutex> hold(lock_);
        auto it = files_.find(path);
        if (it == files_.end() || it->second.status.mtimeNs != st.mtimeNs || it->second.status.size != st.size ||
            it->second.status.identity != st.identity)
            return false;
        out = it->second.image;
        unsettled = it->second.bytes;
        return true;
    }
    // `bytes` given (non-empty) for a file read within a tick of its last write.
    void Keep(const std::string& path, const FileStatus& st, const QImage& image, std::string bytes = {}) {
        const auto size = std::size_t(image.sizeInBytes()) + bytes.size();
        if (size > kBytes / 8) return;  // a large picture is not kept
        std::lock_guard<std::mutex> hold(lock_);
        auto it = files_.find(path);
        if (it != files_.end()) {
            bytes_ -= std::size_t(it->second.image.sizeInBytes()) + it->second.bytes.size();
            files_.erase(it);
        }
        if (files_.size() >= kFiles || bytes_ + size > kBytes) {
            files_.clear();
            bytes_ = 0;
        }
        files_[path] = {st, image, std::move(bytes)};
        bytes_ += size;
    }

private:
    static constexpr std::size_t kFiles = 256;
    static constexpr std::size_t kBytes = std::size_t(32) << 20;
    std::size_t bytes_ = 0;
    struct Entry {
        FileStatus status;
        QImage image;
        std::string bytes;  // of an unsettled read
    };
    std::mutex lock_;
    std::unordered_map<std::string, Entry> files_;
};

DecodedFiles& decodedFiles() {
    static auto* kept = new DecodedFiles;  // for the life of the process
    return *kept;
}
}  // namespace

Image::Image() : impl_(std::make_unique<Impl>()) {}
Image::~Image() = default;
Image::Image(const Image& o) : impl_(std::make_unique<Impl>(*o.impl_)) {}
Image& Image::operator=(const Image& o) {
    if (this != &o) *impl_ = *o.impl_;
    return *this;
}
Image::Image(Image&& o) noexcept : impl_(std::make_unique<Impl>()) {
    std::swap(impl_, o.impl_);
}
Image& Image::operator=(Image&& o) noexcept {
    std::swap(impl_, o.impl_);
    return *this;
}

Image Image::Create(int width, int height, bool withAlpha) {
    Image img;
    if (width <= 0 || height <= 0) return img;
    img.impl_->image =
        QImage(width, height, withAlpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    img.impl_->image.fill(withAlpha ? QColor(Qt::transparent) : QColor(Qt::black));
    return img;
}

Image Image::FromArgb(int width, int height, const std::uint32_t* pixels) {
    Image img;
    if (width <= 0 || height <= 0 || !pixels) return img;
    QImage q(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        std::memcpy(q.scanLine(y), pixels + std::size_t(y) * std::size_t(width), std::size_t(width) * 4);
    img.impl_->image = q.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return img;
}

// Paths are the file system's own bytes, read and written as they are: no
// text conversion can change which file is meant.
bool Image::Load(const std::filesystem::path& file) {
    const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    const std::optional<FileStatus> st = GetFileStatus(file.string());
    const bool settled = st && now - st->mtimeNs >= DecodedFiles::kSettledNs;
    std::string kept;
    const bool found = st && decodedFiles().Find(file.string(), *st, impl_->image, kept);
    if (found && kept.empty()) return true;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        impl_->image = QImage();
        if (!file.empty()) ReportMissingPicture(file.string());
        return false;
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (found && bytes == kept) {
        if (settled) decodedFiles().Keep(file.string(), *st, impl_->image);
        return true;
    }
    if (LoadFromMemory(bytes.data(), bytes.size())) {
        if (st) decodedFiles().Keep(file.string(), *st, impl_->image, settled ? std::string() : std::move(bytes));
        return true;
    }
    ReportMissingPicture(file.string());
    return false;
}

bool Image::LoadFromMemory(const void* data, std::size_t size) {
    detail::EnsureApp();
    impl_->image = QImage();
    if (!data || size == 0) return false;
    QByteArray bytes(static_cast<const char*>(data), qsizetype(size));
    QBuffer buf(&bytes);
    buf.open(QIODevice::ReadOnly);
    QImageReader reader(&buf);
    reader.setDecideFormatFromContent(true);
    impl_->image = normalised(reader.read());
    return !impl_->image.isNull();
}

bool Image::LoadResource(int id) {
    const void* caller = __builtin_return_address(0);
    for (ResourceKind k : {ResourceKind::Bitmap, ResourceKind::Png, ResourceKind::Gif, ResourceKind::Icon})
        if (auto path = detail::FindResource(k, id, caller)) return Load(*path);
    impl_->image = QImage();
    ReportMissingPicture("bitmap " + std::to_string(id));
    return false;
}

void Image::Destroy() {
    impl_->image = QImage();
}
bool Image::IsNull() const {
    return impl_->image.isNull();
}
int Image::GetWidth() const {
    return impl_->image.width();
}
int Image::GetHeight() const {
    return impl_->image.height();
}
bool Image::HasAlpha() const {
    return impl_->image.hasAlphaChannel();
}

ColorRef Image::GetPixel(int x, int y) const {
    if (!impl_->image.rect().contains(x, y)) return 0xFFFFFFFF;
    return detail::FromQColor(impl_->image.pixelColor(x, y));
}

std::uint8_t Image::GetAlpha(int x, int y) const {
    if (!impl_->image.rect().contains(x, y)) return 0;
    return std::uint8_t(impl_->image.pixelColor(x, y).alpha());
}

std::uint32_t Image::GetArgb(int x, int y) const {
    if (!impl_->image.rect().contains(x, y)) return 0;
    return impl_->image.pixelColor(x, y).rgba();
}

void Image::Premultiply() {
    if (impl_->image.hasAlphaChannel() && impl_->image.format() != QImage::Format_ARGB32_Premultiplied)
        impl_->image = impl_->image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

Image Image::Copy(const Rect& part) const {
    Image out;
    out.impl_->image = impl_->image.copy(detail::ToQRect(part));
    return out;
}

bool Image::SavePng(const std::filesystem::path& file) const {
    std::vector<std::uint8_t> png = EncodePng();
    if (png.empty()) return false;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    return bool(out);
}

std::vector<std::uint8_t> Image::EncodePng() const {
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    if (impl_->image.isNull() || !impl_->image.save(&buf, "PNG")) return {};
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

}  // namespace platform::ui
