/*
 * Gives tests folders and environment variables that are undone by destructors. TempDir creates a
 * unique folder and deletes it at the end; ScopedEnv remembers a variable's old value and puts it
 * back, so nested objects must end in reverse order.
 */
#include "testkit/temp_dir.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace testkit {

TempDir::TempDir(const std::string& prefix) {
    std::string templ = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    // mkdtemp replaces the X's in templ itself, which is why path_ is taken from it afterwards.
    if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed for " + templ);
    path_ = templ;
}

TempDir::~TempDir() {
    // CI's secret scan reads what the tests left behind.
    const char* keep = std::getenv("SUITE_KEEP_TEST_DIRS");
    if (keep && std::string(keep) == "1") return;
    // The error code keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::filesystem::path TempDir::write(const std::string& relative, const std::string& bytes) const {
    const auto p = path_ / relative;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + p.string());
    return p;
}

// A file that can't be opened reads as an empty string, just like an empty file.
std::string TempDir::read(const std::string& relative) const {
    std::ifstream in(path_ / relative, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

ScopedEnv::ScopedEnv(std::string name, const std::optional<std::string>& value) : name_(std::move(name)) {
    if (const char* old = std::getenv(name_.c_str())) old_ = old;
    if (value)
        setenv(name_.c_str(), value->c_str(), 1);
    else
        unsetenv(name_.c_str());
}

ScopedEnv::~ScopedEnv() {
    if (old_)
        setenv(name_.c_str(), old_->c_str(), 1);
    else
        unsetenv(name_.c_str());
}

// reg_ is declared before regEnv_, so its path exists here, and the variable is restored before
// the folder goes.
ProgramDirFixture::ProgramDirFixture() : regEnv_("SUITE_REGISTRY_ROOT", reg_.str()) {}

}  // namespace testkit
