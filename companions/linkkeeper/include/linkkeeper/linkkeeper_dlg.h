#pragma once

#include <string>

#include "platform/ui/dialog.h"

// The program's only window: empty, titled "linkkeeper", shown when there is
// no link to forward; closing it ends the program.
class CLinkkeeperDlg : public platform::ui::Dialog {
public:
    CLinkkeeperDlg();

    // Logs and forwards the text; the program then ends with the result (0).
    int ForwardCommand(const std::string& cmd);
    const std::string& command() const { return m_strCmd; }

    // Shows the empty window; false when it cannot be made.
    bool ShowEmptyWindow();
    // Shows the empty window and runs until it is closed; the exit code.
    int RunEmptyWindow();

protected:
    void OnClose() override;

private:
    std::string m_strCmd;
};
