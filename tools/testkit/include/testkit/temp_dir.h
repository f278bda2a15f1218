#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace testkit {

// A fresh folder under the system's temporary directory (TMPDIR), removed with
// everything in it when the object goes, unless SUITE_KEEP_TEST_DIRS=1.
class TempDir {
public:
    explicit TempDir(const std::string& prefix = "suite");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }
    // Writes bytes to a file below the folder, making parent folders.
    std::filesystem::path write(const std::string& relative, const std::string& bytes) const;
    std::string read(const std::string& relative) const;

private:
    std::filesystem::path path_;
};

// Sets (or unsets, with nullopt) an environment variable for the object's life.
class ScopedEnv {
public:
    ScopedEnv(std::string name, const std::optional<std::string>& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

// A temporary program directory with its own registry root, which is where the
// platform layer keeps registry keys (SUITE_REGISTRY_ROOT).
class ProgramDirFixture {
public:
    ProgramDirFixture();
    const std::filesystem::path& dir() const { return dir_.path(); }
    const std::filesystem::path& registryRoot() const { return reg_.path(); }

private:
    TempDir dir_{"progdir"};
    TempDir reg_{"registry"};
    ScopedEnv regEnv_;
};

}  // namespace testkit
