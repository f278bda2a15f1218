// XML text files: byte-order marks, the encoding a file names, and the notes
// that report what loading and saving did.
#include "xml/xml_text_file.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>
#include <vector>

#include "xml/xml_encoding.h"
#include "xml/xml_scanner.h"

namespace xml {

namespace {

// Ties a mark's bytes to the file flag and the encoding name. The length is stored because the
// zero that ends the literal is not part of the mark.
struct Bom {
    const char* name;
    const char* bytes;
    std::size_t length;
    std::uint32_t flag;
};
// Order matters when saving: if several flags are set, the first entry with a set flag is the mark
// written.
constexpr Bom kBoms[] = {
    {"UTF-8", "\xEF\xBB\xBF", 3, kFileUtf8Bom},
    {"UTF-16LE", "\xFF\xFE", 2, kFileUtf16Le},
    {"UTF-16BE", "\xFE\xFF", 2, kFileUtf16Be},
};

// The format must take exactly one long, as %ld does, and the result is cut at 63 characters.
std::string Piece(const char* format, long n) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, n);
    return buf;
}

// A name of its own for each save's temporary file, in the target's folder.
std::string TempPathFor(const std::string& path) {
    // Two programs may save the same settings file at once: each needs its own.
    static const unsigned process = std::random_device{}();
    // Tells apart two saves by this process that read the same clock value; it is atomic because
    // they may run on different threads.
    static std::atomic<unsigned> counter{0};
    const auto now =
        static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
    // Extending the target's own path keeps both files in one folder, which CloseTextFile needs to
    // put the new file in place by a rename.
    return path + ".~" + std::to_string(process) + "-" + std::to_string(now) + "-" +
           std::to_string(counter++) + ".tmp";
}

// A file without byte-order mark whose declaration could be read byte by byte
// is no UTF-16 or UTF-32 file, whatever it declares: its bytes stay as they are.
bool DeclaresWideUnits(const std::string& encoding) {
    // Loading and saving both ask this, so text that was left unconverted on the way in is also
    // left so on the way out.
    const int cp = CharsetCodePage(encoding);
    return cp == kCodePageUtf16 || cp == 1201 || cp == kCodePageUtf32;
}

// Replaces the notes gathered so far with the error text. Callers clear errno before the operation
// and set EIO or EFBIG where the library may have given no reason. An open stream stays open for
// the caller to close.
bool FailWith(XmlTextFile& file) {
    file.notes = SystemErrorText();
    return false;
}

}  // namespace

