#pragma once

#include "platform/ui/dialog.h"
#include "widgets/plugin_helpers.h"

// A plug-in's window in the host's panel, white and 880×560 by its template,
// with the busy overlay its pages put over it while they wait. Enter and Esc
// close nothing.
class CPluginFrame : public platform::ui::Dialog {
public:
    explicit CPluginFrame(platform::ui::Window* parent);

    // false: disable the window and show the overlay; true: the reverse. UI thread.
    void SetBusy(bool idle);
    CPluginWaitfordlg& Overlay() { return busy_; }

protected:
    bool OnInitDialog() override;
    void OnPaint() override;
    void OnOK() override {}
    void OnCancel() override {}

    CPluginWaitfordlg busy_;
};
