#pragma once

#include <functional>
#include <string>
#include <vector>

#include "shell/login_files.h"

struct HostContext;

// The rules of the online update (menu "在线升级"): request 9999, the update
// order file UpD.ini and the verdict against config/autoupdate.xml.

struct LocalVersions {
    std::string version, softVer, dataVer;  // Info/Version, SoftVer, DataVer; missing: empty
};
LocalVersions ReadLocalVersions(const std::string& programDir);

enum class VersionCheck {
    Ok,             // answered, success, UpD.ini written
    NoInstitution,  // nothing sent
    NoMerchant,
    NoAnswer,       // "连接失败，请检查本地网络或者稍候再试"
    BadAnswer,      // "解包错误!"
    Refused,        // RetCode not beginning with "00": RetMessage shown
    NotWritten,     // a value held a line break: UpD.ini left as it was
};
struct VersionCheckResult {
    VersionCheck code = VersionCheck::NoAnswer;
    std::string message;  // RetMessage of a refusal
    UpdateOrder order;    // VerStatus, NewSoftVer, NewDataVer ... as kept
};
// `post` sends the request text and gives the answer after it (0 performed).
using VersionPost = std::function<int(const std::string& body, std::string& reply)>;
VersionCheckResult CheckVersion9999(const HostContext& ctx, const std::string& programDir, const VersionPost& post);

// The comparison of the dialog: the first character of each text skipped,
// then the start-up notice's rule ("1.0.0" as recorded reads as 0.0.0).
int CompareSkippingFirst(const std::string& a, const std::string& b);

struct UpdateVerdict {
    bool offer = false;
    std::vector<std::string> lines;  // appended to the verdict text, each with CR LF
};
// `hints` is Info/ShowUpdHints as a number, read when the verdict is made.
UpdateVerdict EvaluateVersions(const LocalVersions& local, const std::string& status, const std::string& soft,
                               const std::string& data, int hints);

// "立即更新": the recorded versions back to "1.0.0", ShowUpdHints "0".
void ResetRecordedVersions(const std::string& programDir);
