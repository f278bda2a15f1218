/*
 * Writes and removes the per-user desktop files that start a program at login or make it the
 * handler of a URL scheme. Names are checked before they become part of a path, the program path
 * is escaped for the Exec line, and the finished text goes through WriteWhole. Registering a
 * scheme takes two such writes: the application entry, then a merged mimeapps.list that points to
 * it.
 */
#include "platform/desktop_entries.h"

#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace platform::desktop {
namespace {

// A relative or empty value of the variable is ignored; then HOME is used, and /tmp when that is
// unset or empty too.
std::filesystem::path Home(const char* var, const char* fallback) {
    if (const char* v = std::getenv(var); v && *v == '/') return v;
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : "/tmp") / fallback;
}

// The name becomes a file name: without '/' and with no leading dot it can neither leave its
// directory nor be hidden. The cast matters because isalnum is undefined for negative char values.
bool SafeName(std::string_view name) {
    if (name.empty() || name.size() > 200) return false;
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.')) return false;
    return name.front() != '.';
}

// Written beside the target and renamed over it, so a reader never sees half a file.
bool WriteWhole(const std::filesystem::path& path, const std::string& text) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    // The same directory means the same file system, which rename needs; the process id keeps two
    // processes from sharing one temporary file.
    const std::filesystem::path tmp = path.string() + ".tmp" + std::to_string(::getpid());
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        // Flushing here brings out a write error, such as a full disk, before the old file is
        // replaced.
        if (!out || !out.write(text.data(), std::streamsize(text.size())).flush()) {
            std::filesystem::remove(tmp, ec);
            return false;
        }
    }
    std::filesystem::rename(tmp, path, ec);
    if (ec) std::filesystem::remove(tmp, ec);
    return !ec;
}

std::string Entry(const char* name, const std::string& exec, const std::string& extra) {
    return "[Desktop Entry]\nType=Application\nName=" + std::string(name) + "\nExec=" + exec + "\n" + extra;
}

}  // namespace

std::filesystem::path ConfigHome() { return Home("XDG_CONFIG_HOME", ".config"); }
std::filesystem::path DataHome() { return Home("XDG_DATA_HOME", ".local/share"); }

// Escapes in two passes, whose order matters: a$b first becomes "a\$b" and then "a\\$b", while one
// backslash in the path ends up as four. A percent sign is doubled so that it is not read as a
// field code. An empty result means a control character was found; an empty argument still gives a
// pair of quotes, so callers test for that themselves.
std::string ExecArgument(std::string_view arg) {
    std::string quoted = "\"";
    for (char c : arg) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return {};
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        if (c == '%') quoted += '%';
        quoted += c;
    }
    quoted += '"';
    // The string escapes apply before the quoting: each backslash doubles again.
    std::string out;
    for (char c : quoted) {
        if (c == '\\') out += '\\';
        out += c;
    }
    return out;
}

std::filesystem::path AutostartEntryPath(std::string_view name) {
    return ConfigHome() / "autostart" / (std::string(name) + ".desktop");
}

std::filesystem::path ApplicationEntryPath(std::string_view name) {
    return DataHome() / "applications" / (std::string(name) + ".desktop");
}

bool WriteAutostartEntry(std::string_view name, const std::string& program) {
    const std::string exec = ExecArgument(program);
    if (!SafeName(name) || program.empty() || exec.empty()) return false;
    return WriteWhole(AutostartEntryPath(name), Entry(std::string(name).c_str(), exec, "X-GNOME-Autostart-enabled=true\n"));
}

bool RemoveAutostartEntry(std::string_view name) {
    if (!SafeName(name)) return false;
    std::error_code ec;
    std::filesystem::remove(AutostartEntryPath(name), ec);
    // An entry that was not there counts as removed, since remove sets no error for it.
    return !ec;
}

bool RegisterSchemeHandler(std::string_view scheme, std::string_view name, const std::string& program) {
    const std::string exec = ExecArgument(program);
    if (!SafeName(scheme) || !SafeName(name) || program.empty() || exec.empty()) return false;
    const std::string mime = "x-scheme-handler/" + std::string(scheme);
    const std::string file = std::string(name) + ".desktop";
    // The %u is added after escaping, or its percent sign would be doubled. A failure reported
    // here leaves mimeapps.list untouched.
    if (!WriteWhole(ApplicationEntryPath(name),
                    Entry(std::string(name).c_str(), exec + " %u", "NoDisplay=true\nMimeType=" + mime + ";\n")))
        return false;

    // mimeapps.list: our line in [Default Applications], every other line kept.
    const std::filesystem::path list = ConfigHome() / "mimeapps.list";
    std::vector<std::string> lines;
    {
        std::ifstream in(list, std::ios::binary);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
    }
    const std::string ours = mime + "=" + file;
    bool inDefaults = false, placed = false;
    std::vector<std::string> out;
    for (const std::string& line : lines) {
        if (!line.empty() && line.front() == '[') {
            // The section ends without a line for this scheme, so ours goes in before the next
            // header.
            if (inDefaults && !placed) {
                out.push_back(ours);
                placed = true;
            }
            inDefaults = line == "[Default Applications]";
        } else if (inDefaults && line.compare(0, mime.size() + 1, mime + "=") == 0) {
            // The first match is replaced and later duplicates are dropped. Comparing up to and
            // including '=' keeps scheme "ab" from matching a line for "abc".
            if (!placed) out.push_back(ours);
            placed = true;
            continue;
        }
        out.push_back(line);
    }
    if (!placed) {
        // Reached when the file is absent, lacks the section, or ends inside it; only in the last
        // case is the header already there.
        if (!inDefaults) out.push_back("[Default Applications]");
        out.push_back(ours);
    }
    std::ostringstream text;
    for (const std::string& line : out) text << line << '\n';
    return WriteWhole(list, text.str());
}

}  // namespace platform::desktop