// Opens the file and leaves the stream just after any byte-order mark. When reading, it also sets
// fileSize, charSize, encoding and the mark flags that ConvertText works from. After a failure the
// stream may still be open, so callers must go on to CloseTextFile.
bool ReadWriteFile(const std::string& path, XmlTextFile& file) {
    file.notes.clear();
    file.path = path;
    file.tempPath.clear();
    const bool append = file.flags & kFileAppend;
    const bool write = file.flags & kFileWrite;
    // Append wins over write, and write over read.
    const char* mode = append ? "ab" : write ? "wb" : "rb";
    file.stream = nullptr;
    errno = 0;
    if (write && !append) {
        // "wb" would empty the old file before the new text is safe on disk.
        // A link is followed, so that the file it names gets the new text.
        std::error_code ec;
        // Without this, the rename in CloseTextFile would replace the link and leave the file it
        // names with the old text.
        if (std::filesystem::is_symlink(path, ec)) {
            const auto target = std::filesystem::canonical(path, ec);
            if (!ec) file.path = target.string();
        }
        file.tempPath = TempPathFor(file.path);
        file.stream = std::fopen(file.tempPath.c_str(), mode);
        if (!file.stream) file.tempPath.clear();
    } else {
        file.stream = std::fopen(path.c_str(), mode);
    }
    if (!file.stream) return FailWith(file);

    bool bom = false;
    if (file.flags & kFileRead) {
        if (std::fseek(file.stream, 0, SEEK_END) != 0) return FailWith(file);
        const long length = std::ftell(file.stream);
        if (length < 0 || std::fseek(file.stream, 0, SEEK_SET) != 0) return FailWith(file);
        // Checked here because ConvertText later allocates buffers of this size.
        if (length > kMaxTextFileBytes) {
            errno = EFBIG;
            return FailWith(file);
        }
        file.fileSize = length;
        file.charSize = 1;
        // An empty file keeps the caller's mark flags, as there are no bytes to judge by.
        if (length > 0) {
            std::string head(static_cast<std::size_t>(std::min(length, 1024L)), '\0');
            if (std::fread(head.data(), 1, head.size(), file.stream) != head.size()) {
                if (!errno) errno = EIO;
                return FailWith(file);
            }
            // The flags now describe the file itself. LoadTextFile passes them back, and a save
            // given the same flags writes the same mark again.
            file.flags &= ~kFileBomFlags;
            std::size_t skip = 0;
            for (const Bom& b : kBoms) {
                // A file shorter than the mark simply compares unequal.
                if (head.compare(0, b.length, b.bytes, b.length) == 0) {
                    file.flags |= b.flag;
                    // From here on fileSize counts only the text: a file of 10 bytes with a UTF-8
                    // mark has a fileSize of 7 and a skip of 3.
                    file.fileSize -= static_cast<long>(b.length);
                    file.charSize = b.length == 2 ? 2 : 1;
                    file.encoding = b.name;
                    skip = b.length;
                    bom = true;
                    break;
                }
            }
            // Reading the head moved the stream, so it goes back to the first byte of text.
            if (std::fseek(file.stream, static_cast<long>(skip), SEEK_SET) != 0) return FailWith(file);
            if (!bom) {
                // The c_str call cuts the head at its first zero byte, so only the bytes before it
                // are searched for a declaration. If nothing is named and the text does not begin
                // with '<', the encoding stays empty, which makes ConvertText test the bytes.
                file.encoding = DetectCharset(std::string_view(head.c_str()));
                if (file.encoding.empty() && head[0] == '<') file.encoding = "UTF-8";
            }
        }
    } else if (write) {
        file.charSize = 1;
        file.fileSize = 0;
        if (append) {
            if (std::fseek(file.stream, 0, SEEK_END) != 0) return FailWith(file);
            file.fileSize = std::ftell(file.stream);
        }
        // A mark belongs only at the very start, so appending to a file that has content writes
        // none.
        if (file.fileSize == 0) {
            for (const Bom& b : kBoms) {
                if (!(file.flags & b.flag)) continue;
                if (std::fwrite(b.bytes, 1, b.length, file.stream) != b.length) return FailWith(file);
                file.charSize = b.length == 2 ? 2 : 1;
                file.encoding = b.name;
                bom = true;
                break;
            }
        }
    }
    if (!file.encoding.empty()) file.notes = file.encoding + (bom ? " BOM +" : "") + " ";
    return true;
}

// Reads bytesToTransfer bytes into the buffer, which must have room for them, and closes the gaps
// left by zero units. The result in charsTransferred counts units, not bytes.
bool RemoveNulls(char* buffer, XmlTextFile& file) {
    const std::size_t want = static_cast<std::size_t>(file.bytesToTransfer);
    errno = 0;
    if (std::fread(buffer, 1, want, file.stream) != want) {
        if (!errno) errno = EIO;
        return FailWith(file);
    }
    // An odd last byte of a UTF-16 file is dropped by the division: 7 bytes give 3 units.
    long chars = file.bytesToTransfer / file.charSize;
    file.notes = Piece("length %ld ", chars);
    long kept = 0;
    if (file.charSize == 2) {
        for (long i = 0; i < chars; ++i) {
            // Both bytes must be zero, since one zero byte is normal in UTF-16: the letter A is 41
            // 00. As kept is at most i, the copy does not overwrite units still to be read.
            if (buffer[2 * i] == 0 && buffer[2 * i + 1] == 0) continue;
            buffer[2 * kept] = buffer[2 * i];
            buffer[2 * kept + 1] = buffer[2 * i + 1];
            ++kept;
        }
    } else {
        for (long i = 0; i < chars; ++i)
            if (buffer[i] != 0) buffer[kept++] = buffer[i];
    }
    if (kept != chars) file.notes += Piece("(%ld nulls removed) ", chars - kept);
    chars = kept;
    // Brings the units into little-endian order before they are converted. It runs after the
    // removal, so only kept units are swapped.
    if (file.charSize == 2 && (file.flags & kFileUtf16Be)) {
        for (long i = 0; i < chars; ++i) std::swap(buffer[2 * i], buffer[2 * i + 1]);
        file.notes += "endian swap ";
    }
    file.charsTransferred = chars;
    return true;
}

