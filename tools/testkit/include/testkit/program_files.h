#pragma once

// A program folder laid out as installed, for tests that load the suite's
// libraries or start its programs from a folder of their own.

#include <filesystem>
#include <initializer_list>

#ifndef SUITE_BIN_DIR
#error "program_files.h is for the suite's tests and benchmarks, which name the build's bin folder"
#endif

namespace testkit {

// `files` copied from the build's bin folder into `prog` (made if missing,
// older copies replaced), and the layer's shared libraries linked beside them,
// where the copies look for them first as the installed programs do.
inline void LayOutProgram(const std::filesystem::path& prog, std::initializer_list<const char*> files) {
    namespace fs = std::filesystem;
    const fs::path bin = SUITE_BIN_DIR;
    fs::create_directories(prog);
    for (const char* f : files) fs::copy_file(bin / f, prog / f, fs::copy_options::overwrite_existing);
    for (const char* f : {"libplatform_sys.so", "libplatform_ui.so"})
        if (fs::exists(bin / f) && !fs::exists(fs::symlink_status(prog / f))) fs::create_symlink(bin / f, prog / f);
}

}  // namespace testkit
