#include "stub_script.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <stdexcept>

namespace sim::stub {

std::string Escape(std::string_view raw) {
    std::string out;
    out.reserve(raw.size());
    for (unsigned char c : raw) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                if (c < 0x20) {
                    char hex[5];
                    std::snprintf(hex, sizeof hex, "\\x%02X", c);
                    out += hex;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out;
}

static int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string Unescape(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c != '\\' || i + 1 >= text.size()) {
            out += c;
            continue;
        }
        char n = text[++i];
        switch (n) {
            case 't':
                out += '\t';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 'x':
                if (i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
                    out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
                    i += 2;
                } else {
                    out += "\\x";
                }
                break;
            default:
                out += n;  // "\\" and any other escaped byte stand for themselves
        }
    }
    return out;
}

static std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        auto end = text.find('\n');
        auto line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!line.empty()) lines.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

std::vector<ScriptLine> ParseScript(std::string_view text) {
    std::vector<ScriptLine> out;
    for (auto line : Lines(text)) {
        if (line.front() == '#') continue;
        ScriptLine s;
        auto tab1 = line.find('\t');
        s.exportName = std::string(line.substr(0, tab1));
        if (tab1 != std::string_view::npos) {
            auto rest = line.substr(tab1 + 1);
            auto tab2 = rest.find('\t');
            s.result = std::atoi(std::string(rest.substr(0, tab2)).c_str());
            if (tab2 != std::string_view::npos) s.out = Unescape(rest.substr(tab2 + 1));
        }
        out.push_back(std::move(s));
    }
    return out;
}

std::string FormatScriptLine(const ScriptLine& line) {
    return line.exportName + "\t" + std::to_string(line.result) + "\t" + Escape(line.out) + "\n";
}

std::vector<CallLine> ParseCalls(std::string_view text) {
    std::vector<CallLine> out;
    for (auto line : Lines(text)) {
        auto tab = line.find('\t');
        CallLine c;
        c.exportName = std::string(line.substr(0, tab));
        if (tab != std::string_view::npos) c.args = Unescape(line.substr(tab + 1));
        out.push_back(std::move(c));
    }
    return out;
}

std::string FormatCallLine(const CallLine& line) {
    return line.exportName + "\t" + Escape(line.args) + "\n";
}

namespace {

std::string LibraryDir(const void* anchor) {
    Dl_info info{};
    if (dladdr(anchor, &info) == 0 || !info.dli_fname) return ".";
    std::string path = info.dli_fname;
    auto slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

}  // namespace

std::optional<ScriptLine> RecordCall(const void* anchor, const char* scriptFile, const char* callsFile,
                                     const char* exportName, const std::string& args) {
    static std::mutex lock;
    static std::map<std::string, std::size_t> callCounts;
    std::lock_guard<std::mutex> hold(lock);
    const std::string dir = LibraryDir(anchor);
    const std::string line = FormatCallLine({exportName, args});
    int fd = ::open((dir + "/" + callsFile).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd >= 0) {
        // One write per line, so that calls from several threads never interleave.
        [[maybe_unused]] auto written = ::write(fd, line.data(), line.size());
        ::close(fd);
    }
    std::size_t nth = callCounts[std::string(callsFile) + "/" + exportName]++;
    std::ifstream in(dir + "/" + scriptFile, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    std::optional<ScriptLine> answer;
    std::size_t seen = 0;
    for (auto& s : ParseScript(text.str())) {
        if (s.exportName != exportName) continue;
        answer = s;
        if (seen++ == nth) break;
    }
    return answer;
}

}  // namespace sim::stub

namespace sim::stub {

bool HasScriptLine(const void* anchor, const char* scriptFile, const char* exportName) {
    std::ifstream in(LibraryDir(anchor) + "/" + scriptFile, std::ios::binary);
    if (!in) return false;
    std::stringstream text;
    text << in.rdbuf();
    for (const auto& s : ParseScript(text.str()))
        if (s.exportName == exportName) return true;
    return false;
}

}  // namespace sim::stub

namespace sim::stub {

void AppendScriptFile(const std::string& path, const ScriptLine& line) {
    std::ofstream f(path, std::ios::binary | std::ios::app);
    f << FormatScriptLine(line);
    if (!f) throw std::runtime_error("cannot write the stub's script");
}

std::vector<CallLine> ReadCallsFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream text;
    text << f.rdbuf();
    return ParseCalls(text.str());
}

void RemoveStubFile(const std::string& path) {
    std::remove(path.c_str());
}

}  // namespace sim::stub