// Needs the stream where ReadWriteFile left it and bytesToTransfer set. A UTF-16 flag decides
// first, then the named encoding; with neither, the bytes are tested. Text already in UTF-8, or
// declared as wide units without a mark, is passed on with only its nulls removed.
bool ConvertText(std::string& text, XmlTextFile& file) {
    file.notes.clear();
    text.clear();
    if (file.bytesToTransfer == 0) {
        file.notes = "0 length ";
        return true;
    }
    // Gathered apart because RemoveNulls assigns file.notes afresh; it is added after the length
    // at the end.
    std::string piece;
    auto convert = [&](std::string_view source, const char* from, const char* format) {
        TextConversion c{"UTF-8", from, source};
        std::string out;
        const int n = ConvertEncoding(c, &out);
        text.reserve(out.size() + out.size() / 100);
        text = std::move(out);
        piece += Piece(format, n);
        if (c.lost) piece += "(chars lost in conversion!) ";
    };
    if (file.flags & (kFileUtf16Le | kFileUtf16Be)) {
        // Rounded up to whole units so that an odd byte count still fits: 7 bytes get a buffer of
        // 8.
        std::vector<char> units(static_cast<std::size_t>(file.bytesToTransfer / 2 + 1) * 2);
        if (!RemoveNulls(units.data(), file)) return false;
        convert(std::string_view(units.data(), static_cast<std::size_t>(file.charsTransferred) * 2), "UTF-16",
                "to %ld bytes ");
    } else {
        const bool tested = file.encoding.empty();
        if (tested) file.encoding = "UTF-8";
        if (EncodingsDiffer("UTF-8", file.encoding) && !DeclaresWideUnits(file.encoding)) {
            std::vector<char> bytes(static_cast<std::size_t>(file.bytesToTransfer));
            if (!RemoveNulls(bytes.data(), file)) return false;
            const std::string from = file.encoding;
            convert(std::string_view(bytes.data(), static_cast<std::size_t>(file.charsTransferred)),
                    from.c_str(), "to length %ld ");
        } else {
            std::string raw(static_cast<std::size_t>(file.bytesToTransfer), '\0');
            if (!RemoveNulls(raw.data(), file)) return false;
            raw.resize(static_cast<std::size_t>(file.charsTransferred));
            if (tested) {
                // Nothing named: valid UTF-8 stays, anything else was written in the ANSI code page.
                const char* found = IsValidUtf8(raw.data(), raw.size()) ? "UTF-8" : "";
                bool high = false;
                // Text with no byte from 0x80 up reads the same either way and needs no
                // conversion.
                for (char c : raw) high = high || static_cast<unsigned char>(c) >= 0x80;
                if (high && EncodingsDiffer("UTF-8", found)) {
                    // An empty encoding stands for the ANSI code page; LoadTextFile turns it into
                    // the "ANSI" note.
                    file.encoding.clear();
                    convert(raw, "", "to length %ld ");
                    raw.clear();
                } else {
                    text = std::move(raw);
                }
                piece += "(used UTF-8 detection) ";
            } else {
                text = std::move(raw);
            }
        }
    }
    file.notes += piece;
    return true;
}

// Writes charsTransferred units of charSize bytes, so both must be set first. Null units mean that
// the text's own bytes are written.
bool WriteTextUnits(const void* units, XmlTextFile& file, const std::string& text) {
    const std::size_t bytes = static_cast<std::size_t>(file.charsTransferred) * file.charSize;
    const char* data = units ? static_cast<const char*>(units) : text.data();
    std::string swapped;
    if (file.charSize == 2 && (file.flags & kFileUtf16Be)) {
        swapped.assign(data, bytes);  // a copy: the caller's text never changes
        for (std::size_t i = 0; i + 1 < bytes; i += 2) std::swap(swapped[i], swapped[i + 1]);
        data = swapped.data();
        file.notes += "endian swap ";
    }
    // A short write may leave errno at zero, and the EIO below then gives the error text something
    // to report.
    errno = 0;
    if (std::fwrite(data, 1, bytes, file.stream) != bytes) {
        if (!errno) errno = EIO;
        return FailWith(file);
    }
    file.notes += Piece("length %ld ", file.charsTransferred);
    return true;
}

