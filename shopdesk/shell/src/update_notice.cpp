#include "shell/update_notice.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "base/daily_log.h"
#include "platform/file_status.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kLineMax = 1023;

bool Contains(const std::string& s, const char* word) {
    return s.find(word) != std::string::npos;
}

// GBK lines without their line ends, each cut at 1023 characters.
class LineReader {
public:
    explicit LineReader(const std::string& path) : in_(path, std::ios::binary) {}
    bool Next(std::string& line) {
        if (!std::getline(in_, line)) return false;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() > kLineMax) line.resize(kLineMax);
        return true;
    }

private:
    std::ifstream in_;
};

bool IsKindLine(const std::string& line) {
    return Contains(line, "强制更新") || Contains(line, "非强制更新") || Contains(line, "数据更新");
}

long LeadingNumber(const std::string& s, std::size_t from) {
    long n = 0;
    for (std::size_t i = from; i < s.size() && s[i] >= '0' && s[i] <= '9' && n < 100000000; ++i) n = n * 10 + (s[i] - '0');
    return n;
}

struct Version {
    long major = 0, minor = 0, build = 0;
};

Version Split(const std::string& v) {
    const auto first = v.find('.');
    if (first == std::string::npos) return {0, 0, LeadingNumber(v, 0)};
    return {LeadingNumber(v, 0), LeadingNumber(v, first + 1), LeadingNumber(v, v.rfind('.') + 1)};
}

// A file a data update may not bring: what the program loads or runs.
bool IsProgramFile(const fs::path& p) {
    const std::string ext = p.extension().string();
    if (ext == ".so" || ext == ".lua" || ext == ".exe" || ext == ".dll" || ext == ".sh") return true;
    if (p.filename().string().find(".so.") != std::string::npos) return true;
    std::error_code ec;
    const auto perms = fs::status(p, ec).permissions();
    if ((perms & (fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec)) != fs::perms::none)
        return true;
    char magic[4] = {};
    std::ifstream(p, std::ios::binary).read(magic, 4);
    return (magic[0] == 0x7F && magic[1] == 'E' && magic[2] == 'L' && magic[3] == 'F') ||
           (magic[0] == '#' && magic[1] == '!');
}

}  // namespace

UpdateHeader ReadUpdateHeader(const std::string& infoPath) {
    UpdateHeader h;
    LineReader in(infoPath);
    std::string line;
    while (in.Next(line))
        if (IsKindLine(line)) {
            h.kind = line;
            break;
        }
    if (h.kind.empty() || IsDataKind(h.kind)) return h;
    if (in.Next(line)) {
        h.version = line;
        if (Contains(line, "软件版本号")) h.version = in.Next(line) ? line : std::string();
    }
    return h;
}

bool IsForcedKind(const std::string& kind) {
    return Contains(kind, "强制更新") && !Contains(kind, "非");
}
bool IsOptionalKind(const std::string& kind) {
    return Contains(kind, "非强制更新");
}
bool IsDataKind(const std::string& kind) {
    return Contains(kind, "数据更新");
}

int CompareVersion(const std::string& a, const std::string& b, bool log) {
    if (a.empty() || b.empty()) {
        if (log) WriteLog("检测到的软件版本号为空，请检测UpdateInfo.txt", "");
        return -14;
    }
    const Version x = Split(a), y = Split(b);
    if (x.major != y.major) return x.major > y.major ? 1 : -1;
    if (x.minor != y.minor) return x.minor > y.minor ? 1 : -1;
    if (x.build != y.build) return x.build > y.build ? 1 : -1;
    return 0;
}

bool DeleteFolder(const std::string& path) {
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(path, ec))) return false;
    for (const auto& e : fs::directory_iterator(path, ec)) {
        const std::string name = e.path().filename().string();
        // A link is removed itself, never what it points at.
        if (e.is_directory(ec) && !e.is_symlink(ec)) {
            WriteLog("删除文件夹操作", (path + "/" + name + "非空").c_str());
            DeleteFolder(e.path().string());
        } else if (!fs::remove(e.path(), ec)) {
            WriteLog("删除文件失败:", std::to_string(ec.value()).c_str());
        }
    }
    const bool removed = fs::remove(path, ec);
    WriteLog(("删除目录操作:" + path).c_str(), removed ? "删除成功" : "删除失败");
    return removed;
}

