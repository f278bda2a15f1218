#pragma once

#include <filesystem>
#include <string>
#include <vector>

// A stand-in for the desktop's opener (xdg-open) first on PATH while it
// lives: it writes down each address or file it is given, so that tests see
// what a plug-in (with its own copy of the foundations) opened.
class RecordingOpener {
public:
    explicit RecordingOpener(const std::filesystem::path& folder);
    ~RecordingOpener();
    RecordingOpener(const RecordingOpener&) = delete;
    RecordingOpener& operator=(const RecordingOpener&) = delete;

    // What was opened so far, waiting (and pumping messages) until there are
    // at least `atLeast` or a few seconds passed.
    std::vector<std::string> Opened(std::size_t atLeast) const;
    void Clear();
    // A local file as the opener got it (with or without "file://").
    static std::filesystem::path LocalPath(const std::string& opened);

private:
    std::filesystem::path log_;
    std::string oldPath_;
};
