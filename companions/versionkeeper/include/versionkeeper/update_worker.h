#pragma once

#include <functional>
#include <string>

#include "platform/joining_thread.h"

// Controls of the update dialog that a run reaches.
inline constexpr int kIdNextStart = 1001;
inline constexpr int kIdProgress = 1002;
inline constexpr int kIdTray = 1005;
inline constexpr int kIdStatus = 1006;
inline constexpr int kIdRedownload = 1007;

// What a run does to the dialog; the dialog carries each call to its own thread.
class UpdateView {
public:
    virtual ~UpdateView() = default;
    virtual void ClearStatus() = 0;
    virtual void AppendStatus(const std::string& text) = 0;  // the text and CR LF
    virtual void SetStatusText(const std::string& text) = 0;
    virtual void ShowControl(int id, bool show) = 0;
    virtual void EnableControl(int id, bool enable) = 0;
    virtual void SetControlText(int id, const std::string& text) = 0;
    virtual void SetProgress(int position) = 0;
    virtual void SetShown(bool shown) = 0;
    // Ends the process in the hidden mode.
    virtual void EndRunIfHidden() = 0;
};

// How one run ended.
enum class RunEnd {
    NoConnection,
    DownloadFailed,
    DigestMismatch,
    UnpackFailed,
    Success,
    Latest,
    Other,
    Failed,  // an unexpected error
};

struct UpdateRunSettings {
    std::string programDir;
    int updateFlag = 0;  // 1: current versions from config.xml
    bool visibleMode = false;
    std::function<bool()> online;  // the connection check
    std::chrono::milliseconds settle{100};
};

// Status text of the row that applies to no package although versions differ.
inline constexpr const char* kNoPackageText = "升级信息与当前版本不符，未进行升级!";

// One run of the update: decides the package, downloads, verifies, unpacks and
// records the versions.
RunEnd RunUpdate(const UpdateRunSettings& settings, UpdateView& view, const platform::StopFlag* stop = nullptr);