// Takes UTF-8 text and follows the order of ConvertText: UTF-16 flags first, then another
// encoding, else the bytes as they are. Empty text writes nothing, so the file holds at most its
// mark.
bool WriteConvertedText(const std::string& text, XmlTextFile& file) {
    file.notes.clear();
    if (text.empty()) {
        file.notes = "0 length ";
        return true;
    }
    const long m = static_cast<long>(text.size());
    std::string piece;
    bool ok;
    if (file.flags & (kFileUtf16Le | kFileUtf16Be)) {
        TextConversion c{"UTF-16", "UTF-8", text};
        std::string units;
        // The count returned is used as the number of UTF-16 units, which WriteTextUnits
        // multiplies by the charSize of 2.
        file.charsTransferred = ConvertEncoding(c, &units);
        file.charSize = 2;
        piece = Piece("from byte length %ld ", m);
        ok = WriteTextUnits(units.data(), file, text);
    } else if (EncodingsDiffer(file.encoding, "UTF-8") && !DeclaresWideUnits(file.encoding)) {
        TextConversion c{file.encoding, "UTF-8", text};
        std::string bytes;
        ConvertEncoding(c, &bytes);
        // Written as bytes whatever the target's unit size, so nothing is cut.
        file.charsTransferred = static_cast<long>(bytes.size());
        file.charSize = 1;
        piece = Piece("from length %ld ", m);
        // Lost characters only add a note; the result depends on the write alone.
        if (c.lost) piece += "(chars lost in conversion!) ";
        ok = WriteTextUnits(bytes.data(), file, text);
    } else {
        file.charsTransferred = m;
        ok = WriteTextUnits(nullptr, file, text);
    }
    if (ok) file.notes += piece;
    return ok;
}

// Ends a load or a save. For a file written through a temporary one, commit puts the new text in
// place, while a failure or no commit deletes the temporary file and leaves the old one. Appended
// text went straight to the target, so there is nothing to undo.
bool CloseTextFile(XmlTextFile& file, bool commit) {
    if (!file.stream) return false;
    errno = 0;
    // Closing flushes the last buffered bytes, so a full disk may show only here. The rename must
    // therefore wait for this result.
    bool ok = std::fclose(file.stream) == 0;
    if (!ok && !errno) errno = EIO;
    file.stream = nullptr;
    file.flags &= ~(kFileRead | kFileWrite | kFileAppend);
    if (!file.tempPath.empty()) {
        std::error_code ec;
        if (ok && commit) {
            // The temporary file was created with default permissions, so the target's are copied
            // before it takes over. A failure to set them does not stop the save, because the
            // rename gives ec a new value.
            const auto perms = std::filesystem::status(file.path, ec).permissions();
            if (!ec && perms != std::filesystem::perms::unknown)
                std::filesystem::permissions(file.tempPath, perms, ec);
            // The rename swaps the files in one step, so a reader opens either the whole old text
            // or the whole new one.
            std::filesystem::rename(file.tempPath, file.path, ec);
            if (ec) {
                errno = ec.value();
                ok = false;
            }
        }
        if (!ok || !commit) {
            // Deleting the file can change errno, and the caller still needs the first error for
            // its notes.
            const int keep = errno;
            std::filesystem::remove(file.tempPath, ec);
            errno = keep;
        }
        file.tempPath.clear();
    }
    return ok;
}

// Gives the text as UTF-8 where a conversion applies, and flags that tell which mark was found. If
// the file cannot be opened or examined, the caller's flags stay unchanged and the text is empty.
bool LoadTextFile(const std::string& path, std::string& text, std::string* notes, std::uint32_t* flags,
                  const std::string* forced) {
    XmlTextFile file;
    file.flags = (flags ? *flags : 0) | kFileRead;
    text.clear();
    if (!ReadWriteFile(path, file)) {
        if (notes) *notes = file.notes;
        if (file.stream) CloseTextFile(file);
        return false;
    }
    std::string n = file.notes;
    // A UTF-16 mark outranks the forced name, because units of two bytes cannot be read in a byte
    // encoding.
    if (forced && !forced->empty() && file.charSize == 1 && *forced != file.encoding) {
        file.encoding = *forced;
        n += "forced " + *forced + " ";
    }
    file.bytesToTransfer = file.fileSize;
    const bool ok = ConvertText(text, file);
    CloseTextFile(file);
    if (!ok) text.clear();
    // Must follow ConvertText, which fills in or clears the encoding when the file named none.
    if (n.empty()) n = file.encoding.empty() ? "ANSI " : file.encoding + " ";
    n += file.notes;
    if (flags) *flags = file.flags;
    if (notes) *notes = n;
    return ok;
}

