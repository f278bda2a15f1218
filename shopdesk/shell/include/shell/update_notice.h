#pragma once

#include <functional>
#include <string>
#include <vector>

// The update that versionkeeper left in <program directory>/UpdateFolder:
// UpdateInfo.txt (kind line, version, notes), the installer Setup for a
// program update, or data files. Texts are GBK; lines are read up to 1023
// characters (the rest of a longer line is dropped).

inline constexpr const char* kUpdateFolder = "UpdateFolder";
inline constexpr const char* kUpdateInfo = "UpdateInfo.txt";
inline constexpr const char* kInstaller = "Setup";  // the original's Setup.exe

struct UpdateHeader {
    std::string kind;     // the first line naming a kind; empty without one
    std::string version;  // the line after it (or after "软件版本号"); empty for data
};
UpdateHeader ReadUpdateHeader(const std::string& infoPath);

// Forced: "强制更新" without "非"; optional: "非强制更新"; data: "数据更新".
bool IsForcedKind(const std::string& kind);
bool IsOptionalKind(const std::string& kind);
bool IsDataKind(const std::string& kind);

// 1 when a is newer, -1 older, 0 equal; -14 when either is empty (logged
// unless `log` is false). Major before the first '.', minor after it, build
// after the last '.'; each a leading decimal number (none: 0); no '.': 0.0.n.
int CompareVersion(const std::string& a, const std::string& b, bool log = true);

// The folder and all below it; false when it did not exist or could not be removed.
bool DeleteFolder(const std::string& path);
// Copies the folder's files and subfolders into `target` (made when missing).
// False at the first file that cannot be copied, also inside a subfolder, and
// for a symbolic link (an update carries files only). With `dataOnly`, program
// files (executable, a shared library, a script) are left out and logged: a
// data update may not replace what the program runs.
bool CopyFolder(const std::string& source, const std::string& target, bool failIfExists, bool dataOnly = false);

// What start-up does with the folder: removes it, applies a data update or
// leaves it; `show` when the notice is to be shown, `optional` for an
// optional update. `pause` stands for the one-second wait before a removal.
struct UpdateCheck {
    bool show = false;
    bool optional = false;
};
UpdateCheck CheckUpdateInfo(const std::string& programDir, const std::string& programVersion, int showUpdHints,
                            const std::function<void(int ms)>& pause = {});

// The notes: every line of UpdateInfo.txt but the first kind line.
std::vector<std::string> ReleaseNoteLines(const std::string& infoPath);

// Downloaded code is run only from a folder no one else can change: the
// installer and UpdateFolder must be ours, not writable by group or others,
// and the installer a plain executable file (no link). `why` says what failed.
bool InstallerIsTrusted(const std::string& programDir, std::string* why = nullptr);