bool CopyFolder(const std::string& source, const std::string& target, bool failIfExists, bool dataOnly) {
    std::error_code ec;
    fs::create_directories(target, ec);
    if (!fs::exists(source, ec)) return true;
    for (const auto& e : fs::directory_iterator(source, ec)) {
        const std::string name = e.path().filename().string();
        const fs::path to = fs::path(target) / name;
        if (e.is_symlink(ec)) {
            WriteLog("复制文件失败，文件名：", name.c_str());
            return false;
        }
        if (e.is_directory(ec)) {
            fs::create_directories(to, ec);
            // A subfolder that fails fails the whole copy, so the update stays for the next start.
            if (!CopyFolder(e.path().string(), to.string(), failIfExists, dataOnly)) return false;
            continue;
        }
        if (dataOnly && IsProgramFile(e.path())) {
            WriteLog("数据更新不能替换程序文件，已跳过：", name.c_str());
            continue;
        }
        const auto option = failIfExists ? fs::copy_options::none : fs::copy_options::overwrite_existing;
        if (!fs::copy_file(e.path(), to, option, ec)) {
            WriteLog("getlasterror:", std::to_string(ec.value()).c_str());
            WriteLog("复制文件失败，文件名：", name.c_str());
            return false;
        }
        WriteLog("复制文件成功，文件名：", name.c_str());
    }
    return true;
}

UpdateCheck CheckUpdateInfo(const std::string& programDir, const std::string& programVersion, int showUpdHints,
                            const std::function<void(int)>& pause) {
    const std::string folder = programDir + kUpdateFolder;
    const std::string info = folder + "/" + kUpdateInfo;
    const std::string setup = folder + "/" + kInstaller;
    std::error_code ec;
    if (!fs::exists(info, ec)) {
        if (fs::exists(setup, ec)) DeleteFolder(folder);
        return {};
    }
    const UpdateHeader h = ReadUpdateHeader(info);
    if (!fs::exists(setup, ec)) {
        if (IsDataKind(h.kind) && CopyFolder(folder, programDir, false, true)) {
            WriteLog("复制资源文件", "复制成功");
            DeleteFolder(folder);
        }
        return {};
    }
    const int order = CompareVersion(h.version, programVersion);
    if (order == -14) return {};
    if (order != 1) {
        if (pause) pause(1000);
        else std::this_thread::sleep_for(std::chrono::seconds(1));
        DeleteFolder(folder);
        return {};
    }
    WriteLog("UpdateInfo.txt的版本号:", h.version.c_str());
    WriteLog("程序版本号：", programVersion.c_str());
    if (showUpdHints != 0 && showUpdHints != 1) return {};
    WriteLog("更新检测", "程序检测到有数据更新");
    if (IsForcedKind(h.kind)) return {true, false};
    if (IsOptionalKind(h.kind) && showUpdHints == 1) return {true, true};
    return {};
}

std::vector<std::string> ReleaseNoteLines(const std::string& infoPath) {
    std::vector<std::string> lines;
    LineReader in(infoPath);
    bool kindSkipped = false;
    for (std::string line; in.Next(line);) {
        if (!kindSkipped && (IsForcedKind(line) || IsOptionalKind(line) || IsDataKind(line))) {
            kindSkipped = true;
            continue;
        }
        lines.push_back(line);
    }
    return lines;
}

bool InstallerIsTrusted(const std::string& programDir, std::string* why) {
    const auto fail = [why](const char* reason) {
        if (why) *why = reason;
        return false;
    };
    const std::string folder = programDir + kUpdateFolder;
    for (const std::string& path : {folder, folder + "/" + kInstaller}) {
        const auto st = platform::LinkStatus(path);
        if (!st) return fail("不存在");
        if (st->isLink) return fail("是链接");
        if (st->owner != platform::CurrentUserId()) return fail("不属于当前用户");
        if (st->groupOrOthersWritable) return fail("可被他人修改");
    }
    const auto setup = platform::LinkStatus(folder + "/" + kInstaller);
    if (!setup->isRegular || !setup->executable) return fail("不是可执行文件");
    return true;
}
