/*
 * Puts a table row on disk as a picture and lists the rows' resource ids in one text table per
 * module. The file extension picks the path: an animation is drawn as frames and encoded by the
 * GIF writer, while other formats are drawn once and encoded by Qt in memory. Encoders report
 * failure as empty bytes, which are tested before the target file is opened.
 */
#include "picture_files.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageWriter>

#include <fstream>
#include <map>

#include "draw.h"
#include "gif_writer.h"

namespace pictures {

namespace {

bool WriteBytes(const std::filesystem::path& file, const char* data, std::size_t size) {
    // A failed open leaves the stream in a failed state, so the write does nothing and the result
    // is false.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(data, std::streamsize(size));
    return bool(out);
}

QByteArray Encode(const QImage& img, const char* format) {
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    QImageWriter writer(&buf, format);
    if (!writer.write(img)) return {};
    return bytes;
}

}  // namespace

bool WritePicture(const Entry& e, const std::filesystem::path& programDir) {
    const std::filesystem::path file = programDir / e.file;
    std::error_code ec;
    // The error code keeps this from throwing; a missing directory then shows up as a failed
    // write.
    std::filesystem::create_directories(file.parent_path(), ec);
    const std::string ext = file.extension().string();
    if (ext == ".gif") {
        const std::vector<std::uint8_t> gif = EncodeGif(DrawFrames(e), 12);
        return !gif.empty() && WriteBytes(file, reinterpret_cast<const char*>(gif.data()), gif.size());
    }
    const QImage img = Draw(e);
    QByteArray bytes;
    if (ext == ".bmp") {
        bytes = Encode(img.convertToFormat(QImage::Format_RGB888), "bmp");
    } else if (ext == ".ico" || ext == ".cur") {
        bytes = Encode(img.convertToFormat(QImage::Format_ARGB32), "ico");
        // A cursor file is an icon file of type 2 whose entries hold the hot
        // spot where an icon holds planes and bit depth.
        if (ext == ".cur" && bytes.size() > 22) {
            // The type field starts at byte 2. The first entry starts at byte 6, after the header,
            // and its planes and bit depth are bytes 10 to 13; 22 is the header plus one 16-byte
            // entry.
            bytes[2] = 2;
            for (int i = 10; i < 14; ++i) bytes[i] = 0;
        }
    } else {
        bytes = Encode(img, "png");
    }
    return !bytes.isEmpty() && WriteBytes(file, bytes.constData(), std::size_t(bytes.size()));
}

std::vector<std::filesystem::path> WriteResourceTables(const std::vector<Entry>& entries,
                                                       const std::filesystem::path& programDir) {
    std::map<std::string, std::string> tables;
    // Lines keep the order of the rows within a module, and a picture with several ids gets a line
    // for each.
    for (const Entry& e : entries)
        for (const ResourceId& r : e.resources)
            tables[r.module] += r.kind + " " + std::to_string(r.id) + " " + e.file + "\n";
    std::vector<std::filesystem::path> written;
    for (const auto& [module, lines] : tables) {
        const std::filesystem::path file = programDir / "image" / (module + ".tsv");
        const std::string text =
            "# " + module + "'s pictures by resource id (made by picturemaker)\n" + lines;
        if (WriteBytes(file, text.data(), text.size())) written.push_back(file);
    }
    return written;
}

}  // namespace pictures
