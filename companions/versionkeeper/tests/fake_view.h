#pragma once

#include <map>
#include <mutex>
#include <string>

#include "versionkeeper/update_worker.h"

// Keeps the dialog's state as a run leaves it.
class FakeView : public UpdateView {
public:
    std::string status;
    std::map<int, bool> shown{{kIdNextStart, true}, {kIdProgress, true}, {kIdTray, true}, {kIdRedownload, false}};
    std::map<int, bool> enabled{{kIdNextStart, true}, {kIdRedownload, true}};
    std::map<int, std::string> texts;
    int progress = -1;
    bool shownFlag = false;
    int ends = 0;

    void ClearStatus() override { status.clear(); }
    void AppendStatus(const std::string& text) override { status += text + "\r\n"; }
    void SetStatusText(const std::string& text) override { status = text; }
    void ShowControl(int id, bool show) override { shown[id] = show; }
    void EnableControl(int id, bool enable) override { enabled[id] = enable; }
    void SetControlText(int id, const std::string& text) override { texts[id] = text; }
    void SetProgress(int position) override { progress = position; }
    void SetShown(bool s) override { shownFlag = s; }
    void EndRunIfHidden() override { ++ends; }
};
