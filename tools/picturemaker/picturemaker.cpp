// picturemaker <table> <program directory> [stamp]: draws every picture of
// the table into the program directory and writes the modules' id tables.
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "picture_files.h"
#include "picture_table.h"

// Exits with 2 for bad usage, 1 for an unreadable table or a picture that could not be written,
// and 0 otherwise.
int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: picturemaker <table> <program directory> [stamp]\n");
        return 2;
    }
    // Must come before the application object, which picks its platform when built. The final 0
    // keeps a value the caller has already set.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    const pictures::Table table = pictures::ReadTable(argv[1]);
    if (!table.error.empty()) {
        std::fprintf(stderr, "picturemaker: %s\n", table.error.c_str());
        return 1;
    }
    const std::filesystem::path dir = argv[2];
    int failed = 0;
    // A failure does not stop the loop, so one run names every picture that failed.
    for (const pictures::Entry& e : table.entries)
        if (!pictures::WritePicture(e, dir)) {
            std::fprintf(stderr, "picturemaker: could not write %s\n", e.file.c_str());
            ++failed;
        }
    pictures::WriteResourceTables(table.entries, dir);
    if (failed) return 1;
    // Reached only when no picture failed, so a failed run leaves an earlier stamp untouched.
    if (argc > 3) std::ofstream(argv[3], std::ios::trunc) << table.entries.size() << "\n";
    std::printf("picturemaker: %zu pictures in %s\n", table.entries.size(), dir.string().c_str());
    return 0;
}