// Writes the text in the encoding of the mark flags, else the one the text declares, unless a
// forced name replaces a byte encoding. The target is replaced only once all bytes are written and
// the stream has closed without error.
bool SaveTextFile(const std::string& path, const std::string& text, std::string* notes, std::uint32_t* flags,
                  const std::string* forced) {
    XmlTextFile file;
    file.flags = ((flags ? *flags : 0) & ~kFileRead) | kFileWrite;
    if (!ReadWriteFile(path, file)) {
        if (notes) *notes = file.notes;
        CloseTextFile(file, false);
        return false;
    }
    std::string n = file.notes;
    // With no mark asked for, the text's own declaration decides, so the bytes written agree with
    // what the file says about itself.
    if (file.encoding.empty() && !text.empty()) {
        file.encoding = DetectCharset(text);
        if (file.encoding.empty() && text[0] == '<') file.encoding = "UTF-8";
        if (!file.encoding.empty()) n += file.encoding + " ";
    }
    if (forced && !forced->empty() && file.charSize == 1 && *forced != file.encoding) {
        file.encoding = *forced;
        n += "forced " + *forced + " ";
    }
    bool ok = WriteConvertedText(text, file);
    // The write result is the commit flag, so a failed write discards the temporary file. Its
    // message is kept; only a failure in closing or renaming sets a new one.
    if (!CloseTextFile(file, ok) && ok) {
        ok = false;
        file.notes = SystemErrorText();
    }
    n += file.notes;
    if (flags) *flags = file.flags;
    if (notes) *notes = n;
    return ok;
}

namespace {

// The length test is needed because MatchName also accepts a longer name that goes on with a
// blank, '=', '/' or a bracket.
bool Named(std::string_view name, const char* what) {
    return name.size() == std::strlen(what) && MatchName(name, what, kIgnoreCase);
}

// The value of a tag's attribute, names compared without regard to case.
bool AttributeValue(std::string_view text, int tagStart, const char* attr, std::string_view& value) {
    // One past the '<' is the tag name, which FindAttribute passes over. The value is a view into
    // the text and must not outlive it.
    XmlScanner s(text, kIgnoreCase, tagStart + 1);
    if (!FindAttribute(s, attr, 0)) return false;
    value = s.Name();
    return true;
}

}  // namespace

// Returns the encoding name as written, or an empty string. An xml declaration counts only before
// the first tag or other processing instruction. Failing that, the first start tag must be html,
// and the search goes on to a Content-Type meta tag or the end of the head. For other XML the root
// tag ends the search, so the body is not scanned.
std::string DetectCharset(std::string_view text) {
    XmlScanner s(text, kIgnoreCase);
    XmlToken tok;
    bool nameRead = false, html = false;
    for (;;) {
        const int type = ScanToken(s, tok);
        if (type < 0) return {};
        if (type == kTokenPi) {
            if (nameRead) continue;
            nameRead = true;
            XmlScanner n(text, kIgnoreCase, tok.start + 2);
            ReadName(n);
            if (!Named(n.Name(), "xml")) continue;
            // From the end of the target name, so the first pseudo-attribute is passed over.
            if (FindAttribute(n, "encoding", 0)) return std::string(n.Name());
            // A declaration without an encoding settles the matter; no meta tag is looked for.
            return {};
        }
        if (type == kTokenEndTag) {
            nameRead = true;
            if (Named(s.Name(), "head")) return {};
            continue;
        }
        if (type != kTokenStartTag) continue;
        nameRead = true;
        XmlScanner n(text, kIgnoreCase, tok.start + 1);
        ReadName(n);
        if (!html) {
            if (!Named(n.Name(), "html")) return {};
            html = true;
            continue;
        }
        if (!Named(n.Name(), "meta")) continue;
        std::string_view equiv, content;
        if (!AttributeValue(text, tok.start, "http-equiv", equiv) || !Named(equiv, "Content-Type")) continue;
        if (!AttributeValue(text, tok.start, "content", content)) return {};
        // «text/html; charset=gb2312»: the name after "charset" and "=".
        XmlScanner v(content, kIgnoreCase);
        // The last two names form a sliding window. The content above is read as text, /, html, ;,
        // charset, = and gb2312, so at gb2312 the window holds "charset" and "=".
        std::string_view before2, before1;
        while (ReadName(v)) {
            if (Named(before2, "charset") && before1 == "=") return std::string(v.Name());
            before2 = before1;
            before1 = v.Name();
        }
        return {};
    }
}

}  // namespace xml
